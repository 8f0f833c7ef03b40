#include "utf8.h"

#include "sjis.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace framework {

namespace {

// The two-byte codes of sjis_table.inc in code order, for the binary
// search below.
consteval std::array<sjis::code_entry, sjis::kanji_and_symbol_count> by_code() {
    std::array<sjis::code_entry, sjis::kanji_and_symbol_count> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = sjis::kanji_and_symbols[i];
    for (std::size_t i = 1; i < t.size(); ++i)
        for (std::size_t j = i; j > 0 && t[j - 1].code > t[j].code; --j) {
            sjis::code_entry e = t[j];
            t[j] = t[j - 1];
            t[j - 1] = e;
        }
    return t;
}

constexpr std::array<sjis::code_entry, sjis::kanji_and_symbol_count> codes = by_code();

constexpr char32_t replacement = 0xFFFD;

// Codes that code page 932 reads as other characters than the ones the
// sources may write for them (U+2212 MINUS SIGN is 0x817C, which code page
// 932 reads as U+FF0D): its reading wins, so that a text converts as any
// reader of code page 932 converts it.
constexpr sjis::code_entry code_page_readings[] = {
    {U'＼', 0x815F}, {U'～', 0x8160}, {U'∥', 0x8161}, {U'－', 0x817C},
    {U'￠', 0x8191}, {U'￡', 0x8192}, {U'￢', 0x81CA},
};

// The code point of a two-byte code: the kana runs that sjis.h lays out,
// or the table.
constexpr char32_t table_code_point(std::uint16_t code) {
    for (const sjis::code_entry &e : code_page_readings)
        if (e.code == code)
            return e.code_point;
    if (code >= 0x829F && code <= 0x82F1)
        return U'ぁ' + (code - 0x829F);
    if (code >= 0x8340 && code <= 0x837E)
        return U'ァ' + (code - 0x8340);
    if (code >= 0x8380 && code <= 0x8396)
        return U'ム' + (code - 0x8380);
    auto e = std::lower_bound(
        codes.begin(), codes.end(), code, [](const sjis::code_entry &x, std::uint16_t c) { return x.code < c; });
    return e != codes.end() && e->code == code ? e->code_point : replacement;
}

// Every code point here is below U+10000: at most three bytes.
constexpr char *put_code_point(char *p, char32_t cp) {
    if (cp < 0x80) {
        *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return p;
}

// The UTF-8 bytes of a character, and how many of them there are.
struct utf8_char {
    char bytes[3];
    unsigned char length;
};

constexpr utf8_char utf8_of(char32_t cp) {
    utf8_char c{};
    c.length = static_cast<unsigned char>(put_code_point(c.bytes, cp) - c.bytes);
    return c;
}

// The lead bytes 0x81-0x84 (symbols and kana, most of every name) looked
// up at once: the UTF-8 of each of their codes, made while compiling.
constexpr unsigned first_direct_lead = 0x81;
constexpr unsigned direct_leads = 4;

consteval std::array<utf8_char, direct_leads * 256> direct_table() {
    std::array<utf8_char, direct_leads * 256> t{};
    for (unsigned i = 0; i < t.size(); ++i)
        t[i] = utf8_of(table_code_point(static_cast<std::uint16_t>((first_direct_lead << 8) + i)));
    return t;
}

constexpr std::array<utf8_char, direct_leads * 256> direct = direct_table();

// The single bytes: ASCII, the half-width katakana, and U+FFFD for the
// others (a lead byte with nothing after it, or a byte no code begins with).
consteval std::array<utf8_char, 256> single_table() {
    std::array<utf8_char, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = utf8_of(b < 0x80 ? b : b >= 0xA1 && b <= 0xDF ? 0xFF61 + (b - 0xA1) : replacement);
    return t;
}

constexpr std::array<utf8_char, 256> single = single_table();

}  // namespace

std::size_t sjis_to_utf8(const char *sjis, std::size_t length, char *out) {
    char *p = out;
    for (std::size_t i = 0; i < length;) {
        auto b = static_cast<unsigned char>(sjis[i]);
        if (b < 0x80) {
            *p++ = static_cast<char>(b);
            ++i;
            continue;
        }
        const utf8_char *c = &single[b];
        utf8_char other{};
        if (is_lead(b) && i + 1 < length) {
            auto code = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(sjis[i + 1]));
            unsigned index = static_cast<unsigned>(code) - (first_direct_lead << 8);
            if (index < direct.size()) {
                c = &direct[index];
            } else {
                other = utf8_of(table_code_point(code));
                c = &other;
            }
            ++i;
        }
        ++i;
        p[0] = c->bytes[0];
        p[1] = c->bytes[1];
        p[2] = c->bytes[2];
        p += c->length;
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace framework
