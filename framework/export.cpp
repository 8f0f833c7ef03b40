#include "export.h"

#include "cli.h"
#include "rom_image.h"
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
                std::size_t w = is_lead(b) ? 2 : 1;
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

// A text (Shift-JIS or UTF-8: the bytes looked for are ASCII, never the
// second byte of a double-byte character) that a CSV field must quote.
bool needs_quotes(const char *text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// UTF-8 text within a quoted CSV field: each quote doubled.
void put_csv_quoted(report *out, const char *utf8, std::size_t n) {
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
}

// UTF-8 text within a JSON string: a quote and a backslash escaped, a
// control character as \u00XX.
void put_json_escaped(report *out, const char *utf8, std::size_t n) {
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
}

// The digits of a number, two at a time, straight into the report; the
// numbers of the reports fit 32 bits, which divide faster.
template <typename Unsigned>
char *put_digits(char *p, Unsigned m) {
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    int length = 1;
    for (Unsigned rest = m; rest >= 10; rest /= 10)
        ++length;
    char *d = p + length;
    while (m >= 100) {
        auto pair = static_cast<unsigned>(m % 100);
        m /= 100;
        d -= 2;
        d[0] = pairs[2 * pair];
        d[1] = pairs[2 * pair + 1];
    }
    if (m >= 10) {
        d[-2] = pairs[2 * m];
        d[-1] = pairs[2 * m + 1];
    } else {
        d[-1] = static_cast<char>('0' + m);
    }
    return p + length;
}

void put_decimal(report *out, std::int64_t number) {
    char *p = report_room(out, 21);
    auto m = static_cast<unsigned long long>(number);
    if (number < 0) {
        *p++ = '-';
        m = 0ULL - m;
    }
    p = m <= 0xFFFFFFFFu ? put_digits(p, static_cast<std::uint32_t>(m)) : put_digits(p, m);
    out->used = static_cast<std::size_t>(p - out->data);
}

// Names and labels are short: they are converted straight into the
// report; a longer text goes in pieces.
constexpr std::size_t direct_size = 1024;

}  // namespace

void csv_text(report *out, const char *sjis) {
    if (sjis == nullptr || sjis[0] == '\0')
        return;
    std::size_t length = std::strlen(sjis);
    // The bytes that need quoting are ASCII, the same in both encodings,
    // and never the second byte of a double-byte character: the text is
    // converted where it goes, and only one that holds them is written
    // again, quoted.
    if (length <= direct_size) {
        char *p = report_room(out, utf8_bound(length));
        std::size_t n = sjis_to_utf8(sjis, length, p);
        if (!needs_quotes(p, n)) {
            out->used += n;
            return;
        }
    }
    report_write(out, "\"", 1);
    convert_in_pieces(sjis, [out](const char *utf8, std::size_t n) { put_csv_quoted(out, utf8, n); });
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
    std::size_t length = std::strlen(sjis);
    // Only a one-byte character needs escaping: the second byte of a
    // double-byte one (0x40 and up, 0x5C among them) is part of its
    // character.
    bool plain = length <= direct_size;
    for (std::size_t i = 0; plain && i < length; ++i) {
        auto c = static_cast<unsigned char>(sjis[i]);
        if (is_lead(c))
            ++i;
        else
            plain = c >= 0x20 && c != '"' && c != '\\';
    }
    if (plain) {
        char *p = report_room(out, utf8_bound(length) + 2);
        *p++ = '"';
        std::size_t n = sjis_to_utf8(sjis, length, p);
        p[n] = '"';
        out->used += n + 2;
        return;
    }
    report_write(out, "\"", 1);
    convert_in_pieces(sjis, [out](const char *utf8, std::size_t n) { put_json_escaped(out, utf8, n); });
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


namespace {

void json_int(report *out, const char *key, std::int64_t n, bool first = false) {
    json_key(out, key, false, first);
    put_decimal(out, n);
}

// A table: where its record 0 lies in the file, the size of a record and
// how many there are (or where each lies).
void json_place(report *out, const table_place &t) {
    report_write(out, "{", 1);
    json_int(out, "offset", rom_base() + t.offset, true);
    json_int(out, "record_size", t.record_size);
    json_int(out, "count", t.count);
    if (t.records_at != nullptr) {
        json_key(out, "offsets", false, false);
        report_write(out, "[", 1);
        for (int k = 0; k < t.count; ++k) {
            if (k > 0)
                report_write(out, ", ", 2);
            put_decimal(out, rom_base() + t.records_at[k]);
        }
        report_write(out, "]", 1);
    }
    report_write(out, "}", 1);
}

// A run of bits: {"byte": .., "shift": .., "bits": ..}, and the table it
// lies in where that is not the record.
void json_run_fields(report *out, const bits &b) {
    json_int(out, "byte", b.byte, true);
    json_int(out, "shift", b.shift);
    json_int(out, "bits", b.width);
    if (b.in != nullptr) {
        json_key(out, "table", false, false);
        json_place(out, *b.in);
    }
}
void json_run(report *out, const bits &b) {
    report_write(out, "{", 1);
    json_run_fields(out, b);
    report_write(out, "}", 1);
}

}  // namespace

void value_range(const column_meta &c, std::int64_t &least, std::int64_t &most) {
    const stored_place &s = *c.stored;
    if (s.code != nullptr) {
        least = s.code->least;
        most = s.code->most;
    } else if (s.is_signed) {
        least = -(std::int64_t{1} << (s.width() - 1));
        most = (std::int64_t{1} << (s.width() - 1)) - 1;
    } else {
        least = 0;
        most = (std::int64_t{1} << s.width()) - 1;
    }
    if (c.has_none && c.none == least)
        ++least;
    if (c.has_none && c.none == most)
        --most;
}

namespace {

void json_stored(report *out, const column_meta &c) {
    const stored_place &s = *c.stored;
    json_key(out, "stored", false, false);
    report_write(out, "{", 1);
    json_run_fields(out, s.low);
    if (s.high.width > 0) {
        json_key(out, "high", false, false);
        json_run(out, s.high);
    }
    if (s.slot_bits != 0)
        json_int(out, "slot_bits", s.slot_bits);
    if (s.is_signed)
        report_text(out, ", \"signed\": true");
    if (s.code != nullptr)
        report_text(out, ", \"coded\": true");
    if (s.via != nullptr) {
        json_key(out, "in", false, false);
        report_write(out, "{", 1);
        json_key(out, "index", false, true);
        if (s.via->fixed != nullptr)
            report_write(out, "null", 4);
        else
            json_run(out, s.via->index);
        json_key(out, "records", false, false);
        json_place(out, *s.via->table);
        report_write(out, "}", 1);
    }
    std::int64_t least = 0;
    std::int64_t most = 0;
    value_range(c, least, most);
    json_int(out, "minimum", least);
    json_int(out, "maximum", most);
    if (c.has_none)
        json_int(out, "none", c.none);
    if (!c.fixed.empty()) {
        json_key(out, "fixed", false, false);
        report_write(out, "[", 1);
        for (std::size_t i = 0; i < c.fixed.size(); ++i) {
            report_write(out, i == 0 ? "{" : ", {", i == 0 ? 1 : 3);
            json_int(out, "record", c.fixed[i].record, true);
            json_int(out, "value", c.fixed[i].value);
            report_write(out, "}", 1);
        }
        report_write(out, "]", 1);
    }
    if (c.condition != nullptr) {
        json_key(out, "where", false, false);
        report_write(out, "{", 1);
        json_run_fields(out, c.condition->low);
        if (c.condition->slot_bits != 0)
            json_int(out, "slot_bits", c.condition->slot_bits);
        json_int(out, c.wanted_not ? "is_not" : "is", c.wanted);
        report_write(out, "}", 1);
    }
    report_write(out, "}", 1);
}

}  // namespace

void json_columns(report *out, const report_meta &meta) {
    const table_place *place = meta.table;
    report_text(out, "{\"columns\": [");
    bool first = true;
    for (const column_meta &c : meta.columns) {
        for (int name = 0; name < (c.kind == column_kind::reference ? 2 : 1); ++name) {
            report_text(out, first ? "\n{" : ",\n{");
            first = false;
            json_key(out, "key", false, true);
            report_write(out, "\"", 1);
            report_text(out, c.key);
            if (name == 1)
                report_write(out, "_name", 5);
            report_write(out, "\"", 1);
            json_key(out, "heading", false, false);
            json_text(out, c.heading);
            json_key(out, "type", false, false);
            report_text(out, c.kind != column_kind::label && name == 0 ? "\"number\"" : "\"text\"");
            if (name == 0 && c.refers != nullptr) {
                json_key(out, "refers", false, false);
                json_text(out, c.refers);
                if (c.refers_in_part)
                    report_text(out, ", \"refers_in_part\": true");
            }
            if (name == 0 && c.stored != nullptr)
                json_stored(out, c);
            report_write(out, "}", 1);
        }
    }
    report_text(out, "],\n\"primary_key\": [");
    bool first_key = true;
    for (const column_meta &c : meta.columns)
        if (c.row_key) {
            if (!first_key)
                report_write(out, ", ", 2);
            first_key = false;
            json_text(out, c.key);
        }
    report_write(out, "]", 1);
    if (place != nullptr) {
        report_text(out, ",\n\"records\": ");
        json_place(out, *place);
    }
    report_write(out, ",", 1);
}


report *scratch_report() {
    auto *r = static_cast<report *>(alloc_table(1, sizeof(report)));
    r->fp = nullptr;
    return r;
}

}  // namespace export_detail

void csv_field(report *out, std::string_view utf8) {
    if (!export_detail::needs_quotes(utf8.data(), utf8.size())) {
        report_write(out, utf8.data(), utf8.size());
        return;
    }
    report_write(out, "\"", 1);
    export_detail::put_csv_quoted(out, utf8.data(), utf8.size());
    report_write(out, "\"", 1);
}

void json_string(report *out, std::string_view utf8) {
    report_write(out, "\"", 1);
    export_detail::put_json_escaped(out, utf8.data(), utf8.size());
    report_write(out, "\"", 1);
}


}  // namespace framework
