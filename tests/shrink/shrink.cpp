// Linked into a test build of a program (the program's own source, its
// reads of files wrapped at link time): cuts the program's input short
// just before one of its reads, so that a test sees what the program does
// when the file shrinks under it.
//
//   VL_SHRINK_FILE   the input that is cut
//   VL_SHRINK_AT     the read of it (1 for the first) before which it is cut
//                    to the middle of that read; none or 0: never
//   VL_SHRINK_COUNT  a file into which the number of reads of the input is
//                    written when the program ends, and whether it was cut
//                    (not at a read at its end, where nothing is left to cut)
//                    or grown
//   VL_SHRINK_SIGNAL a signal that the program gets at that read instead,
//                    the input left whole
//   VL_SHRINK_GROW   a file whose bytes are written over the input at that
//                    read instead, in place: the input grows to them (the
//                    input a shorter part of them, it grows back whole)
//
// The programs read their inputs without a stream buffer, so every fread
// of the input is one read of the file at the stream's position.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" std::size_t __real_fread(void *buf, std::size_t size, std::size_t count, std::FILE *fp);

namespace {

long reads = 0;
bool cut = false;

void write_count() {
    const char *path = std::getenv("VL_SHRINK_COUNT");
    if (path == nullptr || path[0] == '\0')
        return;
    if (std::FILE *fp = std::fopen(path, "w")) {
        std::fprintf(fp, "%ld %d\n", reads, cut ? 1 : 0);
        std::fclose(fp);
    }
}

bool is_input(std::FILE *fp, const char *path) {
    struct stat open_info;
    struct stat path_info;
    return fstat(fileno(fp), &open_info) == 0 && stat(path, &path_info) == 0 && open_info.st_dev == path_info.st_dev &&
           open_info.st_ino == path_info.st_ino;
}

// Writes the bytes of the file `from` over the file at path, from its
// start, without truncating it: the same file, now as long as `from`.
void grow(const char *path, const char *from) {
    std::FILE *in = std::fopen(from, "rb");
    int out = open(path, O_WRONLY);
    if (in == nullptr || out < 0)
        std::abort();
    char block[65536];
    for (std::size_t n; (n = __real_fread(block, 1, sizeof block, in)) > 0;)
        if (write(out, block, n) != static_cast<ssize_t>(n))
            std::abort();
    std::fclose(in);
    close(out);
    cut = true;
}

}  // namespace

extern "C" std::size_t __wrap_fread(void *buf, std::size_t size, std::size_t count, std::FILE *fp) {
    const char *path = std::getenv("VL_SHRINK_FILE");
    if (path != nullptr && is_input(fp, path)) {
        if (reads++ == 0)
            std::atexit(write_count);
        const char *at = std::getenv("VL_SHRINK_AT");
        if (at != nullptr && std::atol(at) == reads) {
            if (const char *signal = std::getenv("VL_SHRINK_SIGNAL"))
                std::raise(std::atoi(signal));
            if (const char *grown = std::getenv("VL_SHRINK_GROW")) {
                grow(path, grown);
                return __real_fread(buf, size, count, fp);
            }
            off_t from = ftello(fp);
            struct stat st;
            if (from < 0 || stat(path, &st) != 0)
                std::abort();
            off_t left = st.st_size - from;
            off_t wanted = static_cast<off_t>(size * count);
            off_t half = (left < wanted ? left : wanted) / 2;
            if (left > 0) {
                if (truncate(path, from + half) != 0)
                    std::abort();
                cut = true;
            }
        }
    }
    return __real_fread(buf, size, count, fp);
}
