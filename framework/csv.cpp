#include "csv.h"

#include "cp932.h"

#include <algorithm>

namespace framework {

namespace {

// The length of the line break at text[i], 0 where there is none.
std::size_t line_break_at(std::string_view text, std::size_t i) {
    if (text[i] == '\n')
        return 1;
    if (text[i] == '\r')
        return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return 0;
}

// The line that text[offset] lies on. In Shift-JIS too, CR and LF are
// never part of another character.
std::size_t line_of(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset;) {
        std::size_t b = line_break_at(text, i);
        if (b > 0) {
            ++line;
            i += b;
        } else {
            ++i;
        }
    }
    return line;
}

bool fail(csv_error &error, std::size_t line, std::string message) {
    error.line = line;
    error.message = std::move(message);
    return false;
}

// A byte as the messages name it: 0x and two upper-case hexadecimal digits.
std::string byte_name(char c) {
    const auto b = static_cast<unsigned char>(c);
    return {'0', 'x', "0123456789ABCDEF"[b >> 4], "0123456789ABCDEF"[b & 0xF]};
}

bool is_break(char c) { return c == '\r' || c == '\n'; }

// Splits UTF-8 text into records.
bool parse(std::string_view text, std::vector<csv_record> &records, csv_error &error) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t line = 1;
    while (i < n) {
        csv_record record{line, {}};
        bool any = false;
        for (;;) {
            std::string field;
            if (i < n && text[i] == '"') {
                const std::size_t opened = line;
                ++i;
                for (;;) {
                    if (i >= n)
                        return fail(error, opened, "the quoted field that begins on this line is not closed");
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (std::size_t b = line_break_at(text, i); b > 0) {
                        field.append(text.substr(i, b));
                        i += b;
                        ++line;
                        continue;
                    }
                    std::size_t j = i;
                    while (j < n && text[j] != '"' && !is_break(text[j]))
                        ++j;
                    field.append(text.substr(i, j - i));
                    i = j;
                }
                if (i < n && text[i] != ',' && !is_break(text[i]))
                    return fail(error, line, "text follows the closing quote of a field");
            } else {
                std::size_t j = i;
                while (j < n && text[j] != ',' && !is_break(text[j]))
                    ++j;
                field.assign(text.substr(i, j - i));
                i = j;
            }
            any = any || !field.empty();
            record.fields.push_back(std::move(field));
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < n) {
                i += line_break_at(text, i);
                ++line;
            }
            break;
        }
        if (any)
            records.push_back(std::move(record));
    }
    // Trailing columns empty in every record.
    std::size_t width = 0;
    for (const csv_record &r : records) {
        std::size_t used = r.fields.size();
        while (used > 0 && r.fields[used - 1].empty())
            --used;
        width = std::max(width, used);
    }
    for (csv_record &r : records)
        if (r.fields.size() > width)
            r.fields.resize(width);
    return true;
}

}  // namespace

bool read_csv(std::string_view bytes, csv_table &table, csv_error &error) {
    table = {};
    auto begins = [&bytes](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (begins("\xFF\xFE") || begins("\xFE\xFF"))
        return fail(error, 1, "the file is UTF-16 text: save it as CSV in UTF-8 or Shift-JIS");
    csv_table read;
    std::string decoded;
    std::string_view text = bytes;
    if (begins("\xEF\xBB\xBF")) {
        read.byte_order_mark = true;
        text = bytes.substr(3);
        std::size_t valid = valid_utf8_length(text);
        if (valid < text.size())
            return fail(error, line_of(text, valid),
                        "the text is not UTF-8, though it begins with UTF-8's byte-order mark (byte " +
                            byte_name(text[valid]) + ")");
    } else if (std::size_t valid = valid_utf8_length(bytes); valid < bytes.size()) {
        std::size_t bad = 0;
        if (!sjis_to_utf8_strict(bytes, decoded, bad)) {
            std::size_t at = std::max(valid, bad);
            return fail(error, line_of(bytes, at),
                        "the byte " + byte_name(bytes[at]) + " is neither UTF-8 nor Shift-JIS text");
        }
        read.encoding = text_encoding::shift_jis;
        text = decoded;
    }
    if (!parse(text, read.records, error))
        return false;
    table = std::move(read);
    return true;
}

}  // namespace framework
