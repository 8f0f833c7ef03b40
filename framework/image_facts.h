// What an image says of itself: its size, the internal header that the
// title search found, and whether the checksum in that header matches the
// cartridge contents.
#pragma once

#include "description.h"
#include "report.h"
#include "report_meta.h"

#include <cstdint>
#include <span>

namespace framework {

// The facts of the open image; a value the image does not have (no title
// was found) is `absent`.
struct image_facts {
    std::int64_t image_size;
    std::int64_t header_offset;      // file offset of the internal header
    std::int64_t copier_header;      // bytes in front of the cartridge contents (the rom base)
    std::int64_t map_mode;           // header byte 21
    std::int64_t rom_size_declared;  // 1 KiB shifted left by header byte 23
    std::int64_t checksum;           // header bytes 30-31, little-endian
    std::int64_t complement;         // header bytes 28-29, little-endian
    std::int64_t checksum_computed;  // of the cartridge contents
    std::int64_t checksum_ok;        // 1 when checksum and complement agree with the contents, else 0
    char title[22];                  // the title found, without trailing blanks (Shift-JIS); "" when none
};

// The cartridge checksum of `size` bytes whose sums sum(context, offset, n)
// gives: the 16-bit sum of every byte, where a size that is not a power of
// two counts its largest power-of-two part once and the rest, summed by the
// same rule, as often as it takes to fill a part of that size (so 1.25 MiB
// counts its last 256 KiB four times).
std::uint32_t cartridge_checksum(std::int64_t size,
                                 std::uint64_t (*sum)(void *context, std::int64_t offset, std::int64_t n),
                                 void *context);

// Reads the facts of the open image: its contents are the bytes from the
// rom base (from the start, where the rom base lies before it) to its end.
image_facts read_image_facts();

// The facts as a report of one row (CSV), or as one JSON object of the
// same keys.
void write_image_facts(report *out, view v, const image_facts &facts);

// The facts' columns as data (report_meta.h): the keys of vlNimage.csv.
const report_meta &image_facts_meta();

// The bytes of the internal header that a fact is read from: bytes `byte`
// to `byte + length - 1` of the header (its title at byte 0), the fact's key.
struct header_field {
    const char *key;
    int byte;
    int length;
};
extern const std::span<const header_field> header_fields;

}  // namespace framework
