#include "report.h"

#include <cerrno>
#include <cstdlib>
#include <cstdarg>
#include <cstring>

namespace framework {

namespace {

// The formatted text of one report_print call, CR LF line ends included.
// Rows are far shorter; a call whose text would not fit goes the slow way.
struct line_buffer {
    std::size_t used;
    char data[4096];
};

bool put(line_buffer &out, const char *text, std::size_t n) {
    if (n > sizeof out.data - out.used)
        return false;
    std::memcpy(out.data + out.used, text, n);
    out.used += n;
    return true;
}

bool put_fill(line_buffer &out, char c, std::size_t n) {
    if (n > sizeof out.data - out.used)
        return false;
    std::memset(out.data + out.used, c, n);
    out.used += n;
    return true;
}

// Puts text, translating every '\n' into CR LF.
bool put_text(line_buffer &out, const char *text, std::size_t n) {
    while (n > 0) {
        const char *nl = static_cast<const char *>(std::memchr(text, '\n', n));
        if (nl == nullptr)
            return put(out, text, n);
        std::size_t k = static_cast<std::size_t>(nl - text);
        if (!put(out, text, k) || !put(out, "\r\n", 2))
            return false;
        n -= k + 1;
        text = nl + 1;
    }
    return true;
}

// One conversion of the fast formatter: %[-][0][width][l](d|X|s) or %%.
struct conversion {
    bool left;
    bool zero;
    bool is_long;
    std::size_t width;
    char type;
};

// Parses the conversion after a '%' and advances p past it; false for
// anything the fast formatter does not handle.
bool parse(const char *&p, conversion &c) {
    c = conversion{false, false, false, 0, 0};
    for (;; ++p) {
        if (*p == '-')
            c.left = true;
        else if (*p == '0')
            c.zero = true;
        else
            break;
    }
    while (*p >= '0' && *p <= '9') {
        c.width = c.width * 10 + static_cast<std::size_t>(*p++ - '0');
        if (c.width > 1024)
            return false;
    }
    if (*p == 'l') {
        c.is_long = true;
        ++p;
    }
    c.type = *p++;
    switch (c.type) {
    case 'd':
    case 'X':
        return true;
    case 's':
        return !c.zero && !c.is_long;
    case '%':
        return !c.left && !c.zero && !c.is_long && c.width == 0;
    default:
        return false;
    }
}

// A number as printf prints it: the sign, then the digits right-aligned in
// the field with blanks (or zeros after the sign), or left-aligned.
bool put_number(line_buffer &out, const conversion &c, bool negative, unsigned long magnitude) {
    char digits[24];
    char *end = digits + sizeof digits;
    char *d = end;
    if (c.type == 'X') {
        do {
            *--d = "0123456789ABCDEF"[magnitude & 0xF];
            magnitude >>= 4;
        } while (magnitude != 0);
    } else {
        do {
            *--d = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
    }
    std::size_t n = static_cast<std::size_t>(end - d);
    std::size_t len = n + (negative ? 1 : 0);
    std::size_t pad = c.width > len ? c.width - len : 0;
    if (!c.left && !c.zero && !put_fill(out, ' ', pad))
        return false;
    if (negative && !put(out, "-", 1))
        return false;
    if (!c.left && c.zero && !put_fill(out, '0', pad))
        return false;
    if (!put(out, d, n))
        return false;
    return !c.left || put_fill(out, ' ', pad);
}

// Formats the whole call into out; false (with out unusable) when the
// format holds a conversion outside the fast set or the text is too long.
bool format_fast(line_buffer &out, const char *format, std::va_list args) {
    const char *p = format;
    while (*p != '\0') {
        const char *pct = std::strchr(p, '%');
        std::size_t literal = pct != nullptr ? static_cast<std::size_t>(pct - p) : std::strlen(p);
        if (!put_text(out, p, literal))
            return false;
        if (pct == nullptr)
            return true;
        p = pct + 1;
        conversion c;
        if (!parse(p, c))
            return false;
        bool ok = true;
        switch (c.type) {
        case 'd': {
            long v = c.is_long ? va_arg(args, long) : va_arg(args, int);
            unsigned long m = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
            ok = put_number(out, c, v < 0, m);
            break;
        }
        case 'X': {
            unsigned long v = c.is_long ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            ok = put_number(out, c, false, v);
            break;
        }
        case 's': {
            const char *s = va_arg(args, const char *);
            if (s == nullptr)
                return false;
            std::size_t len = std::strlen(s);
            std::size_t pad = c.width > len ? c.width - len : 0;
            ok = (c.left || put_fill(out, ' ', pad)) && put_text(out, s, len) && (!c.left || put_fill(out, ' ', pad));
            break;
        }
        default:  // "%%"
            ok = put(out, "%", 1);
        }
        if (!ok)
            return false;
    }
    return true;
}

// The general way: the C library formats, then the line ends are
// translated on the way to the file.
void print_slow(std::FILE *fp, const char *format, std::va_list args) {
    std::va_list again;
    va_copy(again, args);
    char local[4096];
    char *text = local;
    int n = std::vsnprintf(local, sizeof local, format, args);
    if (n >= 0 && static_cast<std::size_t>(n) >= sizeof local) {
        text = static_cast<char *>(std::malloc(static_cast<std::size_t>(n) + 1));
        if (text == nullptr)
            error_exit("Fatal error in malloc()");
        std::vsnprintf(text, static_cast<std::size_t>(n) + 1, format, again);
    }
    va_end(again);
    for (int i = 0, start = 0; i <= n; ++i) {
        if (i == n || text[i] == '\n') {
            std::fwrite(text + start, 1, static_cast<std::size_t>(i - start), fp);
            if (i < n)
                std::fwrite("\r\n", 1, 2, fp);
            start = i + 1;
        }
    }
    if (text != local)
        std::free(text);
}

}  // namespace

std::FILE *report_create(const char *path) {
    // Binary mode: the line ends are written as CR LF by report_print, so
    // the bytes are the same on every platform.
    return std::fopen(path, "wb");
}

// Reports are tens of thousands of small formatted pieces: the common
// conversions are formatted here directly, exactly as printf would, and
// anything else goes through the C library.
void report_print(std::FILE *fp, const char *format, ...) {
    line_buffer out;
    out.used = 0;
    std::va_list args;
    va_start(args, format);
    std::va_list fallback;
    va_copy(fallback, args);
    if (format_fast(out, format, args))
        std::fwrite(out.data, 1, out.used, fp);
    else
        print_slow(fp, format, fallback);
    va_end(fallback);
    va_end(args);
}

int report_close(std::FILE *fp) {
    // The stream's error flag catches a write that failed while the rows
    // went out; the close catches one in the final flush.
    bool write_failed = std::ferror(fp) != 0;
    int err = errno;
    bool close_failed = std::fclose(fp) != 0;
    if (write_failed) {
        errno = err != 0 ? err : EIO;
        return 0;
    }
    return close_failed ? 0 : 1;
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
