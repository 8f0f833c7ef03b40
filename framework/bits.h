// Fields of bit-packed ROM records.
#pragma once

#include <cstdint>

namespace framework {

// Little-endian 16- and 24-bit values.
inline std::int32_t le16(const unsigned char *b) { return b[0] | b[1] << 8; }
inline std::int32_t le24(const unsigned char *b) { return b[0] | b[1] << 8 | b[2] << 16; }

// width bits (at most 24) from bit first of a little-endian bit string:
// bit n is bit n % 8 of byte n / 8. Only the bytes that hold the field are
// read.
inline std::int32_t bit_field(const unsigned char *b, int first, int width) {
    const unsigned char *p = b + first / 8;
    int shift = first % 8;
    std::uint32_t bits = p[0];
    for (int k = 1; k * 8 < shift + width; ++k)
        bits |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return static_cast<std::int32_t>((bits >> shift) & ((1u << width) - 1));
}

}  // namespace framework
