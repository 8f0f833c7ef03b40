// libFuzzer targets of the framework's data formats, called directly (no
// program around them): VL_FUZZ_FORMAT chooses which.
//
// - patch: the patch appliers, and the writers' round trip. The input's
//   first byte chooses what is done with the rest, whose next two bytes
//   split it into a source and a second part:
//     0: the second part applied as it is (apply_patch);
//     1: the second part made a BPS patch that passes its checksums
//        ("BPS1" at the start, the source's CRC32 and its own CRC32 in
//        place), so that the actions are read;
//     2: the second part after "PATCH", an IPS patch;
//     3: the second part as a target: the IPS and BPS patches written from
//        source to it, applied by our appliers and the tests' own, must
//        give it back.
//   Every applier must fail cleanly or give a target of at most
//   max_patched_size bytes.
// - csv: the CSV reader, and parse_json on the same bytes. A table read
//   must hold only well-formed UTF-8 fields and no record of empty fields,
//   in rising lines; each field converts to Shift-JIS and back to the
//   same Shift-JIS, or stops at a character without a code.
//
// A broken property ends the run with __builtin_trap(), which libFuzzer
// reports as a crash. VL_FUZZ_SEED_DIR, when set, names a directory into
// which the target writes its seeds before the fuzzing starts.
#include "framework/cp932.h"
#include "framework/crc32.h"
#include "framework/csv.h"
#include "framework/json.h"
#include "framework/patch.h"
#include "tests/patch_reference.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

void write_seed(const std::string &name, const bytes &data) {
    const char *dir = std::getenv("VL_FUZZ_SEED_DIR");
    if (dir == nullptr)
        return;
    std::FILE *f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
    if (f == nullptr)
        return;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

bytes from(const std::string &s) { return bytes(s.begin(), s.end()); }

void put_le32(unsigned char *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// ---- patch -----------------------------------------------------------------

void apply_any(const bytes &source, const bytes &patch) {
    bytes target;
    framework::patch_error error;
    if (framework::apply_patch(source, patch, target, error))
        check(target.size() <= framework::max_patched_size && error.fault == framework::patch_fault::none);
    else
        check(error.fault != framework::patch_fault::none && !error.message.empty() && target.empty());
}

void round_trip(const bytes &source, const bytes &target) {
    bytes patch, patched;
    framework::patch_error error;
    check(framework::write_ips(source, target, patch, error));
    check(framework::apply_ips(source, patch, patched, error) && patched == target);
    try {
        check(patch_reference::apply_ips(source, patch) == target);
    } catch (const std::exception &) {
        check(false);
    }
    patch = framework::write_bps(source, target);
    check(framework::apply_bps(source, patch, patched, error) && patched == target);
    try {
        check(patch_reference::apply_bps(source, patch) == target);
    } catch (const std::exception &) {
        check(false);
    }
}

void fuzz_patch(const unsigned char *data, std::size_t size) {
    if (size < 3)
        return;
    const unsigned mode = data[0] & 3;
    const std::size_t split = std::min<std::size_t>(size - 3, static_cast<std::size_t>(data[1]) << 8 | data[2]);
    const bytes source(data + 3, data + 3 + split);
    bytes second(data + 3 + split, data + size);
    switch (mode) {
    case 0:
        apply_any(source, second);
        break;
    case 1:
        if (second.size() >= 19) {
            std::memcpy(second.data(), "BPS1", 4);
            put_le32(second.data() + second.size() - 12, framework::crc32(source.data(), source.size()));
            put_le32(second.data() + second.size() - 4, framework::crc32(second.data(), second.size() - 4));
        }
        apply_any(source, second);
        break;
    case 2:
        second.insert(second.begin(), {'P', 'A', 'T', 'C', 'H'});
        apply_any(source, second);
        break;
    default:
        round_trip(source, second);
    }
}

void patch_seeds() {
    bytes source = from("The source image: ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 abcdefghijklmnopqrstuvwxyz");
    bytes target = source;
    target[5] = 'X';
    std::fill_n(target.begin() + 30, 20, 0xFF);
    bytes shorter(target.begin(), target.begin() + 60);
    auto seed = [&source](unsigned mode, const bytes &second) {
        bytes s{static_cast<unsigned char>(mode), static_cast<unsigned char>(source.size() >> 8),
                static_cast<unsigned char>(source.size() & 0xFF)};
        s.insert(s.end(), source.begin(), source.end());
        s.insert(s.end(), second.begin(), second.end());
        return s;
    };
    bytes patch;
    framework::patch_error error;
    framework::write_ips(source, target, patch, error);
    write_seed("ips", seed(0, patch));
    write_seed("ips-records", seed(2, bytes(patch.begin() + 5, patch.end())));
    framework::write_ips(source, shorter, patch, error);
    write_seed("ips-shorter", seed(0, patch));
    write_seed("bps", seed(0, framework::write_bps(source, target)));
    write_seed("bps-fixed", seed(1, framework::write_bps(source, shorter)));
    write_seed("round-trip", seed(3, target));
}

// ---- csv -------------------------------------------------------------------

void fuzz_csv(const unsigned char *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    framework::csv_table table;
    framework::csv_error error;
    if (framework::read_csv(text, table, error)) {
        std::size_t line = 0;
        for (const framework::csv_record &r : table.records) {
            check(r.line > line);
            line = r.line;
            bool any = false;
            for (const std::string &f : r.fields) {
                check(framework::valid_utf8_length(f) == f.size());
                any = any || !f.empty();
                std::string sjis, utf8, again;
                framework::sjis_stop stop{};
                if (framework::utf8_to_sjis(f, sjis, stop)) {
                    std::size_t bad = 0;
                    check(framework::sjis_to_utf8_strict(sjis, utf8, bad));
                    check(framework::utf8_to_sjis(utf8, again, stop) && again == sjis);
                } else {
                    check(stop.offset < f.size() && stop.code_point != framework::malformed_utf8);
                }
            }
            check(any);
        }
    } else {
        check(error.line >= 1 && !error.message.empty() && table.records.empty());
    }
    nlohmann::json document;
    framework::json_error json_error;
    if (!framework::parse_json(text, document, json_error))
        check(json_error.line >= 1 && json_error.column >= 1 && document.is_null());
}

void csv_seeds() {
    write_seed("utf8", from("\xEF\xBB\xBFno,name,hp\r\n0,スライム,8\r\n1,\"A, \"\"B\"\"\r\nC\",9\r\n,,\r\n"));
    // Shift-JIS: ソ表 (second bytes 0x5C), ポ (0x7C), ～ and half-width katakana.
    write_seed("sjis", from("no,name\r\n1,\x83\x5C\x95\x5C\r\n2,\"\x83\x7C,\x81\x60\"\r\n3,\xBF\xCC\xC4,,\r\n"));
    write_seed("json", from("{\"game\": 6, \"rows\": [{\"no\": 0, \"name\": \"スライム\", \"drop\": null}]}"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (std::strcmp(VL_FUZZ_FORMAT, "patch") == 0)
        patch_seeds();
    else
        csv_seeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (std::strcmp(VL_FUZZ_FORMAT, "patch") == 0)
        fuzz_patch(data, size);
    else
        fuzz_csv(data, size);
    return 0;
}
