#include "rom_image.h"

#include "cli.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace framework {

namespace {

std::FILE *image = nullptr;
std::int64_t base = 0;

// Offsets are 64-bit on every platform, so that images of any size are
// handled without overflow.
int seek_to(std::FILE *fp, std::int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(fp, offset, whence);
#else
    return fseeko(fp, static_cast<off_t>(offset), whence);
#endif
}

std::int64_t tell(std::FILE *fp) {
#ifdef _WIN32
    return _ftelli64(fp);
#else
    return static_cast<std::int64_t>(ftello(fp));
#endif
}

void seek_or_die(std::FILE *fp, std::int64_t offset, int whence) {
    if (seek_to(fp, offset, whence) != 0)
        error_exit("Fatal error in fseek():");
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

// Map-mode byte of the header block: a low nibble of 0 puts the header at
// 0x7FC0 (the 32 KiB bank layout), anything else at 0xFFC0.
constexpr std::size_t header_block_size = 32;
constexpr std::size_t map_mode_byte = 21;

}  // namespace

bool file_find(std::FILE *fp, const unsigned char *pattern, std::size_t length) {
    if (fp == nullptr || pattern == nullptr || length == 0)
        return false;
    const std::size_t L = length;
    const std::size_t B = 16 * L < 1024 ? 1024 : 16 * L;

    std::int64_t start = tell(fp);
    if (start < 0)
        error_exit("Fatal error in fseek():");
    seek_or_die(fp, 0, SEEK_END);
    std::int64_t end = tell(fp);
    if (end < 0)
        error_exit("Fatal error in fseek():");
    seek_or_die(fp, start, SEEK_SET);

    // Horspool skip: how far the window may move when its last byte is c.
    // Bytes absent from the pattern (or only at its end) allow a full step.
    std::size_t skip[256];
    for (std::size_t &s : skip)
        s = L;
    for (std::size_t i = 0; i + 1 < L; ++i)
        skip[pattern[i]] = L - 1 - i;

    unsigned char *buf = static_cast<unsigned char *>(std::malloc(B));
    if (buf == nullptr)
        error_exit("Fatal error in malloc()");

    // The window is the L bytes before buf[wend]; wpos is its file offset.
    std::size_t wend = read_or_die(buf, L, fp);
    std::int64_t wpos = start;
    bool found = false;
    // A read that comes up short means the window has run off the end of
    // the file (which may also have shrunk since its length was taken).
    bool complete = wend == L;
    while (complete && wpos <= end - static_cast<std::int64_t>(L)) {
        const unsigned char *window = buf + wend - L;
        unsigned char c = window[L - 1];
        if (c == pattern[L - 1] && std::memcmp(window, pattern, L) == 0) {
            seek_or_die(fp, -static_cast<std::int64_t>(L), SEEK_CUR);
            found = true;
            break;
        }
        std::size_t s = skip[c];
        if (wend + s >= B - 8) {
            std::memmove(buf, window, L);
            wend = L;
        }
        complete = read_or_die(buf + wend, s, fp) == s;
        wend += s;
        wpos += static_cast<std::int64_t>(s);
    }
    std::free(buf);
    if (!found)
        seek_or_die(fp, start, SEEK_SET);
    return found;
}

int rom_open(const char *path, const char *title) {
    if (path == nullptr || path[0] == '\0' || title == nullptr || title[0] == '\0')
        return 0;
    std::FILE *fp = std::fopen(path, "rb");
    if (fp == nullptr)
        return 0;
    if (image != nullptr)
        std::fclose(image);
    image = fp;
    base = 0;

    std::size_t length = std::strlen(title);
    const unsigned char *pattern = reinterpret_cast<const unsigned char *>(title);
    if (file_find(fp, pattern, length)) {
        std::int64_t at = tell(fp);
        if (at < 0)
            error_exit("Fatal error in fseek():");
        unsigned char header[header_block_size];
        if (read_or_die(header, header_block_size, fp) < header_block_size)
            error_exit("Fatal error in fread():");
        base = (header[map_mode_byte] & 0x0F) != 0 ? at - 0xFFC0 : at - 0x7FC0;
    }
    seek_or_die(fp, 0, SEEK_SET);
    return 1;
}

std::size_t rom_read_upto(void *buf, std::int64_t offset, std::size_t count) {
    if (buf == nullptr || offset < 0 || image == nullptr)
        return 0;
    seek_or_die(image, base + offset, SEEK_SET);
    return read_or_die(buf, count, image);
}

std::size_t rom_read(void *buf, std::int64_t offset, std::size_t count) {
    if (buf == nullptr || offset < 0 || image == nullptr)
        return 0;
    if (rom_read_upto(buf, offset, count) < count)
        error_exit("Fatal error in fread():");
    return count;
}

void rom_close() {
    if (image != nullptr)
        std::fclose(image);
    image = nullptr;
    base = 0;
}

std::int64_t rom_base() { return base; }

}  // namespace framework
