// Opening a cartridge image, finding its internal header and reading at ROM
// offsets (byte offsets into the cartridge contents, any copier header left
// out).
#pragma once

#include "cli.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace framework {

// Length of the title field of the internal header; the titles searched for.
constexpr std::size_t title_size = 21;

// Opens the image and sets the rom base from the header that the title
// marks: true when open (title found or not), false when it cannot be
// opened.
bool rom_open(const char *path, const char *title);
// Opens the image and looks for whichever of the titles (count of them, at
// least one) occurs first in it, setting the rom base from its header as
// rom_open does: the number of that title, -1 when none occurs (rom base
// 0), -2 when the image cannot be opened. A title's first occurrence is
// the same as rom_open finds for it alone.
int rom_open_first(const char *path, const char *const *titles, int count);

// Opens size bytes in memory as the open image, as rom_open and
// rom_open_first open a file (the bytes stay where they are until
// rom_close): for the programs that read an image they have changed or
// patched themselves. No file is the image then (rom_is_file).
bool rom_open_bytes(const unsigned char *bytes, std::size_t size, const char *title);
int rom_open_first_bytes(const unsigned char *bytes, std::size_t size, const char *const *titles, int count);

// The internal header that rom_open or rom_open_first found: its 32 bytes
// and its file offset; null when no title was found.
constexpr std::size_t header_size = 32;
const unsigned char *rom_header(std::int64_t *offset);
// The rom base of the open image: the file offset of ROM offset 0.
std::int64_t rom_base();
// Reads count bytes at ROM offset offset; returns count, or 0 without
// reading for a null buffer, a negative offset or no open image. A failed
// seek or a short read is fatal: "Fatal error in fread():" with the
// system's text after a read error, "Fatal error in fread(): Unexpected end
// of file" when the image simply ended.
std::size_t rom_read(void *buf, std::int64_t offset, std::size_t count);
void rom_close();
// The size of the open image file in bytes, as it was when it was opened:
// the image is the file as it was then, and no read goes past that size,
// however much the file has grown since.
std::int64_t rom_file_size();
// Hands every byte of the open image from a file offset up to the file
// offset end (its size, as rom_file_size told it) to each(bytes, n), in
// order, in pieces read one after another; a read error, or an image that
// ends before that (it shrank), is fatal as for rom_read. The image is
// never mapped, so that a file cut while it is read is an error and not a
// signal.
void rom_read_to_end(std::int64_t file_offset, std::int64_t end,
                     void (*each)(void *context, const unsigned char *bytes, std::size_t n), void *context);
// Whether path names the open image, under any name (same_file).
bool rom_is_file(const char *path);

// Reads the open image front to back from a ROM offset (not negative), a
// byte at a time, in chunks, up to a ROM offset that the data it reads
// cannot reach (the end of the largest cartridge of the game). A byte past
// the end of the image is fatal, as for rom_read, and so is the byte at
// that limit, however much file follows: "Fatal error in fread():
// Unexpected end of file".
struct rom_stream {
    std::int64_t next;  // ROM offset of the byte after the chunk
    std::int64_t end;   // ROM offset where the stream ends
    std::size_t have;
    std::size_t at;
    unsigned char chunk[4096];
};
void rom_stream_start(rom_stream &s, std::int64_t offset, std::int64_t end);
void rom_stream_refill(rom_stream &s);
inline unsigned char rom_stream_get(rom_stream &s) {
    if (s.at == s.have)
        rom_stream_refill(s);
    return s.chunk[s.at++];
}

// Searches fp from its position for the first occurrence of the pattern
// (at least one byte). A hit leaves fp at its first byte and returns true;
// a miss puts fp back where it was and returns false. A stream whose
// position cannot be told or set is fatal: "Fatal error in fseek():"; so
// is a file that ends before the size it had when the search began (it
// shrank): "Fatal error in fread(): Unexpected end of file".
bool file_find(std::FILE *fp, const unsigned char *pattern, std::size_t length);

// Reads count records of record_size bytes that lie back to back at a ROM
// offset, all in one read, and hands each to each(record, k) in order.
template <typename Each>
void rom_read_records(std::int64_t offset, std::size_t count, std::size_t record_size, Each each) {
    auto *records = static_cast<unsigned char *>(alloc_table(count * record_size, 1));
    rom_read(records, offset, count * record_size);
    for (std::size_t k = 0; k < count; ++k)
        each(records + k * record_size, k);
    std::free(records);
}

// Reads one string of game codes from s up to its terminator, which is
// consumed and not kept. At most max codes are kept in codes; the rest of a
// longer run is skipped, so that the strings after it keep their numbers.
// Returns the number of codes kept.
inline std::size_t rom_stream_string(rom_stream &s, unsigned char terminator, unsigned char *codes,
                                     std::size_t max) {
    std::size_t count = 0;
    for (unsigned char c = rom_stream_get(s); c != terminator; c = rom_stream_get(s)) {
        if (count < max)
            codes[count++] = c;
    }
    return count;
}

}  // namespace framework
