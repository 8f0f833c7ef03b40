// Game-3 character table, string decoding and the name lookups.
#include "analyzers/game3/game3.h"
#include "charts.h"
#include "framework/behaviour.h"
#include "framework/cli.h"
#include "framework/rom_image.h"
#include "support.h"
#include "tools/romgen/game3.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace testing_support;
namespace g3 = romgen::game3;

// The symbols, with the byte pairs they must have.
TEST(Game3Charset, SymbolsHaveTheirListedBytePairs) {
    struct cell {
        int code;
        const char *bytes;
    };
    // The expected texts are raw Shift-JIS bytes, so they do not depend on how this source is
    // encoded; the pair for 0x08 even ends in 0x5C, the ASCII backslash. Digits and letters are
    // checked at the ends of their runs (0x87 to 0x90 is 0 to 9, 0x91 to 0xAA is A to Z), and the
    // chart test covers the codes between.
    const cell cells[] = {
        {0x03, "\x81\x4B"}, {0x04, "\x81\x4A"}, {0x08, "\x81\x5C"}, {0x7C, "\x81\x9A"}, {0x7D, "\x81\x5B"},
        {0x80, "\x81\xA5"}, {0x81, "\x81\xAC"}, {0x82, "\x81\xA8"}, {0x83, "\x81\x42"}, {0x85, "\x81\x75"},
        {0x86, "\x81\x63"}, {0xAB, "\x84\xAC"}, {0xAC, "\x81\xAC"}, {0xAD, "\x84\xAA"}, {0xAE, "\x84\xAB"},
        {0xAF, "\x84\xB5"}, {0xB0, "\x84\x9F"}, {0xB1, "\x84\xAB"}, {0xB2, "\x84\xAA"}, {0xB3, "\x84\xAA"},
        {0xB4, "\x84\x9F"}, {0xB5, "\x84\x9F"}, {0xB6, "\x84\xAA"}, {0xB7, "\x81\x60"}, {0xB9, "\x84\xAA"},
        {0xBA, "\x8D\x55"}, {0xBB, "\x95\x43"}, {0xFC, "\x81\x60"},
        {0x00, " "},        {0x01, " "},        {0x7B, " "},        {0x06, "Ex"},       {0x07, "Lv"},
        {0x02, "/"},        {0x05, ":"},        {0x09, "*"},        {0x0B, "."},        {0x84, "."},
        {0x7E, "?"},        {0x7F, "!"},        {0xB8, "+"},        {0xFD, "+"},        {0x7A, "E"},
        {0x87, "0"},        {0x90, "9"},        {0x91, "A"},        {0xAA, "Z"},        {0xFF, "J"},
    };
    for (const cell &c : cells)
        EXPECT_STREQ(game3::charset[c.code], c.bytes) << std::hex << c.code;
    // These thirteen codes share one byte pair with 0x81 and 0xAC, so a code cannot be recovered
    // from its text.
    for (int c = 0xBC; c <= 0xC8; ++c)
        EXPECT_STREQ(game3::charset[c], "\x81\xAC") << std::hex << c;
}

// Every cell against the chart, converted to Shift-JIS by the C library.
TEST(Game3Charset, EveryCellMatchesTheChart) {
    std::vector<std::string> cells = chart_cells(game3_chart);
    // This must stop the test on a mismatch, because the loop indexes cells up to 255.
    ASSERT_EQ(cells.size(), 256u);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(std::string(game3::charset[code]), cells[code]) << std::hex << code;
}

TEST(Game3DecodeString, TrimsTrailingBlanksAndCutsOnAWholeCharacter) {
    // 127 two-byte characters take 254 bytes. One more would need 256, but a 256-byte buffer holds
    // 255 and the terminator.
    std::string a127;
    for (int i = 0; i < 127; ++i)
        a127 += "\x82\xA0";  // あ
    struct decode_case {
        const char *what;
        romgen::bytes codes;
        std::string text;
    };
    const decode_case cases[] = {
        {"trailing blanks of all three codes dropped", {0x25, 0x4A, 0x00, 0x01, 0x7B}, sj("はク")},
        {"inner blank kept", {0x25, 0x7B, 0x4A}, sj("は ク")},
        {"two-letter cells", {0x06, 0x07}, "ExLv"},
        {"voiced kana have cells of their own", {0xC9, 0xF0}, sj("がベ")},
        {"voicing marks are characters", {0x11, 0x04, 0x03}, sj("か゛゜")},
        {"only blanks", {0x00, 0x7B, 0x01}, ""},
        // 128 two-byte characters are 256 bytes: the last one does not fit
        // whole into 255 and goes.
        {"cut before a character that does not fit", romgen::bytes(128, 0x0C), a127},
        {"cut after 255 one-byte characters", romgen::bytes(300, 0x91), std::string(255, 'A')},
    };
    for (const decode_case &c : cases) {
        SCOPED_TRACE(c.what);
        char out[256];
        // Filling the buffer with a visible character makes a missing terminator show up as extra
        // text in the comparison below.
        std::memset(out, 'x', sizeof out);
        // Both sides are char pointers, so this compares addresses: the function must return the
        // buffer it was given. The text itself is compared on the next line.
        EXPECT_EQ(framework::decode_codes(out, sizeof out, c.codes.data(), c.codes.size(), game3::charset), out);
        EXPECT_EQ(std::string(out), c.text);
    }
}

using Game3Names = name_lookup_test<game3::title, game3::names, game3::new_names>;

TEST_F(Game3Names, LookupsGoThroughTheRecordsNameIndices) {
    romgen::bytes rom = g3::blank_image();
    std::vector<romgen::bytes> strings(958);
    strings[1] = g3::codes("ヌメリコ");
    strings[2] = g3::codes("クサノハ");
    strings[3] = g3::codes("ヌクミ");
    strings[957] = g3::codes("サイゴ");
    g3::put_system_strings(rom, strings);
    g3::name_monster(rom, 159, 1);
    g3::name_item(rom, 228, 2);
    g3::name_spell(rom, 273, 3);
    g3::name_spell(rom, 0, 957);
    g3::name_monster(rom, 7, 958);     // beyond the string list
    g3::name_item(rom, 8, 0xFFFF);
    open(rom);

    EXPECT_EQ(std::string(game3::monster_name(names(), 159)), sj("ヌメリコ"));
    EXPECT_EQ(std::string(game3::item_name(names(), 228)), sj("クサノハ"));
    EXPECT_EQ(std::string(game3::spell_name(names(), 273)), sj("ヌクミ"));
    EXPECT_EQ(std::string(game3::spell_name(names(), 0)), sj("サイゴ"));
    EXPECT_EQ(std::string(framework::list_string(names().list, 957)), sj("サイゴ"));
    EXPECT_STREQ(game3::monster_name(names(), 7), "");
    EXPECT_STREQ(game3::item_name(names(), 8), "");
    EXPECT_STREQ(game3::monster_name(names(), 0), "");
    for (const char *empty : {game3::monster_name(names(), 160), game3::monster_name(names(), -1), game3::item_name(names(), 229),
                              game3::item_name(names(), -1), game3::spell_name(names(), 274), game3::spell_name(names(), -1),
                              framework::list_string(names().list, 958), framework::list_string(names().list, -1)})
        EXPECT_STREQ(empty, "");
    EXPECT_STREQ(framework::flag_mark(1), "\x81\x9B");
    EXPECT_STREQ(framework::flag_mark(-5), "\x81\x9B");
    EXPECT_STREQ(framework::flag_mark(0), "\x81\x7E");
}

// A run of more than 256 codes keeps 256 (cut to 255 bytes of text) and is
// skipped to its terminator; two terminators in a row are an empty string
// with a number of its own.
TEST_F(Game3Names, OverlongAndEmptyStringsKeepTheNumberingOfLaterOnes) {
    romgen::bytes rom = g3::blank_image();
    romgen::bytes exact(256, 0x91);     // 256 x 'A'
    romgen::bytes overlong(300, 0x92);  // 300 x 'B'
    romgen::bytes kana(300, 0x0C);      // 300 x あ: 256 codes, 127 whole characters
    g3::put_system_strings(rom, {exact, overlong, g3::codes("ツギ"), {}, kana, g3::codes("サイゴ")});
    open(rom);
    std::string a127;
    for (int i = 0; i < 127; ++i)
        a127 += "\x82\xA0";
    EXPECT_EQ(std::string(framework::list_string(names().list, 0)), std::string(255, 'A'));
    EXPECT_EQ(std::string(framework::list_string(names().list, 1)), std::string(255, 'B'));
    EXPECT_EQ(std::string(framework::list_string(names().list, 2)), sj("ツギ"));
    EXPECT_STREQ(framework::list_string(names().list, 3), "");
    EXPECT_EQ(std::string(framework::list_string(names().list, 4)), a127);
    EXPECT_EQ(std::string(framework::list_string(names().list, 5)), sj("サイゴ"));
    EXPECT_STREQ(framework::list_string(names().list, 957), "");
}

TEST_F(Game3Names, LookupOutOfRangeReadsNothing) {
    // An image far too short for the string list: an out-of-range lookup
    // must not try to load it.
    open(romgen::bytes(64, 0));
    // An attempt to load the list would end the whole test program with a fatal read error, as the
    // death test below shows, so merely returning from these calls is part of the check.
    EXPECT_STREQ(game3::monster_name(names(), 160), "");
    EXPECT_STREQ(game3::spell_name(names(), -3), "");
    EXPECT_STREQ(framework::list_string(names().list, 5000), "");
}

TEST(Game3NamesDeathTest, StringListRunningOffTheImageIsFatal) {
    scratch dir;
    romgen::bytes rom = g3::blank_image();
    // Strings 0 to 956 are still complete, yet looking up string 0 must fail: the list is read as
    // a whole on first use, not string by string.
    rom.resize(g3::string_list_offset + 957);  // one terminator short
    write_image(dir / "rom.smc", rom);
    framework::set_progname("prog");
    // The statement runs in a child process, so its exit does not end the test program. The child
    // must exit normally with status 1, and the pattern is matched against what it wrote to
    // stderr.
    EXPECT_EXIT(
        {
            framework::rom_open((dir / "rom.smc").c_str(), game3::title);
            framework::list_string(game3::new_names()->list, 0);
        },
        ::testing::ExitedWithCode(1), "^prog: Fatal error in fread\\(\\): Unexpected end of file\n$");
}
