#include "report.h"

#include "paths.h"
#include "rom_image.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace framework {

report *report_create(const char *path) {
    // Creating the file would empty the image while its names are still to
    // be read from it: a report never replaces the image it is made from.
    if (rom_is_file(path)) {
        errno = EBUSY;
        return nullptr;
    }
    auto *r = static_cast<report *>(alloc_table(1, sizeof(report)));
    // Binary mode: the line ends are CR LF in the text itself, so the bytes
    // are the same on every platform.
    if (!output_open(r->file, path)) {
        int err = errno;
        std::free(r);
        errno = err;
        return nullptr;
    }
    r->fp = r->file.fp;
    // The report hands over large blocks; the stream need not copy them.
    std::setvbuf(r->fp, nullptr, _IONBF, 0);
    r->error = 0;
    r->used = 0;
    return r;
}

void report_flush(report *r) {
    // A report in memory only (no file) that overflows is a fault of the
    // program.
    if (r->fp == nullptr)
        report_too_large();
    if (r->used > 0 && r->error == 0) {
        errno = 0;
        if (std::fwrite(r->data, 1, r->used, r->fp) != r->used)
            r->error = errno != 0 ? errno : EIO;
    }
    r->used = 0;
}

bool report_close(report *r) {
    report_flush(r);
    int err = r->error;
    if (!output_close(r->file, err == 0) && err == 0)
        err = errno != 0 ? errno : EIO;
    std::free(r);
    if (err != 0) {
        errno = err;
        return false;
    }
    return true;
}

void report_discard(report *r) {
    int err = errno;
    output_close(r->file, false);
    std::free(r);
    errno = err;
}

void report_too_large() { std::abort(); }

void report_text(report *r, const char *text, std::size_t n) {
    while (n > 0) {
        const char *nl = static_cast<const char *>(std::memchr(text, '\n', n));
        if (nl == nullptr) {
            report_write(r, text, n);
            return;
        }
        std::size_t k = static_cast<std::size_t>(nl - text);
        report_write(r, text, k);
        report_write(r, "\r\n", 2);
        n -= k + 1;
        text = nl + 1;
    }
}

bool output_path(char *out, const char *dir, const char *name) {
    // A negative count, a failure, would come out as a huge size too.
    int n = std::snprintf(out, path_size, "%s%s", dir, name);
    if (static_cast<std::size_t>(n) >= path_size) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

void report_failure(const char *dir, const char *name) {
    // Large enough for a destination directory and a report name that did
    // not fit the path buffer together.
    char path[2 * path_size];
    int err = errno;
    std::snprintf(path, sizeof path, "%s%s", dir, name);
    errno = err;
    error_report("Cannot create file - %s:", path);
}

}  // namespace framework
