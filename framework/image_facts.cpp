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

// Sums of the open image's bytes, read in blocks.
struct image_reader {
    std::int64_t start;
    unsigned char block[64 * 1024];
};

std::uint64_t sum_of_image(void *context, std::int64_t offset, std::int64_t n) {
    auto *reader = static_cast<image_reader *>(context);
    std::uint64_t sum = 0;
    while (n > 0) {
        std::size_t want = n < static_cast<std::int64_t>(sizeof reader->block) ? static_cast<std::size_t>(n)
                                                                               : sizeof reader->block;
        std::size_t got = rom_read_file(reader->block, reader->start + offset, want);
        if (got < want)
            error_exit("Fatal error in fread(): Unexpected end of file");
        for (std::size_t i = 0; i < got; ++i)
            sum += reader->block[i];
        offset += static_cast<std::int64_t>(got);
        n -= static_cast<std::int64_t>(got);
    }
    return sum;
}

std::int64_t le16_of(const unsigned char *b) { return b[0] | b[1] << 8; }

// The facts have no names to look up.
struct no_names {};

using facts_column = column<no_names, image_facts>;

const char *title_of(no_names &, const image_facts &f, int, int) { return f.title; }

constexpr facts_column facts_columns[] = {
    facts_column::value("image_size", "", "", field<&image_facts::image_size, no_names, image_facts>)
        .titled(u8"イメージの大きさ"_sj),
    facts_column::label("title", "", "", title_of).titled(u8"タイトル"_sj),
    facts_column::value("header_offset", "", "", field<&image_facts::header_offset, no_names, image_facts>)
        .titled(u8"ヘッダの位置"_sj),
    facts_column::value("copier_header", "", "", field<&image_facts::copier_header, no_names, image_facts>)
        .titled(u8"コピアヘッダ"_sj),
    facts_column::value("map_mode", "", "", field<&image_facts::map_mode, no_names, image_facts>)
        .titled(u8"マップモード"_sj),
    facts_column::value("rom_size_declared", "", "", field<&image_facts::rom_size_declared, no_names, image_facts>)
        .titled(u8"ROMサイズ(ヘッダ)"_sj),
    facts_column::value("checksum", "", "", field<&image_facts::checksum, no_names, image_facts>)
        .titled(u8"チェックサム"_sj),
    facts_column::value("complement", "", "", field<&image_facts::complement, no_names, image_facts>)
        .titled(u8"チェックサム補数"_sj),
    facts_column::value("checksum_computed", "", "", field<&image_facts::checksum_computed, no_names, image_facts>)
        .titled(u8"チェックサム(計算)"_sj),
    facts_column::value("checksum_ok", "", "", field<&image_facts::checksum_ok, no_names, image_facts>)
        .titled(u8"チェックサム一致"_sj),
};
constexpr description<no_names, image_facts> facts_report{facts_columns};
static_assert(well_formed(facts_report));

}  // namespace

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
    auto *reader = static_cast<image_reader *>(alloc_table(1, sizeof(image_reader)));
    reader->start = f.copier_header > 0 ? f.copier_header : 0;
    std::int64_t contents = f.image_size > reader->start ? f.image_size - reader->start : 0;
    f.checksum_computed = cartridge_checksum(contents, sum_of_image, reader);
    std::free(reader);
    f.checksum_ok = f.checksum != absent && f.checksum == f.checksum_computed && (f.checksum ^ f.complement) == 0xFFFF;
    return f;
}

void write_image_facts(report *out, view v, const image_facts &facts) {
    no_names none;
    if (v == view::json)
        write_json_object(out, facts_report, none, facts);
    else
        write_csv(out, facts_report, none, &facts, 1);
}

}  // namespace framework
