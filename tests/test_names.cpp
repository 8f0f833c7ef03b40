// Names are stored trimmed of trailing blanks and cut on a whole Shift-JIS
// character, so that a report never holds half of one.
#include "framework/names.h"
#include "framework/voicing.h"
#include "support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace testing_support;

namespace {

std::string stored(const std::string &text, std::size_t capacity = framework::name_size) {
    std::string out(capacity + 1, 'X');
    framework::store_name(out.data(), capacity, text.data(), text.size());
    return std::string(out.c_str());
}

}  // namespace

TEST(StoreName, CutsBeforeTheFirstCharacterThatDoesNotFit) {
    std::string kana128;
    for (int i = 0; i < 128; ++i)
        kana128 += "\x83\x41";  // ア
    struct cut_case {
        std::string text;
        std::size_t kept;
    };
    const cut_case cases[] = {
        // Byte 255 would be the first half of the 128th kana: 254 are kept.
        {kana128, 254},
        // One ASCII byte first: 127 kana then end exactly at byte 255.
        {"a" + kana128, 255},
        {std::string(300, 'a'), 255},
        {std::string(255, 'a'), 255},
        {std::string(254, 'a') + "\x83\x41", 254},
        // Half-width katakana (0xA1-0xDF) are single bytes.
        {std::string(300, '\xB1'), 255},
    };
    for (const cut_case &c : cases) {
        std::string got = stored(c.text);
        EXPECT_EQ(got.size(), c.kept);
        EXPECT_EQ(got, c.text.substr(0, c.kept));
    }
}

TEST(StoreName, TrailingBlanksGoBeforeTheCut) {
    EXPECT_EQ(stored("abc   "), "abc");
    EXPECT_EQ(stored(" a b "), " a b");
    EXPECT_EQ(stored("    "), "");
    // A full-width blank (81 40) is a character, not an ASCII blank.
    EXPECT_EQ(stored(sj("ア　")), sj("ア　"));
    // 250 bytes and 100 blanks: short enough once the blanks are gone.
    EXPECT_EQ(stored(std::string(250, 'n') + std::string(100, ' ')), std::string(250, 'n'));
    EXPECT_EQ(stored("abcdef", 4), "abc");
    EXPECT_EQ(stored(sj("アイ"), 4), sj("ア"));
    EXPECT_EQ(stored("", 1), "");
}

TEST(DecodeCodes, JoinsTheTableTextsAndStoresTheName) {
    const char *table[256];
    for (const char *&t : table)
        t = "?";
    table[1] = " ";
    table[2] = "\x83\x41";  // ア
    table[3] = "Lv";
    const unsigned char codes[] = {3, 2, 1, 2, 1, 1};
    char out[framework::name_size];
    framework::decode_codes(out, sizeof out, codes, sizeof codes, table);
    EXPECT_STREQ(out, "Lv\x83\x41 \x83\x41");
    // 200 codes of a two-byte character: cut to 127 characters.
    std::vector<unsigned char> many(200, 2);
    framework::decode_codes(out, sizeof out, many.data(), many.size(), table);
    EXPECT_EQ(std::string(out).size(), 254u);
    // Nothing to decode leaves the buffer as it was.
    std::strcpy(out, "kept");
    framework::decode_codes(out, sizeof out, codes, 0, table);
    framework::decode_codes(out, 0, codes, 1, table);
    framework::decode_codes(out, sizeof out, nullptr, 1, table);
    EXPECT_STREQ(out, "kept");
    EXPECT_EQ(framework::decode_codes(nullptr, 4, codes, 1, table), nullptr);
}

// No name comes near the size of the work space; a text larger than it is
// a fault, and the program ends rather than write past it.
TEST(DecodeCodesDeathTest, ATextLargerThanTheWorkSpaceEndsTheProgram) {
    const char *table[256];
    for (const char *&t : table)
        t = "\x83\x41";
    std::vector<unsigned char> codes(sizeof(framework::text_space) / 2, 1);
    char out[framework::name_size];
    framework::decode_codes(out, sizeof out, codes.data(), codes.size(), table);
    std::string kana127;
    for (int i = 0; i < 127; ++i)
        kana127 += "\x83\x41";
    EXPECT_EQ(std::string(out), kana127);  // the largest text that fits still decodes
    codes.push_back(1);
    EXPECT_DEATH(framework::decode_codes(out, sizeof out, codes.data(), codes.size(), table), "");
}

// The text of every code is kept whole, however long: the work space is
// sized from the texts themselves, and a text larger than it ends the
// program rather than being cut without a word.
TEST(DecodeVoicedCodesDeathTest, LongTextsAreKeptWholeAndATextLargerThanTheWorkSpaceEndsTheProgram) {
    const char *table[256];
    for (const char *&t : table)
        t = "abcd";
    const char *none[256];
    for (const char *&t : none)
        t = "";
    const char *voiced[256];
    for (const char *&t : voiced)
        t = "";
    voiced[2] = "VVV";
    const framework::voicing_rule rule{0xF0, 0xF1, true, &voiced, &none};
    const unsigned char codes[] = {1, 0xF0, 2, 3};
    char out[framework::name_size];
    EXPECT_STREQ(framework::decode_voiced_codes(out, sizeof out, codes, sizeof codes, table, rule), "abcdVVVabcd");
    std::vector<unsigned char> many(sizeof(framework::text_space) / 4, 1);
    framework::decode_voiced_codes(out, sizeof out, many.data(), many.size(), table, rule);
    std::string kept;  // the largest text that fits, cut to 255 bytes
    for (int i = 0; i < 64; ++i)
        kept += "abcd";
    kept.pop_back();
    EXPECT_EQ(std::string(out), kept);
    many.push_back(1);
    EXPECT_DEATH(framework::decode_voiced_codes(out, sizeof out, many.data(), many.size(), table, rule), "");
}

// Nothing to decode, or nowhere to put it, leaves the buffer as it was.
TEST(DecodeVoicedCodes, WithoutCodesOrRoomNothingIsStored) {
    const char *table[256];
    for (const char *&t : table)
        t = "a";
    const char *none[256];
    for (const char *&t : none)
        t = "";
    const framework::voicing_rule rule{0xF0, 0xF1, false, &none, &none};
    const unsigned char code = 1;
    char keep[4] = "abc";
    EXPECT_EQ(framework::decode_voiced_codes(nullptr, 4, &code, 1, table, rule), nullptr);
    EXPECT_STREQ(framework::decode_voiced_codes(keep, 4, &code, 0, table, rule), "abc");
    EXPECT_STREQ(framework::decode_voiced_codes(keep, 0, &code, 1, table, rule), "abc");
    EXPECT_STREQ(framework::decode_voiced_codes(keep, 4, nullptr, 1, table, rule), "abc");
}
