// Paths as the programs hold them, and the one way they reach the file
// system.
//
// On Unix a path is the bytes of the command line and goes to the system
// as it is. On Windows the narrow command line that the C runtime makes is
// in the system's code page: a name outside it is lost, and the second byte
// of many double-byte characters is 0x5C, which the path rule would turn
// into a '/'. There the programs take the command line as UTF-16 instead
// and hold every path as UTF-8, in which no byte of a multi-byte character
// is below 0x80, so the byte-wise backslash rule stays safe; a path is
// turned back into UTF-16 only when a file is opened or shown on a console.
// Unpaired surrogates, which Windows allows in names, are kept as their
// three-byte forms (the generalised UTF-8 called WTF-8), so that every
// name that can be typed round-trips.
#pragma once

#include "cli.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

namespace framework {

// The program's arguments, the paths among them in the form the programs
// hold: on Windows, when argv holds what the C runtime gave main(), the
// same arguments read from the UTF-16 command line as UTF-8 (argc becomes
// their count; the array lives until the process ends); any other array,
// and every array on Unix, is returned as it is.
#ifdef _WIN32
char **program_arguments(int &argc, char **argv);
// Opens a file as std::fopen does, the path being UTF-8.
std::FILE *open_file(const char *path, const char *mode);
// A UTF-8 text (a path) as the UTF-16 that the system's wide calls take.
std::wstring wide(const char *text);
// vfprintf; on a console the UTF-8 text goes through the console's UTF-16
// output, so that every character shows as typed.
int vprint_to(std::FILE *stream, const char *format, std::va_list args);
#else
inline char **program_arguments(int &, char **argv) { return argv; }
inline std::FILE *open_file(const char *path, const char *mode) { return std::fopen(path, mode); }
inline int vprint_to(std::FILE *stream, const char *format, std::va_list args) {
    return std::vfprintf(stream, format, args);
}
#endif

// fprintf through vprint_to.
inline int print_to(std::FILE *stream, const char *format, ...) VL_PRINTF_FORMAT(2, 3);
inline int print_to(std::FILE *stream, const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = vprint_to(stream, format, args);
    va_end(args);
    return n;
}

// UTF-16 (units of type Unit) to UTF-8, an unpaired surrogate as its own
// three bytes.
template <typename Unit>
std::string utf8_of(const Unit *text, std::size_t count) {
    std::string out;
    out.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        unsigned long c = static_cast<unsigned long>(text[i]) & 0xFFFF;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            unsigned long low = static_cast<unsigned long>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// UTF-8 (with three-byte surrogates as utf8_of writes them) to UTF-16. A
// byte that begins no well-formed sequence becomes U+FFFD.
template <typename Unit>
std::basic_string<Unit> utf16_of(const char *text, std::size_t count) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    std::basic_string<Unit> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count;) {
        unsigned long c = s[i];
        // Length of the sequence, and the least code point that needs it.
        std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        unsigned long least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (n > 1) {
            c &= 0x3F >> (n - 1);
            for (std::size_t k = 1; k < n; ++k) {
                if (i + k >= count || (s[i + k] & 0xC0) != 0x80) {
                    n = 0;
                    break;
                }
                c = (c << 6) | (s[i + k] & 0x3F);
            }
            if (n != 0 && (c < least || c > 0x10FFFF))
                n = 0;
        }
        if (n == 0) {
            out += static_cast<Unit>(0xFFFD);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out += static_cast<Unit>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<Unit>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<Unit>(c);
        }
        i += n;
    }
    return out;
}

}  // namespace framework
