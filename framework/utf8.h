// Shift-JIS (code page 932) text as UTF-8, for the CSV and JSON views of
// the reports.
//
// Every text the programs write is made of the characters that their
// tables and literals hold: ASCII, the kana, and the symbols and kanji of
// sjis_table.inc; the table here is that one read the other way round,
// each code read as code page 932 reads it (as iconv's CP932 and Python's
// cp932 do). Half-width
// katakana (single bytes 0xA1-0xDF) are U+FF61-U+FF9F, as code page 932
// has them. A byte sequence that is none of these is U+FFFD.
#pragma once

#include <cstddef>

namespace framework {

// A byte that begins a two-byte code of Shift-JIS (code page 932): 0x81-0x9F
// and 0xE0-0xFC; the byte after it is part of the same character.
constexpr bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The most UTF-8 bytes that length bytes of Shift-JIS can take.
constexpr std::size_t utf8_bound(std::size_t length) { return 3 * length; }

// Writes the UTF-8 form of sjis (length bytes) to out, which has room for
// utf8_bound(length) bytes; returns the bytes written.
std::size_t sjis_to_utf8(const char *sjis, std::size_t length, char *out);

}  // namespace framework
