// The compile-time UTF-8 to Shift-JIS conversion, checked against the C
// library's own code page 932 converter.
#include "framework/sjis.h"
#include "support.h"

#include <gtest/gtest.h>

using testing_support::sj;

namespace {

// Shifts and masks cover the one- to three-byte forms, so cp must not exceed U+FFFF. U+3042 takes
// the last branch and gives E3 81 82.
std::string utf8_of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// High byte first, as Shift-JIS stores its lead byte: 0x82A0 becomes 82 A0. The result is two
// bytes long even when the high byte is zero.
std::string bytes_of(std::uint16_t code) {
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

}  // namespace

TEST(ShiftJis, EveryListedCharacterHasItsCodePage932Code) {
    for (const sjis::code_entry &e : sjis::kanji_and_symbols)
        EXPECT_EQ(bytes_of(e.code), sj(utf8_of(e.code_point))) << "U+" << std::hex << static_cast<unsigned>(e.code_point);
}

TEST(ShiftJis, KanaCodesFollowFromTheirCodePoints) {
    for (char32_t cp = U'ぁ'; cp <= U'ん'; ++cp)
        EXPECT_EQ(bytes_of(sjis::two_byte_code(cp)), sj(utf8_of(cp))) << "U+" << std::hex << static_cast<unsigned>(cp);
    // Katakana codes are not one unbroken run: trail byte 0x7F is skipped, so U+30DF is 0x837E but
    // U+30E0 is 0x8380.
    for (char32_t cp = U'ァ'; cp <= U'ヶ'; ++cp)
        EXPECT_EQ(bytes_of(sjis::two_byte_code(cp)), sj(utf8_of(cp))) << "U+" << std::hex << static_cast<unsigned>(cp);
}

TEST(ShiftJis, LiteralsKeepAsciiAndConvertTheRest) {
    EXPECT_STREQ(u8"No.  名前 MP吸\n"_sj, "No.  \x96\xBC\x91\x4F MP\x8B\x7A\n");
    // A trail byte may fall in the ASCII range: the second character ends in 0x5C, the backslash.
    EXPECT_STREQ(u8"～―×・"_sj, "\x81\x60\x81\x5C\x81\x7E\x81\x45");
    EXPECT_STREQ(u8""_sj, "");
}
