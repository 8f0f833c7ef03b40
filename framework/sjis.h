// Shift-JIS text literals written in readable source.
//
// Every text the programs write is Shift-JIS (code page 932). The sources keep
// those texts as UTF-8 literals so that the characters stay visible, and the
// suffix _sj turns such a literal into its Shift-JIS bytes while compiling:
//
//     const char *heading = u8"名前"_sj;     // the four bytes 96 BC 91 4F
//
// The result is a zero-terminated array with static storage. The u8 prefix
// fixes the source bytes to UTF-8 whatever the compiler's execution character
// set is, so the output bytes are the same with every compiler. A character
// that has no entry below stops the build instead of producing wrong bytes.
#pragma once

#include "literal.h"

#include <cstddef>
#include <cstdint>

namespace sjis {

struct code_entry {
    char32_t code_point;
    std::uint16_t code;
};

inline constexpr code_entry kanji_and_symbols[] = {
#include "sjis_table.inc"
};

inline constexpr std::size_t kanji_and_symbol_count =
    sizeof(kanji_and_symbols) / sizeof(kanji_and_symbols[0]);

// The lookup below is a binary search: the table must be in strictly rising
// code point order, each character once.
consteval bool sorted_by_code_point() {
    for (std::size_t i = 1; i < kanji_and_symbol_count; ++i)
        if (!(kanji_and_symbols[i - 1].code_point < kanji_and_symbols[i].code_point))
            return false;
    return true;
}
static_assert(sorted_by_code_point(), "sjis_table.inc must list each character once, in code point order");

// The two-byte code of a non-ASCII code point; 0 when it has none here.
// Hiragana ぁ..ん run contiguously from 82 9F. Katakana ァ..ヶ start at 83 40
// and skip the trail byte 7F, so ム and the rest sit one code higher.
constexpr std::uint16_t two_byte_code(char32_t cp) {
    if (cp >= U'ぁ' && cp <= U'ん')
        return static_cast<std::uint16_t>(0x829F + (cp - U'ぁ'));
    if (cp >= U'ァ' && cp <= U'ミ')
        return static_cast<std::uint16_t>(0x8340 + (cp - U'ァ'));
    if (cp >= U'ム' && cp <= U'ヶ')
        return static_cast<std::uint16_t>(0x8380 + (cp - U'ム'));
    std::size_t lo = 0;
    std::size_t hi = kanji_and_symbol_count;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (kanji_and_symbols[mid].code_point < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < kanji_and_symbol_count && kanji_and_symbols[lo].code_point == cp)
        return kanji_and_symbols[lo].code;
    return 0;
}

// Shift-JIS never takes more bytes than UTF-8 for these characters (one for
// ASCII, two for a character that UTF-8 stores in two or three), so N bytes
// always suffice.
template <std::size_t N>
struct converted {
    char bytes[N];
    std::size_t size;
};

// Fails constant evaluation (and so the build) on malformed UTF-8 or on a
// character without a code.
[[noreturn]] void no_shift_jis_code_for_this_character();

template <std::size_t N>
consteval converted<N> convert(const char8_t (&s)[N]) {
    converted<N> out{};
    std::size_t o = 0;
    std::size_t i = 0;
    while (i + 1 < N) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        std::size_t len = 0;
        if (b < 0x80) {
            out.bytes[o++] = static_cast<char>(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else {
            no_shift_jis_code_for_this_character();
        }
        if (i + len >= N)
            no_shift_jis_code_for_this_character();
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                no_shift_jis_code_for_this_character();
            cp = (cp << 6) | (c & 0x3F);
        }
        std::uint16_t code = two_byte_code(cp);
        if (code == 0)
            no_shift_jis_code_for_this_character();
        out.bytes[o++] = static_cast<char>(code >> 8);
        out.bytes[o++] = static_cast<char>(code & 0xFF);
        i += len;
    }
    out.bytes[o] = '\0';
    out.size = o;
    return out;
}

template <framework::literal S>
inline constexpr converted<sizeof(S.text)> literal_bytes = convert(S.text);

}  // namespace sjis

// u8"…"_sj: the Shift-JIS bytes of the literal, zero-terminated.
template <framework::literal S>
constexpr const char *operator""_sj() {
    return sjis::literal_bytes<S>.bytes;
}
