// Code page 932, the Shift-JIS of Windows and of Japanese spreadsheet
// programs, and UTF-8, both ways, for every character of the code page:
// ASCII, the half-width katakana (single bytes 0xA1-0xDF, U+FF61-U+FF9F)
// and every two-byte code of the code page but its user-defined area (lead
// bytes 0xF0-0xF9, private-use characters that no text of these games or
// of a spreadsheet holds). The two-byte codes are cp932_decode.inc and
// cp932_encode.inc, generated from Python's cp932 codec by
// tools/cp932/cp932_tables.py; they read every code as Windows and iconv's
// CP932 do.
//
// sjis_to_utf8 (utf8.h) stays the reading of the programs' own output (the
// characters of sjis_table.inc, U+FFFD for anything else); the functions
// here read and write any text of the code page, and say where a text is
// not one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace framework {

// Where utf8_to_sjis stopped: the byte offset of the character in its
// input, and the character, which has no code in code page 932
// (malformed_utf8 where the input is not UTF-8 there: a stray or missing
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF).
struct sjis_stop {
    std::size_t offset;
    char32_t code_point;
};
inline constexpr char32_t malformed_utf8 = 0xFFFFFFFF;

// UTF-8 text as code page 932: out is replaced by the converted text and
// true returned; at the first character without a code, false with stop
// saying which (out then holds the text before it). Besides each code's own
// reading, the characters that other mappings of Shift-JIS give a code are
// written as that code, as iconv writes them: U+301C WAVE DASH and U+FF5E
// as 0x8160, U+2016 and U+2225 as 0x8161, U+2212 MINUS SIGN and U+FF0D as
// 0x817C, U+2014 EM DASH and U+2015 as 0x815C, U+00A2/U+FFE0 as 0x8191,
// U+00A3/U+FFE1 as 0x8192, U+00AC/U+FFE2 as 0x81CA, and the JIS-Roman
// readings of two ASCII bytes, U+00A5 YEN SIGN as 0x5C and U+203E OVERLINE
// as 0x7E. A character with two codes in the code page (the NEC and IBM
// extensions repeat some) is written as Windows and iconv write it: the
// JIS X 0208 or NEC row 13 code, else the IBM extension's (0xFA-0xFC).
bool utf8_to_sjis(std::string_view utf8, std::string &out, sjis_stop &stop);

// Code page 932 text as UTF-8: out is replaced by the converted text and
// true returned; false at the first byte that begins no character of the
// code page (a lead byte without a trail byte, a two-byte code the code
// page does not assign, 0x80, 0xA0, 0xFD-0xFF), with bad_offset its offset
// (out then holds the text before it). Each code is read as code page 932
// reads it (0x8160 is U+FF5E, 0x815C U+2015, 0x5C the backslash).
bool sjis_to_utf8_strict(std::string_view sjis, std::string &out, std::size_t &bad_offset);

// The length of the longest beginning of text that is well-formed UTF-8
// (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF);
// text.size() when all of it is.
std::size_t valid_utf8_length(std::string_view text);

}  // namespace framework
