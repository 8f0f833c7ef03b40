#include "rom_image.h"

#include "cli.h"
#include "file_identity.h"
#include "files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace framework {

namespace {

std::FILE *image = nullptr;
file_id image_id = {0, 0, false};  // the open image file's identity
// An image in memory instead of a file (rom_open_bytes): its bytes, which
// stay where they are until rom_close.
const unsigned char *image_bytes = nullptr;
std::int64_t base = 0;
std::int64_t image_size = 0;  // when it was opened
// The internal header that the title search found.
bool header_found = false;
std::int64_t header_offset = 0;
unsigned char header_bytes[header_size];

// Offsets are 64-bit on every platform, so that images of any size are
// handled without overflow.
int seek_to(std::FILE *fp, std::int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(fp, offset, whence);
#else
    return fseeko(fp, static_cast<off_t>(offset), whence);
#endif
}

void seek_or_die(std::FILE *fp, std::int64_t offset, int whence) {
    if (seek_to(fp, offset, whence) != 0)
        error_exit("Fatal error in fseek():");
}

// The position of fp; a stream without one (a pipe) cannot be searched.
std::int64_t tell_or_die(std::FILE *fp) {
#ifdef _WIN32
    std::int64_t at = _ftelli64(fp);
#else
    std::int64_t at = static_cast<std::int64_t>(ftello(fp));
#endif
    if (at < 0)
        error_exit("Fatal error in fseek():");
    return at;
}

// A short read is an error only when the stream says so; at the end of the
// file it just comes up short.
std::size_t read_or_die(void *buf, std::size_t count, std::FILE *fp) {
    // Cleared first, so that the text of a later "Fatal error in fread():"
    // tells this read's outcome rather than some earlier failure.
    errno = 0;
    std::size_t got = std::fread(buf, 1, count, fp);
    if (got < count && std::ferror(fp))
        error_exit("Fatal error in fread():");
    return got;
}

// A read that came up short without a read error: the image ended.
[[noreturn]] void image_ended() { error_exit("Fatal error in fread(): Unexpected end of file"); }

// Reads count bytes of the image from its position at; fewer only where
// the image ends. The image is the file as it was when it was opened:
// bytes past that size are not read (the file has grown since, and they
// are no part of the image that was measured), and a read that gets fewer
// than the image held there means that it has shrunk since.
std::size_t read_image(void *buf, std::size_t count, std::int64_t at) {
    std::int64_t held = image_size - at;
    std::size_t want = held <= 0 ? 0 : held < static_cast<std::int64_t>(count) ? static_cast<std::size_t>(held) : count;
    if (want == 0)
        return 0;
    std::size_t got = read_or_die(buf, want, image);
    if (got < want)
        image_ended();
    return got;
}

// Reads count bytes of the open image at file offset at: fewer only where
// the image ends.
std::size_t read_at(void *buf, std::size_t count, std::int64_t at) {
    if (image_bytes != nullptr) {
        if (at < 0)
            error_exit("Fatal error in fseek():");
        std::size_t n = at >= image_size ? 0 : static_cast<std::size_t>(image_size - at);
        n = n < count ? n : count;
        std::memcpy(buf, image_bytes + at, n);
        return n;
    }
    seek_or_die(image, at, SEEK_SET);
    return read_image(buf, count, at);
}

std::size_t read_upto(void *buf, std::int64_t offset, std::size_t count) { return read_at(buf, count, base + offset); }

// Map-mode byte of the header block: a low nibble of 0 puts the header at
// 0x7FC0 (the 32 KiB bank layout), anything else at 0xFFC0.
constexpr std::size_t header_block_size = header_size;

// The title search reads this much of the image at a time.
constexpr std::size_t read_ahead_size = 64 * 1024;
constexpr std::size_t map_mode_byte = 21;

}  // namespace

namespace {

// Horspool skip: how far the window may move when its last byte is c.
// Bytes absent from the pattern (or only at its end) allow a full step.
void skip_table(const unsigned char *pattern, std::size_t L, std::size_t (&skip)[256]) {
    for (std::size_t &s : skip)
        s = L;
    for (std::size_t i = 0; i + 1 < L; ++i)
        skip[pattern[i]] = L - 1 - i;
}

// The first place from `start` on where the pattern lies in the image in
// memory; -1 for none.
std::int64_t find_in_bytes(const unsigned char *pattern, std::size_t L, std::int64_t start) {
    std::size_t skip[256];
    skip_table(pattern, L, skip);
    for (std::int64_t at = start; at <= image_size - static_cast<std::int64_t>(L);) {
        const unsigned char *window = image_bytes + at;
        unsigned char c = window[L - 1];
        if (c == pattern[L - 1] && std::memcmp(window, pattern, L) == 0)
            return at;
        at += static_cast<std::int64_t>(skip[c]);
    }
    return -1;
}

}  // namespace

namespace {

// file_find up to the file offset limit at most (none where it is
// negative).
bool find_in_file(std::FILE *fp, const unsigned char *pattern, std::size_t length, std::int64_t limit) {
    const std::size_t L = length;

    std::int64_t start = tell_or_die(fp);
    seek_or_die(fp, 0, SEEK_END);
    std::int64_t end = tell_or_die(fp);
    if (limit >= 0 && end > limit)
        end = limit;
    seek_or_die(fp, start, SEEK_SET);

    std::size_t skip[256];
    skip_table(pattern, L, skip);

    // The file is read ahead in large blocks; the window moves through the
    // buffer, and the bytes from the window on are kept when it is refilled.
    // A step is never longer than the pattern, so the window never starts
    // beyond the bytes read.
    const std::size_t B = 16 * L < read_ahead_size ? read_ahead_size : 16 * L;
    auto *buf = static_cast<unsigned char *>(alloc_table(B, 1));

    std::int64_t bpos = start;  // file offset of buf[0]
    std::size_t blen = 0;       // bytes in buf
    std::int64_t wpos = start;  // file offset of the window
    bool found = false;
    while (wpos <= end - static_cast<std::int64_t>(L)) {
        std::size_t w = static_cast<std::size_t>(wpos - bpos);
        if (w + L > blen) {
            std::size_t keep = blen - w;
            std::memmove(buf, buf + w, keep);
            // The bytes up to the end that the file had when the search
            // began: fewer, and it has shrunk since.
            std::int64_t after = end - (wpos + static_cast<std::int64_t>(keep));
            std::size_t want = after < static_cast<std::int64_t>(B - keep) ? static_cast<std::size_t>(after) : B - keep;
            std::size_t got = read_or_die(buf + keep, want, fp);
            if (got < want)
                image_ended();
            blen = keep + got;
            bpos = wpos;
            w = 0;
        }
        const unsigned char *window = buf + w;
        unsigned char c = window[L - 1];
        if (c == pattern[L - 1] && std::memcmp(window, pattern, L) == 0) {
            seek_or_die(fp, wpos, SEEK_SET);
            found = true;
            break;
        }
        wpos += static_cast<std::int64_t>(skip[c]);
    }
    std::free(buf);
    if (!found)
        seek_or_die(fp, start, SEEK_SET);
    return found;
}

}  // namespace

bool file_find(std::FILE *fp, const unsigned char *pattern, std::size_t length) {
    return find_in_file(fp, pattern, length, -1);
}

namespace {

// The first place from `start` on where the pattern lies in the open image;
// -1 for none.
std::int64_t find_from(const unsigned char *pattern, std::size_t length, std::int64_t start) {
    if (image_bytes != nullptr)
        return find_in_bytes(pattern, length, start);
    seek_or_die(image, start, SEEK_SET);
    // The search ends where the image ended when it was opened.
    return find_in_file(image, pattern, length, image_size) ? tell_or_die(image) : -1;
}

void no_header() {
    base = 0;
    header_found = false;
    header_offset = 0;
}

// Opens the image for reading as the one open image, with no header yet.
bool open_image(const char *path) {
    if (path == nullptr || path[0] == '\0')
        return false;
    std::FILE *fp = open_input(path);
    if (fp == nullptr)
        return false;
    // Every read is one large read of the file itself: the stream keeps no
    // copy that could outlast a change of the file.
    std::setvbuf(fp, nullptr, _IONBF, 0);
    image = fp;
    image_id = identity_of(fp);
    image_size = file_size(fp);
    no_header();
    return true;
}

// A title lies at file offset at: reads the header block there and sets
// the rom base from its map-mode byte.
void take_header(std::int64_t at) {
    if (read_at(header_bytes, header_block_size, at) < header_block_size)
        image_ended();
    base = (header_bytes[map_mode_byte] & 0x0F) != 0 ? at - 0xFFC0 : at - 0x7FC0;
    header_found = true;
    header_offset = at;
}

}  // namespace

namespace {

// Sets the rom base of the open image from the header that the title
// marks, where it has one.
void find_title(const char *title) {
    std::size_t length = std::strlen(title);
    std::int64_t at = find_from(reinterpret_cast<const unsigned char *>(title), length, 0);
    if (at >= 0)
        take_header(at);
}

// The first of the titles in the open image: its number, or -1.
int find_first_title(const char *const *titles, int count) {
    // The bytes that every title begins with are searched for; at each
    // place they occur the whole titles are compared. A title that begins
    // with none of them in common is searched for on its own, and the
    // first place wins.
    std::size_t common = std::strlen(titles[0]);
    for (int t = 1; t < count; ++t) {
        std::size_t n = 0;
        while (n < common && titles[t][n] != '\0' && titles[t][n] == titles[0][n])
            ++n;
        common = n;
    }
    int found = -1;
    std::int64_t first = -1;
    if (common > 0) {
        const unsigned char *prefix = reinterpret_cast<const unsigned char *>(titles[0]);
        for (std::int64_t at = find_from(prefix, common, 0); found < 0 && at >= 0;) {
            unsigned char field[title_size];
            std::size_t got = read_at(field, sizeof field, at);
            for (int t = 0; t < count && found < 0; ++t) {
                std::size_t length = std::strlen(titles[t]);
                if (length <= got && std::memcmp(field, titles[t], length) == 0) {
                    found = t;
                    first = at;
                }
            }
            if (found < 0)
                at = find_from(prefix, common, at + 1);
        }
    } else {
        for (int t = 0; t < count; ++t) {
            const unsigned char *pattern = reinterpret_cast<const unsigned char *>(titles[t]);
            std::int64_t at = find_from(pattern, std::strlen(titles[t]), 0);
            if (at >= 0 && (first < 0 || at < first)) {
                first = at;
                found = t;
            }
        }
    }
    if (found >= 0)
        take_header(first);
    return found;
}

// Opens size bytes in memory as the one open image, with no header yet.
void open_bytes(const unsigned char *bytes, std::size_t size) {
    rom_close();
    image_bytes = bytes;
    image_size = static_cast<std::int64_t>(size);
    no_header();
}

}  // namespace

bool rom_open(const char *path, const char *title) {
    if (title == nullptr || title[0] == '\0' || !open_image(path))
        return false;
    find_title(title);
    return true;
}

int rom_open_first(const char *path, const char *const *titles, int count) {
    if (!open_image(path))
        return -2;
    return find_first_title(titles, count);
}

bool rom_open_bytes(const unsigned char *bytes, std::size_t size, const char *title) {
    if (title == nullptr || title[0] == '\0' || bytes == nullptr)
        return false;
    open_bytes(bytes, size);
    find_title(title);
    return true;
}

int rom_open_first_bytes(const unsigned char *bytes, std::size_t size, const char *const *titles, int count) {
    if (bytes == nullptr)
        return -2;
    open_bytes(bytes, size);
    return find_first_title(titles, count);
}

const unsigned char *rom_header(std::int64_t *offset) {
    if (!header_found)
        return nullptr;
    if (offset != nullptr)
        *offset = header_offset;
    return header_bytes;
}

std::int64_t rom_base() { return base; }

std::int64_t rom_file_size() { return image_size; }

namespace {

// The pieces of rom_read_to_end.
constexpr std::size_t read_piece_size = 256 * 1024;

}  // namespace

void rom_read_to_end(std::int64_t file_offset, std::int64_t end,
                     void (*each)(void *, const unsigned char *, std::size_t), void *context) {
    if (image_bytes != nullptr) {
        if (file_offset < 0 || end > image_size)
            image_ended();
        if (end > file_offset)
            each(context, image_bytes + file_offset, static_cast<std::size_t>(end - file_offset));
        return;
    }
    std::int64_t left = end - file_offset;
    auto *piece = static_cast<unsigned char *>(alloc_table(read_piece_size, 1));
    seek_or_die(image, file_offset, SEEK_SET);
    while (left > 0) {
        std::size_t want = left < static_cast<std::int64_t>(read_piece_size) ? static_cast<std::size_t>(left)
                                                                              : read_piece_size;
        // The file has shrunk since its size was taken.
        if (read_or_die(piece, want, image) < want)
            image_ended();
        each(context, piece, want);
        left -= static_cast<std::int64_t>(want);
    }
    std::free(piece);
}

std::size_t rom_read(void *buf, std::int64_t offset, std::size_t count) {
    if (buf == nullptr || offset < 0 || (image == nullptr && image_bytes == nullptr))
        return 0;
    if (read_upto(buf, offset, count) < count)
        image_ended();
    return count;
}

void rom_stream_start(rom_stream &s, std::int64_t offset, std::int64_t end) {
    s.next = offset;
    s.end = end;
    s.have = 0;
    s.at = 0;
}

void rom_stream_refill(rom_stream &s) {
    std::int64_t left = s.end - s.next;
    if (left <= 0)
        image_ended();
    std::size_t want = sizeof s.chunk;
    if (left < static_cast<std::int64_t>(want))
        want = static_cast<std::size_t>(left);
    s.have = read_upto(s.chunk, s.next, want);
    if (s.have == 0)
        image_ended();
    s.next += static_cast<std::int64_t>(s.have);
    s.at = 0;
}

void rom_close() {
    if (image != nullptr)
        std::fclose(image);
    image = nullptr;
    image_id = {0, 0, false};
    image_bytes = nullptr;
    base = 0;
    header_found = false;
}

bool rom_is_file(const char *path) { return same_file(image_id, path); }

}  // namespace framework
