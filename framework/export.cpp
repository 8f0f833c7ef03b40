#include "export.h"

#include "utf8.h"

#include <cstring>

namespace framework {

namespace export_detail {

namespace {

// Hands the UTF-8 form of a Shift-JIS text to put, in pieces that end on
// whole characters (names and labels are at most a few hundred bytes).
constexpr std::size_t piece_size = 4096;

template <typename Put>
void convert_in_pieces(const char *sjis, Put put) {
    std::size_t length = std::strlen(sjis);
    while (length > 0) {
        std::size_t n = length;
        if (n > piece_size) {
            n = piece_size;
            // Never cut between the two bytes of a character.
            std::size_t whole = 0;
            while (whole < n) {
                auto b = static_cast<unsigned char>(sjis[whole]);
                std::size_t w = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
                if (whole + w > n)
                    break;
                whole += w;
            }
            n = whole;
        }
        char utf8[utf8_bound(piece_size)];
        std::size_t m = sjis_to_utf8(sjis, n, utf8);
        put(utf8, m);
        sjis += n;
        length -= n;
    }
}

bool needs_quotes(const char *sjis) { return std::strpbrk(sjis, ",\"\r\n") != nullptr; }

void put_decimal(report *out, std::int64_t number) {
    char digits[24];
    char *end = digits + sizeof digits;
    char *d = end;
    unsigned long long m = number < 0 ? 0ULL - static_cast<unsigned long long>(number)
                                      : static_cast<unsigned long long>(number);
    do {
        *--d = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (number < 0)
        *--d = '-';
    report_write(out, d, static_cast<std::size_t>(end - d));
}

}  // namespace

void csv_text(report *out, const char *sjis) {
    if (sjis == nullptr || sjis[0] == '\0')
        return;
    // The bytes that need quoting are ASCII, the same in both encodings.
    bool quoted = needs_quotes(sjis);
    if (quoted)
        report_write(out, "\"", 1);
    convert_in_pieces(sjis, [out, quoted](const char *utf8, std::size_t n) {
        if (!quoted)
            return report_write(out, utf8, n);
        for (std::size_t i = 0; i < n;) {
            const char *q = static_cast<const char *>(std::memchr(utf8 + i, '"', n - i));
            std::size_t k = q == nullptr ? n - i : static_cast<std::size_t>(q - (utf8 + i));
            report_write(out, utf8 + i, k);
            i += k;
            if (q != nullptr) {
                report_write(out, "\"\"", 2);
                ++i;
            }
        }
    });
    if (quoted)
        report_write(out, "\"", 1);
}

void csv_number(report *out, std::int64_t number) {
    if (number != absent)
        put_decimal(out, number);
}

void json_text(report *out, const char *sjis) {
    if (sjis == nullptr) {
        report_write(out, "null", 4);
        return;
    }
    report_write(out, "\"", 1);
    convert_in_pieces(sjis, [out](const char *utf8, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            auto c = static_cast<unsigned char>(utf8[i]);
            if (c == '"' || c == '\\') {
                char escaped[2] = {'\\', static_cast<char>(c)};
                report_write(out, escaped, 2);
            } else if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                char escaped[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                report_write(out, escaped, 6);
            } else {
                report_write(out, utf8 + i, 1);
            }
        }
    });
    report_write(out, "\"", 1);
}

void json_number(report *out, std::int64_t number) {
    if (number == absent)
        report_write(out, "null", 4);
    else
        put_decimal(out, number);
}

void json_key(report *out, const char *key, bool name, bool first) {
    if (!first)
        report_write(out, ", ", 2);
    report_write(out, "\"", 1);
    report_text(out, key);
    if (name)
        report_write(out, "_name", 5);
    report_write(out, "\": ", 3);
}

void json_column(report *out, const char *key, bool name, const char *heading, bool number, bool first) {
    report_text(out, first ? "\n{" : ",\n{");
    json_key(out, "key", false, true);
    report_write(out, "\"", 1);
    report_text(out, key);
    if (name)
        report_write(out, "_name", 5);
    report_write(out, "\"", 1);
    json_key(out, "heading", false, false);
    json_text(out, heading);
    json_key(out, "type", false, false);
    report_text(out, number ? "\"number\"}" : "\"text\"}");
}

const char *heading_of(const char *header, const char *title, char (&space)[256]) {
    if (title != nullptr)
        return title;
    while (*header == ' ')
        ++header;
    std::size_t n = std::strlen(header);
    while (n > 0 && header[n - 1] == ' ')
        --n;
    if (n >= sizeof space)
        n = sizeof space - 1;
    std::memcpy(space, header, n);
    space[n] = '\0';
    return space;
}

}  // namespace export_detail

}  // namespace framework
