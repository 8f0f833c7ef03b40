#include "crc32.h"

#include <array>

namespace framework {

namespace {

// Slicing by 16: table[0] is the classic byte-at-a-time table; table[k]
// holds what a byte contributes k bytes further on, so 16 bytes are folded
// into the register with 16 independent lookups per step.
using crc_tables = std::array<std::array<std::uint32_t, 256>, 16>;

consteval crc_tables make_tables() {
    crc_tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr crc_tables table = make_tables();

// Four bytes as a little-endian number, on any machine (a single load
// where the machine is little-endian).
inline std::uint32_t le32(const unsigned char *p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::uint32_t crc32(const void *data, std::size_t size, std::uint32_t crc) {
    const auto *p = static_cast<const unsigned char *>(data);
    std::uint32_t c = ~crc;
    for (; size >= 16; p += 16, size -= 16) {
        std::uint32_t a = le32(p) ^ c;
        std::uint32_t b = le32(p + 4);
        std::uint32_t d = le32(p + 8);
        std::uint32_t e = le32(p + 12);
        c = table[15][a & 0xFF] ^ table[14][(a >> 8) & 0xFF] ^ table[13][(a >> 16) & 0xFF] ^ table[12][a >> 24] ^
            table[11][b & 0xFF] ^ table[10][(b >> 8) & 0xFF] ^ table[9][(b >> 16) & 0xFF] ^ table[8][b >> 24] ^
            table[7][d & 0xFF] ^ table[6][(d >> 8) & 0xFF] ^ table[5][(d >> 16) & 0xFF] ^ table[4][d >> 24] ^
            table[3][e & 0xFF] ^ table[2][(e >> 8) & 0xFF] ^ table[1][(e >> 16) & 0xFF] ^ table[0][e >> 24];
    }
    for (; size > 0; ++p, --size)
        c = (c >> 8) ^ table[0][(c ^ *p) & 0xFF];
    return ~c;
}

}  // namespace framework
