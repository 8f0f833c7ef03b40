#include "report.h"

#include "paths.h"
#include "rom_image.h"
#include "sjis.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace framework {

report *report_create(const char *path) {
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    // Creating the file would empty the image while its names are still to
    // be read from it: a report never replaces the image it is made from.
    if (rom_is_file(path)) {
        errno = EBUSY;
        return nullptr;
    }
    // Binary mode: the line ends are CR LF in the text itself, so the bytes
    // are the same on every platform.
    std::FILE *fp = open_file(path, "wb");
    if (fp == nullptr)
        return nullptr;
    // The report hands over large blocks; the stream need not copy them.
    std::setvbuf(fp, nullptr, _IONBF, 0);
    auto *r = static_cast<report *>(std::malloc(sizeof(report)));
    if (r == nullptr)
        error_exit("Fatal error in malloc()");
    r->fp = fp;
    r->error = 0;
    r->used = 0;
    return r;
}

void report_flush(report *r) {
    if (r->used > 0 && r->error == 0) {
        errno = 0;
        if (std::fwrite(r->data, 1, r->used, r->fp) != r->used)
            r->error = errno != 0 ? errno : EIO;
    }
    r->used = 0;
}

int report_close(report *r) {
    report_flush(r);
    int err = r->error;
    errno = 0;
    if (std::fclose(r->fp) != 0 && err == 0)
        err = errno != 0 ? errno : EIO;
    std::free(r);
    if (err != 0) {
        errno = err;
        return 0;
    }
    return 1;
}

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

namespace format_detail {

char *reserve(report *r, std::size_t n) { return n > report_buffer_size ? nullptr : report_room(r, n); }

char *large_begin(std::size_t n) {
    auto *block = static_cast<char *>(std::malloc(n));
    if (block == nullptr)
        error_exit("Fatal error in malloc()");
    return block;
}

void large_end(report *r, char *block, char *end) {
    report_write(r, block, static_cast<std::size_t>(end - block));
    std::free(block);
}

}  // namespace format_detail

namespace {

void separate_block(report *r, int number) {
    if (number > 0)
        report_write(r, "\r\n", 2);
}

}  // namespace

void report_monster_heading(report *r, int number, const char *name) {
    separate_block(r, number);
    report_print<"[No.%03d(%02X): %s]\n">(r, number, number, name);
}

void report_group_heading(report *r, int number, int level) {
    separate_block(r, number);
    report_print<"[%03d(%02X)]\n">(r, number, number);
    report_print<"%s%3d\n">(r, u8"レベル: "_sj, level);
    report_text(r, u8"No. モンスター\n"_sj);
}

void report_map_heading(report *r, int number, const char *label) {
    separate_block(r, number);
    report_print<"[No.%1d: %s]\n">(r, number, label);
}

void report_action_line(report *r, int slot_number, const char *name, const char *note) {
    report_print<"%02d:">(r, slot_number);
    if (name[0] != '\0')
        report_print<" %s">(r, name);
    if (note[0] != '\0')
        report_print<" (%s)">(r, note);
    report_write(r, "\r\n", 2);
}

void report_grid_line(report *r, const std::int32_t *cells, std::size_t count, std::int32_t empty) {
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            report_write(r, " ", 1);
        if (cells[k] == empty)
            report_write(r, "---", 3);
        else
            report_print<"%03d">(r, cells[k]);
    }
    report_write(r, "\r\n", 2);
}

const char *absent_name(std::size_t width) {
    static const char hyphens[] = "------------------------------------------------";
    if (width > sizeof hyphens - 1)
        width = sizeof hyphens - 1;
    return hyphens + (sizeof hyphens - 1 - width);
}

int output_path(char *out, const char *dir, const char *name) {
    int n = std::snprintf(out, path_size, "%s%s", dir, name);
    if (n < 0 || static_cast<std::size_t>(n) >= path_size) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return 0;
    }
    return 1;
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
