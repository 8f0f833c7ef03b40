#include "report.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace framework {

namespace {

void fill(report *r, char c, std::size_t n) {
    while (n > 0) {
        if (r->used == report_buffer_size)
            report_flush(r);
        std::size_t k = report_buffer_size - r->used < n ? report_buffer_size - r->used : n;
        std::memset(r->data + r->used, c, k);
        r->used += k;
        n -= k;
    }
}

// The digits of a number go right-aligned into its field, as printf puts
// them: blanks before the sign, or zeros after it, or blanks after the
// digits for a left-aligned field.
void put_digits(report *r, const char *digits, std::size_t n, bool negative, const format_detail::conversion &c) {
    std::size_t len = n + (negative ? 1 : 0);
    std::size_t pad = c.width > len ? c.width - len : 0;
    if (!c.left && !c.zero)
        fill(r, ' ', pad);
    if (negative)
        report_write(r, "-", 1);
    if (c.zero)
        fill(r, '0', pad);
    report_write(r, digits, n);
    if (c.left)
        fill(r, ' ', pad);
}

}  // namespace

report *report_create(const char *path) {
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    // Binary mode: the line ends are CR LF in the text itself, so the bytes
    // are the same on every platform.
    std::FILE *fp = std::fopen(path, "wb");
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

void put_signed(report *r, long long value, const conversion &c) {
    unsigned long long m = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char digits[24];
    char *end = digits + sizeof digits;
    char *d = end;
    do {
        *--d = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    put_digits(r, d, static_cast<std::size_t>(end - d), value < 0, c);
}

void put_unsigned(report *r, unsigned long long value, const conversion &c) {
    char digits[24];
    char *end = digits + sizeof digits;
    char *d = end;
    if (c.type == 'u') {
        do {
            *--d = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
    } else {
        const char *hex = c.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        do {
            *--d = hex[value & 0xF];
            value >>= 4;
        } while (value != 0);
    }
    put_digits(r, d, static_cast<std::size_t>(end - d), false, c);
}

void put_string(report *r, const char *text, const conversion &c) {
    if (text == nullptr)
        text = "";
    std::size_t len = std::strlen(text);
    std::size_t pad = c.width > len ? c.width - len : 0;
    if (!c.left)
        fill(r, ' ', pad);
    report_text(r, text, len);
    if (c.left)
        fill(r, ' ', pad);
}

}  // namespace format_detail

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
