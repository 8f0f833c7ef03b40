// Builder of synthetic cartridge images for the tests, the demo and the
// benchmark. Everything it writes is made up: zeros, chosen test values and
// invented names; nothing comes from a real game.
#pragma once

#include "framework/voicing.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace romgen {

using bytes = std::vector<unsigned char>;

// Little-endian stores at a ROM offset; the image grows as needed.
void put8(bytes &rom, std::size_t offset, unsigned value);
void put16(bytes &rom, std::size_t offset, unsigned value);
void put24(bytes &rom, std::size_t offset, unsigned value);
void put(bytes &rom, std::size_t offset, const bytes &data);

// Where the internal header goes: at ROM offset 0xFFC0 (map-mode byte 0x31),
// at 0x7FC0 (map-mode byte 0x20), or nowhere.
enum class header_at { ffc0, x7fc0, none };

// Writes the 21-byte title (blank-padded) and the map-mode byte of the
// internal header.
void put_title(bytes &rom, const std::string &title, header_at where);
// A zero-filled image of size bytes with the title in its internal header.
bytes titled_image(std::size_t size, const std::string &title, header_at where);
// Writes a list of count system strings back to back from ROM offset
// offset, each ended by the terminator: string n holds the codes
// strings[n] (without terminator), the strings after the given ones are
// empty.
void put_string_list(bytes &rom, std::size_t offset, int count, unsigned char terminator,
                     const std::vector<bytes> &strings);

// The checksum of cartridge contents: the 16-bit sum of their bytes, a
// size that is not a power of two counting its largest power-of-two part
// once and the rest (by the same rule) repeated to that part's size.
unsigned cartridge_checksum(const bytes &rom);
// Completes the internal header that put_title began: the ROM size byte
// (the smallest n with 1 KiB << n at least the image's size), and the
// checksum and its complement, so that the image reads as unmodified.
void complete_header(bytes &rom, header_at where);

// The image behind a copier header of the given size (zeros).
bytes with_copier_header(const bytes &rom, std::size_t size = 512);

// Writes the image to a file; throws std::runtime_error on failure.
void write_file(const std::string &path, const bytes &data);

// Sets `width` bits of value at bit `shift` of the byte at offset, leaving
// the others.
void put_bits(bytes &rom, std::size_t offset, int shift, int width, unsigned value);
// Stores width bits of value from bit `first` of the little-endian bit
// string that starts at offset (bit n is bit n % 8 of byte n / 8).
void put_field(bytes &rom, std::size_t offset, int first, int width, unsigned value);

// A table of the cartridge: `count` records of `size` bytes each, back to
// back from ROM offset `offset`.
struct rom_table {
    std::size_t offset;
    std::size_t size;
    int count;
    std::size_t record(int k) const { return offset + size * static_cast<std::size_t>(k); }
};

// One character of a UTF-8 text, also as its Shift-JIS bytes (one byte for
// ASCII).
struct character {
    std::string utf8, sjis;
};
// The characters of a UTF-8 text. Throws std::invalid_argument for bad
// UTF-8 or a character that Shift-JIS does not have.
std::vector<character> characters_of(const std::string &utf8);
// The first code of a character table whose text is sjis, leaving out the
// code `never` and null entries; -1 when there is none.
int code_of(const char *const (&table)[256], const std::string &sjis, int never = -1);

// Game codes of a text made of characters of a character table (UTF-8 in,
// the first code whose text matches each character out; the code `never`,
// a terminator, is not used). Throws std::invalid_argument for a character
// the table does not have.
bytes codes_in(const char *const (&table)[256], const std::string &utf8, int never = -1);

// Game codes of a text as codes_in gives them, except that a character
// that the character table does not have may be a combined kana of the
// rule's tables: it is then the code of the plain kana and the rule's
// mark, on the mark's side. Throws std::invalid_argument for a character
// that none of the tables has.
bytes voiced_codes_in(const char *const (&table)[256], const framework::voicing_rule &rule, const std::string &utf8,
                      int never = -1);

// A range record of games 3 and 6: one 40-bit little-endian number of four
// 10-bit fields, from the low bits up enemy minimum, ally minimum, enemy
// maximum and ally maximum.
void put_range_record(bytes &rom, std::size_t offset, unsigned enemy_min, unsigned ally_min, unsigned enemy_max,
                      unsigned ally_max);

// Small deterministic generator, so that the demo images are the same every
// time. Each value is drawn in a statement of its own: the order of several
// calls within one argument list is the compiler's choice.
struct lcg {
    std::uint32_t state;
    unsigned next(unsigned bound);
};

// A range record with made-up bounds, for the demo images.
void put_demo_range_record(bytes &rom, std::size_t offset, lcg &rng);

// n in decimal with leading zeros to `width` digits.
std::string digits(int n, int width);

}  // namespace romgen
