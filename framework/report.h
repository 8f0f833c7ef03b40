// Report files: Shift-JIS text tables with CR LF line ends on every platform.
//
// A report collects its text in memory and goes to the file in large
// writes. The text view of a report description (description.h) prints
// its rows with the columns' printf-style formats, which are parsed here
// while compiling: %d (signed), %u, %X and %x (unsigned), %s, each with
// the flags '-' and '0' and a field width; "%%" is a percent sign. Widths
// count bytes. Every "\n" of a format or of a text is stored as CR LF. A
// conversion outside this set stops the build.
#pragma once

#include "cli.h"
#include "files.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace framework {

constexpr std::size_t report_buffer_size = 64 * 1024;

// A report goes to its file through an output_file (files.h): the file is
// complete once report_close has put it in place, or is not there.
struct report {
    std::FILE *fp;  // the output's stream; null for a report kept in memory
    output_file file;
    int error;  // errno of the first failed write; 0 while all went well
    std::size_t used;
    char data[report_buffer_size];
};

// Starts the file (written beside it, see files.h); null when it cannot be
// created (errno tells why), and null with EBUSY, before anything is
// created, when it is the open image under any name (rom_is_file).
report *report_create(const char *path);
// Writes the collected text, closes the file, puts it in place and frees
// the report: true when every byte reached the file, which now replaces any
// file of its name; false when a write, the close or the rename failed
// (errno then tells why), and then the file of that name is as it was.
bool report_close(report *r);

// Closes the file and frees the report without putting the file in place:
// the file of that name stays as it was (a run that failed while it read).
void report_discard(report *r);

// Sends the collected text to the file; report_room calls it when the
// buffer is full.
void report_flush(report *r);

// A piece of text larger than the whole buffer: no program prints one (a
// line holds names of at most 255 bytes and literal texts), so asking for
// it is a fault of the program, which ends at once.
[[noreturn]] void report_too_large();

// Room for n more bytes (n at most report_buffer_size) at the end of the
// collected text: flushes it first when less is free, and returns where
// the next byte goes. A writer that fills the room itself then adds the
// count it used to r->used.
inline char *report_room(report *r, std::size_t n) {
    if (n > report_buffer_size - r->used) {
        report_flush(r);
        if (n > report_buffer_size)
            report_too_large();
    }
    return r->data + r->used;
}

// Raw bytes, no line-end translation; at most report_buffer_size of them.
inline void report_write(report *r, const char *bytes, std::size_t n) {
    std::memcpy(report_room(r, n), bytes, n);
    r->used += n;
}

// One byte.
inline void report_byte(report *r, char c) {
    *report_room(r, 1) = c;
    ++r->used;
}

// Text with every "\n" stored as CR LF.
void report_text(report *r, const char *text, std::size_t n);
inline void report_text(report *r, const char *text) { report_text(r, text, std::strlen(text)); }

namespace format_detail {

struct conversion {
    char type;  // 'd', 'u', 'X', 'x', 's' or 'c'
    bool is_long;
    bool left;
    bool zero;
    std::size_t width;
};

// Not defined: reaching it while compiling a format stops the build.
[[noreturn]] void unsupported_conversion_in_report_format();

// The parsed format: the literal text between conversions with its line
// ends already CR LF, the conversions, and how many bytes the literals and
// the numbers can take at most (texts are added when printing).
template <std::size_t N>
struct compiled {
    char text[2 * N] = {};
    std::size_t begin[N] = {};  // literal before conversion i (i == count: the tail)
    std::size_t end[N] = {};
    conversion conv[N] = {};
    std::size_t count = 0;
    std::size_t bound = 0;
};

// The longest number: a sign and 20 decimal digits.
constexpr std::size_t number_bytes = 21;

// The length of a zero-terminated text, while compiling.
constexpr std::size_t text_length(const char *s) {
    std::size_t n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

// Not defined: a format longer than the room given for it stops the build.
[[noreturn]] void report_format_too_long();

// A format of at most N - 1 bytes.
template <std::size_t N>
constexpr compiled<N> compile(const char *s) {
    if (text_length(s) + 1 > N)
        report_format_too_long();
    compiled<N> f{};
    std::size_t o = 0;
    std::size_t i = 0;
    while (s[i] != '\0') {
        char ch = s[i++];
        if (ch == '\n') {
            f.text[o++] = '\r';
            f.text[o++] = '\n';
            continue;
        }
        if (ch != '%') {
            f.text[o++] = ch;
            continue;
        }
        if (s[i] == '%') {
            f.text[o++] = '%';
            ++i;
            continue;
        }
        conversion c{0, false, false, false, 0};
        for (;; ++i) {
            if (s[i] == '-')
                c.left = true;
            else if (s[i] == '0')
                c.zero = true;
            else
                break;
        }
        while (s[i] >= '0' && s[i] <= '9')
            c.width = c.width * 10 + static_cast<std::size_t>(s[i++] - '0');
        if (s[i] == 'l') {
            c.is_long = true;
            ++i;
        }
        c.type = s[i++];
        bool number = c.type == 'd' || c.type == 'u' || c.type == 'X' || c.type == 'x';
        if (!number && (c.is_long || (c.type != 's' && c.type != 'c')))
            unsupported_conversion_in_report_format();
        if (c.left || c.type == 's' || c.type == 'c')
            c.zero = false;
        f.bound += c.width + (c.type == 's' ? 0 : number_bytes);
        f.end[f.count] = o;
        f.conv[f.count] = c;
        ++f.count;
        f.begin[f.count] = o;
    }
    f.end[f.count] = o;
    f.bound += o;
    return f;
}

inline char *pad(char *p, char c, std::size_t n) {
    for (; n > 0; --n)
        *p++ = c;
    return p;
}

// The digits right-aligned in the field, as printf puts them: blanks before
// the sign, or zeros after it, or blanks after the digits when left-aligned.
template <conversion C>
inline char *put_number(char *p, unsigned long long magnitude, bool negative) {
    char digits[number_bytes];
    char *end = digits + sizeof digits;
    char *d = end;
    if constexpr (C.type == 'X' || C.type == 'x') {
        const char *hex = C.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        do {
            *--d = hex[magnitude & 0xF];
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
    std::size_t fill = C.width > len ? C.width - len : 0;
    if constexpr (!C.left && !C.zero)
        p = pad(p, ' ', fill);
    if (negative)
        *p++ = '-';
    if constexpr (C.zero)
        p = pad(p, '0', fill);
    for (std::size_t k = 0; k < n; ++k)
        p[k] = d[k];
    p += n;
    if constexpr (C.left)
        p = pad(p, ' ', fill);
    return p;
}

// Texts may hold line ends, which become CR LF like the format's own.
template <conversion C>
inline char *put_text(char *p, const char *text, std::size_t len) {
    std::size_t fill = C.width > len ? C.width - len : 0;
    if constexpr (!C.left)
        p = pad(p, ' ', fill);
    for (std::size_t k = 0; k < len; ++k) {
        if (text[k] == '\n')
            *p++ = '\r';
        *p++ = text[k];
    }
    if constexpr (C.left)
        p = pad(p, ' ', fill);
    return p;
}

}  // namespace format_detail

// Joins the destination directory (empty or ending in '/') and a file name
// into out (path_size bytes): true when it fits; otherwise false, with
// errno set to ENAMETOOLONG.
bool output_path(char *out, const char *dir, const char *name);

// Reports a report file that could not be written: "Cannot create file -
// <dir><name>:" and the system's text for errno.
void report_failure(const char *dir, const char *name);

}  // namespace framework
