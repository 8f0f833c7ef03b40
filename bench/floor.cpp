// The floors that the decoders are measured against: the least work that
// each kind of mode must do for every byte of its source, read and written
// as the decoders read and write.
//
//   vlfloor chain source dst   one dependent lookup per bit: each bit of
//                              each byte (bit 7 first) takes the next step
//                              from the current one in a pair of arrays of
//                              1024 steps, as message-string mode walks its
//                              tree; only the last step is written
//   vlfloor table source dst   one lookup per byte: each byte's text (two
//                              bytes) from a table of 256 words, each with
//                              its length, stored one after another and
//                              written out, as system-string mode does
//
// The source is read in blocks of 64 KiB, and the text of each block goes
// out in one write through an unbuffered stream, as in the decoders.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t block_size = 64 * 1024;
constexpr std::size_t steps = 1024;

unsigned char block[block_size];
char text[7 * block_size + 8];

// Every step holds the next one as the byte offset of its entry in either
// array, so that a step is one load from the array's address plus the
// offset; the next steps are scattered over the arrays.
std::uint64_t step[2][steps];

void chain(std::FILE *in, std::FILE *out) {
    std::uint32_t x = 12345;
    for (auto &array : step) {
        for (std::uint64_t &s : array) {
            x = x * 1103515245u + 12345u;
            s = (x >> 8) % steps * sizeof(std::uint64_t);
        }
    }
    const char *const next[2] = {reinterpret_cast<const char *>(step[0]), reinterpret_cast<const char *>(step[1])};
    std::uint32_t at = 0;
    for (std::size_t n; (n = std::fread(block, 1, block_size, in)) > 0;) {
        for (std::size_t k = 0; k < n; ++k) {
            unsigned bits = block[k];
            for (int j = 7; j >= 0; --j) {
                std::uint64_t s;
                std::memcpy(&s, next[(bits >> j) & 1] + at, sizeof s);
                at = static_cast<std::uint32_t>(s);
            }
        }
    }
    std::fwrite(&at, sizeof at, 1, out);
}

void table(std::FILE *in, std::FILE *out) {
    // Each text in one word: its bytes, and its length in the last byte.
    std::uint64_t entry[256];
    for (int c = 0; c < 256; ++c) {
        unsigned char bytes[8] = {0x82, static_cast<unsigned char>(0x40 + c % 0xBC), 0, 0, 0, 0, 0, 2};
        std::memcpy(&entry[c], bytes, sizeof entry[c]);
    }
    for (std::size_t n; (n = std::fread(block, 1, block_size, in)) > 0;) {
        char *p = text;
#pragma GCC unroll 4
        for (std::size_t k = 0; k < n; ++k) {
            std::uint64_t word = entry[block[k]];
            std::memcpy(p, &word, sizeof word);
            p += word >> 56;
        }
        std::fwrite(text, 1, static_cast<std::size_t>(p - text), out);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4 || (std::strcmp(argv[1], "chain") != 0 && std::strcmp(argv[1], "table") != 0)) {
        std::fprintf(stderr, "usage: vlfloor chain|table source dst\n");
        return 2;
    }
    std::FILE *in = std::fopen(argv[2], "rb");
    std::FILE *out = std::fopen(argv[3], "wb");
    if (in == nullptr || out == nullptr)
        return 1;
    std::setvbuf(out, nullptr, _IONBF, 0);
    if (argv[1][0] == 'c')
        chain(in, out);
    else
        table(in, out);
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
