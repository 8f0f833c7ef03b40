#include "image_facts.h"

#include "cli.h"
#include "export.h"
#include "rom_image.h"
#include "sjis.h"

#include <cstring>

namespace framework {

namespace {

// Header bytes, from the title at byte 0.
constexpr std::size_t map_mode_byte = 21;
constexpr std::size_t rom_size_byte = 23;
constexpr std::size_t complement_bytes = 28;
constexpr std::size_t checksum_bytes = 30;

constexpr header_field fields_of_header[] = {
    {"title", 0, static_cast<int>(title_size)},
    {"map_mode", static_cast<int>(map_mode_byte), 1},
    {"rom_size_declared", static_cast<int>(rom_size_byte), 1},
    {"complement", static_cast<int>(complement_bytes), 2},
    {"checksum", static_cast<int>(checksum_bytes), 2},
};
// The largest size byte whose 1 KiB << n is a number of the reports.
constexpr int largest_size_shift = 52;

struct checksum_part {
    std::uint64_t sum;
    std::int64_t size;  // the power of two that the part counts as
};

checksum_part checksum_of(std::int64_t offset, std::int64_t size,
                          std::uint64_t (*sum)(void *, std::int64_t, std::int64_t), void *context) {
    if (size == 0)
        return {0, 0};
    std::int64_t whole = 1;
    while (whole <= size / 2)
        whole *= 2;
    std::uint64_t first = sum(context, offset, whole) & 0xFFFF;
    if (whole == size)
        return {first, whole};
    checksum_part rest = checksum_of(offset + whole, size - whole, sum, context);
    std::uint64_t repeats = static_cast<std::uint64_t>(whole / rest.size);
    return {(first + rest.sum * repeats) & 0xFFFF, 2 * whole};
}

// The sum of n bytes. Runs of a fixed length are summed first, a loop
// that compilers turn into vector code; the sum of 256 bytes fits 16 bits.
std::uint64_t byte_sum(const unsigned char *b, std::size_t n) {
    constexpr std::size_t run = 256;
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; n - i >= run; i += run) {
        std::uint16_t part = 0;
        for (std::size_t j = 0; j < run; ++j)
            part = static_cast<std::uint16_t>(part + b[i + j]);
        sum += part;
    }
    for (; i < n; ++i)
        sum += b[i];
    return sum;
}

// The contents of the open image, from where they begin, in memory: the
// sums of its parts that the checksum asks for, in order, one after the
// other, are taken from the pieces as they come.
struct contents_sum {
    std::uint64_t *part_sums;  // the sum of each power-of-two part, in order
    std::int64_t *part_ends;   // where each part ends
    int parts;
    int part;      // the part that takes the next bytes
    std::int64_t at;  // offset in the contents of the next byte
};

void add_piece(void *context, const unsigned char *bytes, std::size_t n) {
    auto *c = static_cast<contents_sum *>(context);
    while (n > 0 && c->part < c->parts) {
        std::int64_t left = c->part_ends[c->part] - c->at;
        std::size_t take = static_cast<std::int64_t>(n) < left ? n : static_cast<std::size_t>(left);
        c->part_sums[c->part] += byte_sum(bytes, take);
        bytes += take;
        n -= take;
        c->at += static_cast<std::int64_t>(take);
        if (c->at == c->part_ends[c->part])
            ++c->part;
    }
}

std::uint64_t sum_of_part(void *context, std::int64_t offset, std::int64_t n) {
    auto *c = static_cast<contents_sum *>(context);
    for (int p = 0; p < c->parts; ++p)
        if (c->part_ends[p] == offset + n)
            return c->part_sums[p];
    return 0;
}

std::int64_t le16_of(const unsigned char *b) { return b[0] | b[1] << 8; }

// The facts have no names to look up.
struct no_names {};

using facts_column = column<no_names, image_facts>;

// No title, no header: the title is absent like the header's values.
const char *title_of(no_names &, const image_facts &f, int, int) {
    return f.header_offset != absent ? f.title : nullptr;
}

// Whether the checksum matches is a flag (shown as the number 1 or 0).
const char *flag(std::int64_t v) { return v != 0 ? "1" : "0"; }

// A fact of the header or the contents, under its key and heading.
template <auto Member>
consteval facts_column fact(const char *key, const char *heading) {
    return facts_column::value(key, "", "", field<Member>).headed(heading);
}

constexpr facts_column facts_columns[] = {
    fact<&image_facts::image_size>("image_size", u8"イメージの大きさ"_sj),
    facts_column::label("title", "", "", title_of).headed(u8"タイトル"_sj),
    fact<&image_facts::header_offset>("header_offset", u8"ヘッダの位置"_sj),
    fact<&image_facts::copier_header>("copier_header", u8"コピアヘッダ"_sj),
    fact<&image_facts::map_mode>("map_mode", u8"マップモード"_sj),
    fact<&image_facts::rom_size_declared>("rom_size_declared", u8"ROMサイズ(ヘッダ)"_sj),
    fact<&image_facts::checksum>("checksum", u8"チェックサム"_sj),
    fact<&image_facts::complement>("complement", u8"チェックサム補数"_sj),
    fact<&image_facts::checksum_computed>("checksum_computed", u8"チェックサム(計算)"_sj),
    facts_column::marked("checksum_ok", "", "", field<&image_facts::checksum_ok>, flag)
        .headed(u8"チェックサム一致"_sj),
};
constexpr description<no_names, image_facts> facts_report{facts_columns};
static_assert(description_rules::keeps_the_rules(facts_report));

}  // namespace

const std::span<const header_field> header_fields = fields_of_header;

const report_meta &image_facts_meta() { return meta_of<facts_report, nullptr>(); }

std::uint32_t cartridge_checksum(std::int64_t size, std::uint64_t (*sum)(void *, std::int64_t, std::int64_t),
                                 void *context) {
    return static_cast<std::uint32_t>(checksum_of(0, size, sum, context).sum);
}

image_facts read_image_facts() {
    image_facts f{};
    f.image_size = rom_file_size();
    f.header_offset = f.map_mode = f.rom_size_declared = f.checksum = f.complement = absent;
    f.copier_header = rom_base();
    std::int64_t at = 0;
    const unsigned char *header = rom_header(&at);
    if (header != nullptr) {
        f.header_offset = at;
        f.map_mode = header[map_mode_byte];
        if (header[rom_size_byte] <= largest_size_shift)
            f.rom_size_declared = std::int64_t{1024} << header[rom_size_byte];
        f.checksum = le16_of(header + checksum_bytes);
        f.complement = le16_of(header + complement_bytes);
        std::size_t n = title_size;
        while (n > 0 && header[n - 1] == ' ')
            --n;
        std::memcpy(f.title, header, n);
        f.title[n] = '\0';
    }
    // The parts that the checksum sums are the powers of two of the size's
    // binary digits, largest first; each is summed as the bytes go by.
    std::int64_t begin = f.copier_header > 0 ? f.copier_header : 0;
    std::int64_t size = f.image_size > begin ? f.image_size - begin : 0;
    std::uint64_t part_sums[64] = {};
    std::int64_t part_ends[64] = {};
    contents_sum c{part_sums, part_ends, 0, 0, 0};
    for (int bit = 62; bit >= 0; --bit)
        if ((size >> bit) & 1) {
            part_ends[c.parts] = (c.parts > 0 ? part_ends[c.parts - 1] : 0) + (std::int64_t{1} << bit);
            ++c.parts;
        }
    if (size > 0)
        rom_read_to_end(begin, f.image_size, add_piece, &c);
    f.checksum_computed = cartridge_checksum(size, sum_of_part, &c);
    f.checksum_ok = f.checksum != absent && f.checksum == f.checksum_computed && (f.checksum ^ f.complement) == 0xFFFF;
    return f;
}

void write_image_facts(report *out, view v, const image_facts &facts) {
    no_names none;
    if (v == view::json)
        write_json_object<facts_report>(out, none, facts);
    else
        write_csv<facts_report>(out, none, &facts, 1);
}

}  // namespace framework
