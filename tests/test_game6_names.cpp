// Game-6 character table, string decoding and the name lookups.
#include "analyzers/game6/game6.h"
#include "charts.h"
#include "framework/behaviour.h"
#include "framework/cli.h"
#include "framework/rom_image.h"
#include "support.h"
#include "tools/romgen/game6.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace testing_support;
namespace g6 = romgen::game6;

// Every cell against the chart, converted to Shift-JIS by the C library.
TEST(Game6Charset, EveryCellMatchesTheChart) {
    std::vector<std::string> cells = chart_cells(game6_chart);
    // This has to be an ASSERT, because the loop below indexes cells up to 255 and must not run on
    // a shorter chart.
    ASSERT_EQ(cells.size(), 256u);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(std::string(game6::charset[code]), cells[code]) << std::hex << code;
}

// These pairs are literal bytes, so they do not depend on how the C library converts the chart.
// That matters for symbols such as 0x8160 and 0x815C, which converters are known to map
// differently.
TEST(Game6Charset, SymbolsHaveTheirListedBytePairs) {
    struct cell {
        int code;
        const char *bytes;
    };
    const cell cells[] = {
        {0x78, "\x81\x5B"}, {0x7B, "\x81\xA5"}, {0x7C, "\x81\xAC"}, {0x7D, "\x81\xA8"}, {0x7E, "\x81\x42"},
        {0x80, "\x81\x75"}, {0x81, "\x81\x63"}, {0x83, "\x81\x4B"}, {0x84, "\x81\x4A"}, {0x88, "\x81\x5C"},
        {0xA9, "\x81\x9A"}, {0xB7, "\x81\x60"}, {0xB0, "\x84\x9F"}, {0xAD, "\x84\xAA"}, {0xAE, "\x84\xAB"},
        {0xAB, "\x84\xAC"}, {0xAF, "\x84\xB5"}, {0xBA, "\x8D\x55"}, {0xBB, "\x95\x43"}, {0xF0, "\x83\x78"},
        {0xDB, "\x82\xD7"}, {0x10, "\x82\xA0"}, {0x3D, "\x82\xF1"}, {0x42, "\x83\x41"}, {0x6F, "\x83\x93"},
        {0xDD, "\x83\x94"}, {0x86, "Ex"},       {0x87, "Lv"},       {0x00, " "},        {0x01, " "},
        {0xB9, " "},        {0x8C, "A"},        {0xA5, "Z"},        {0x02, "0"},        {0x0B, "9"},
        {0x0C, "H"},        {0x0F, "G"},        {0x79, "?"},        {0x7A, "!"},        {0x82, "/"},
        {0x85, ":"},        {0x89, "*"},        {0xB8, "+"},        {0xFE, "+"},        {0xAA, "E"},
    };
    for (const cell &c : cells)
        EXPECT_STREQ(game6::charset[c.code], c.bytes) << std::hex << c.code;
}

TEST(Game6Charset, OnlyTheListedCellsAreOneByteText) {
    // One-byte text means that every byte is below 0x80, not that the cell is one character long:
    // 0x86 and 0x87 hold the two letters "Ex" and "Lv".
    auto ascii = [](int c) {
        return c <= 0x0F || c == 0x79 || c == 0x7A || c == 0x7F || c == 0x82 || (c >= 0x85 && c <= 0x87) ||
               c == 0x89 || (c >= 0x8B && c <= 0xA5) || c == 0xAA || c == 0xB8 || c == 0xB9 || c == 0xFE;
    };
    for (int c = 0; c < 256; ++c) {
        const char *t = game6::charset[c];
        if (ascii(c)) {
            for (const char *p = t; *p; ++p)
                EXPECT_LT(static_cast<unsigned char>(*p), 0x80) << std::hex << c;
        } else {
            EXPECT_EQ(std::strlen(t), 2u) << std::hex << c;
            // Only the lead byte is checked. The second byte of a Shift-JIS pair may itself be
            // below 0x80, as in 0x81 0x4A for cell 0x84.
            EXPECT_GE(static_cast<unsigned char>(t[0]), 0x81) << std::hex << c;
        }
    }
    // Cells that repeat another cell.
    const int same[][2] = {{0x8A, 0xD7}, {0x8B, 0x7F}, {0x92, 0x0F}, {0x93, 0x0C}, {0x98, 0x0D}, {0x9B, 0x0E},
                           {0xB1, 0xAE}, {0xB2, 0xAD}, {0xB3, 0xAD}, {0xB4, 0xB0}, {0xB5, 0xB0}, {0xB6, 0xAD},
                           {0xFC, 0xB7}, {0xFD, 0x22}, {0xAA, 0x90}};
    // Each pair is compared by content. For example, 0xAA and 0x90 both hold "E", the fifth letter
    // of the run that starts with "A" at 0x8C.
    for (const auto &s : same)
        EXPECT_STREQ(game6::charset[s[0]], game6::charset[s[1]]) << std::hex << s[0];
}

TEST(Game6DecodeString, TrimsTrailingBlanksAndCutsOnAWholeCharacter) {
    std::string a127;
    for (int i = 0; i < 127; ++i)
        a127 += "\x82\xA0";  // あ
    struct decode_case {
        const char *what;
        romgen::bytes codes;
        std::string text;
    };
    const decode_case cases[] = {
        {"trailing blanks dropped", {0x29, 0x49, 0x00, 0x01}, "\x82\xCD\x83\x4E"},
        {"inner blank kept", {0x29, 0x00, 0x49}, "\x82\xCD \x83\x4E"},
        {"two-letter cell", {0x86}, "Ex"},
        {"kanji cell", {0xBA}, "\x8D\x55"},
        {"only blanks", {0x00, 0xB9, 0x01}, ""},
        // 128 two-byte characters are 256 bytes: the last one does not fit
        // whole into 255 and goes.
        {"cut before a character that does not fit", romgen::bytes(128, 0x10), a127},
    };
    for (const decode_case &c : cases) {
        SCOPED_TRACE(c.what);
        char out[256];
        // Filling the buffer with 'x' makes a missing terminator show up as extra characters in
        // the comparison below.
        std::memset(out, 'x', sizeof out);
        // Both sides are char pointers, so EXPECT_EQ compares addresses: the function must return
        // the buffer it was given. The text itself is checked on the next line.
        EXPECT_EQ(framework::decode_codes(out, sizeof out, c.codes.data(), c.codes.size(), game6::charset), out);
        EXPECT_EQ(std::string(out), c.text);
    }
    // The text is cut after the blanks are trimmed, so blanks inside the
    // kept part stay.
    romgen::bytes inner(255, 0x02);
    // The decoded text is 254 zeros, a blank and another zero, 256 bytes in all. Trimming finds no
    // blank at the end, and the cut to 255 then drops the last zero and leaves the blank last.
    // Cutting first would expose the blank to the trim and give only 254 zeros.
    inner[254] = 0x00;
    inner.push_back(0x02);
    char out[256];
    framework::decode_codes(out, sizeof out, inner.data(), inner.size(), game6::charset);
    EXPECT_EQ(std::string(out), std::string(254, '0') + " ");
}

using Game6Names = name_lookup_test<game6::title, game6::names, game6::new_names>;

TEST_F(Game6Names, LookupsGoThroughTheRecordsNameFields) {
    romgen::bytes rom = g6::blank_image();
    std::vector<romgen::bytes> strings(2506);
    strings[1] = g6::codes("ヌメヌメ");
    strings[2] = g6::codes("ツエ");
    strings[3] = g6::codes("ハルカ");
    strings[4] = g6::codes("ヒバナ");
    strings[909] = g6::codes("ラベル");
    strings[2505] = g6::codes("サイゴ");  // the last one read
    g6::put_system_strings(rom, strings);
    g6::name_monster(rom, 255, 1);
    g6::name_item(rom, 255, 2);
    g6::name_character(rom, 81, 3);
    g6::name_spell(rom, 409, 4);
    g6::name_monster(rom, 7, 2506);  // beyond the string list
    open(rom);

    EXPECT_EQ(std::string(game6::monster_name(names(), 255)), sj("ヌメヌメ"));
    EXPECT_EQ(std::string(game6::item_name(names(), 255)), sj("ツエ"));
    EXPECT_EQ(std::string(game6::character_name(names(), 81)), sj("ハルカ"));
    EXPECT_EQ(std::string(game6::spell_name(names(), 409)), sj("ヒバナ"));
    EXPECT_EQ(std::string(game6::levelup_label(names(), 16)), sj("ラベル"));
    EXPECT_EQ(std::string(game6::levelup_label(names(), 17)), sj("ラベル"));
    EXPECT_EQ(std::string(game6::system_string(names(), 2505)), sj("サイゴ"));
    EXPECT_STREQ(game6::monster_name(names(), 7), "");
    EXPECT_STREQ(game6::monster_name(names(), 0), "");
    for (const char *empty : {game6::monster_name(names(), 256), game6::monster_name(names(), -1), game6::item_name(names(), 256),
                              game6::character_name(names(), 82), game6::spell_name(names(), 410), game6::levelup_label(names(), 27),
                              game6::levelup_label(names(), -1), game6::system_string(names(), 2506), game6::system_string(names(), -1)})
        EXPECT_STREQ(empty, "");
    EXPECT_STREQ(framework::flag_mark(2), "\x81\x9B");
    EXPECT_STREQ(framework::flag_mark(0), "\x81\x7E");
}

TEST_F(Game6Names, OverlongStringsKeepTheNumberingOfLaterOnes) {
    romgen::bytes rom = g6::blank_image();
    romgen::bytes exact(256, 0x8C);           // 256 x 'A'
    romgen::bytes overlong(300, 0x8D);        // 300 x 'B'
    g6::put_system_strings(rom, {exact, overlong, g6::codes("ツギ"), {}, g6::codes("サイゴ")});
    open(rom);
    EXPECT_EQ(std::string(game6::system_string(names(), 0)), std::string(255, 'A'));
    EXPECT_EQ(std::string(game6::system_string(names(), 1)), std::string(255, 'B'));
    EXPECT_EQ(std::string(game6::system_string(names(), 2)), sj("ツギ"));
    EXPECT_STREQ(game6::system_string(names(), 3), "");
    EXPECT_EQ(std::string(game6::system_string(names(), 4)), sj("サイゴ"));
    EXPECT_STREQ(game6::system_string(names(), 2505), "");
}

TEST_F(Game6Names, LookupOutOfRangeReadsNothing) {
    // An image far too short for the string list: an out-of-range lookup
    // must not try to load it.
    open(romgen::bytes(64, 0));
    // The range check has to come before the string list is loaded. Loading from this 64-byte
    // image would hit the end of the file and end the whole test process, not just fail one
    // expectation.
    EXPECT_STREQ(game6::monster_name(names(), 256), "");
    EXPECT_STREQ(game6::system_string(names(), 5000), "");
}

TEST(Game6NamesDeathTest, StringListRunningOffTheImageIsFatal) {
    scratch dir;
    romgen::bytes rom = g6::blank_image();
    // Resizing after the blank image is built cuts off the rest of the list. The read therefore
    // starts inside the file and fails partway, instead of failing on the seek or the first byte.
    rom.resize(g6::string_list_offset + 100);  // the list starts but never ends
    write_image(dir / "rom.smc", rom);
    framework::set_progname("prog");
    // The statement runs in a child process, so the exit does not stop the other tests, and the
    // image is opened only there. Opening succeeds; the failure comes from the first lookup, which
    // loads the list. The pattern is anchored at both ends, so nothing else may appear on stderr.
    EXPECT_EXIT(
        {
            framework::rom_open((dir / "rom.smc").c_str(), game6::title);
            game6::system_string(*game6::new_names(), 0);
        },
        ::testing::ExitedWithCode(1), "^prog: Fatal error in fread\\(\\): Unexpected end of file\n$");
}
