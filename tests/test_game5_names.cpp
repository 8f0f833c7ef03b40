// Game-5 character tables, string decoding with the voicing prefixes and
// the name lookups.
#include "analyzers/game5/game5.h"
#include "charts.h"
#include "framework/cli.h"
#include "framework/rom_image.h"
#include "support.h"
#include "tools/romgen/game5.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace testing_support;
namespace g5 = romgen::game5;

namespace {

// Splits UTF-8 text into its characters.
std::vector<std::string> characters(const std::string &utf8) {
    // Expects valid UTF-8 with characters of at most three bytes. The lead byte gives the length:
    // が starts with 0xE3, which is neither ASCII nor a two-byte lead, so three bytes are taken.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < utf8.size();) {
        // The cast matters where char is signed: a lead byte such as 0xE3 would otherwise be
        // negative and pass as ASCII.
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : 3;
        out.push_back(utf8.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace

// Every cell against the chart, converted to Shift-JIS by the C library
// rather than by the program's own literals.
TEST(Game5Charset, EveryCellMatchesTheChart) {
    std::vector<std::string> cells = chart_cells(game5_chart);
    // Must stop the test on failure, because the loop indexes 256 cells.
    ASSERT_EQ(cells.size(), 256u);
    for (int code = 0; code < 256; ++code) {
        // Checked first because building a std::string from a null pointer is undefined.
        ASSERT_NE(game5::charset[code], nullptr) << std::hex << code;
        EXPECT_EQ(std::string(game5::charset[code]), cells[code]) << std::hex << code;
    }
}

TEST(Game5Charset, SymbolsHaveTheirListedBytePairs) {
    struct cell {
        int code;
        const char *bytes;
    };
    // The expected bytes are written out in Shift-JIS, so this table does not depend on the chart
    // or on a conversion. A cell is one or two bytes long, and the two-byte ones include plain
    // letter pairs such as Ex and Lv.
    const cell cells[] = {
        {0x78, "\x81\x5B"}, {0x7B, "\x81\xA5"}, {0x7C, "\x81\xAC"}, {0x7D, "\x81\xA8"}, {0x83, "\x81\x4B"},
        {0x84, "\x81\x4A"}, {0x88, "\x81\x5C"}, {0x90, "\x84\x9F"}, {0x8D, "\x84\xAA"}, {0x8E, "\x84\xAB"},
        {0x8B, "\x84\xAC"}, {0x8F, "\x84\xB5"}, {0x10, "\x82\xA0"}, {0x3D, "\x82\xF1"}, {0x42, "\x83\x41"},
        {0x6F, "\x83\x93"}, {0x00, " "},        {0x01, " "},        {0x86, "Ex"},       {0x87, "Lv"},
        {0x8A, "E"},        {0x82, "/"},        {0x85, ":"},        {0x89, "*"},        {0x79, "?"},
        {0x7A, "!"},
    };
    for (const cell &c : cells)
        EXPECT_STREQ(game5::charset[c.code], c.bytes) << std::hex << c.code;
    for (int code = 0x96; code <= 0xFF; ++code)
        EXPECT_STREQ(game5::charset[code], "\x81\xAC") << std::hex << code;
    // These codes print the same symbol as the unused codes from 0x96 up, so decoded text cannot
    // always be turned back into its codes.
    for (int code : {0x7C, 0x7E, 0x7F, 0x80, 0x81})
        EXPECT_STREQ(game5::charset[code], "\x81\xAC") << std::hex << code;
}

TEST(Game5Charset, VoicingTablesHoldExactlyTheListedKana) {
    struct run {
        int first;
        const char *kana;
    };
    // Each run gives the code of the plain kana that the first entry belongs to, and the rest
    // follow code by code: が is at 0x15 and ど, the fifteenth, at 0x23. The rows at 0x29 and 0x5B
    // also appear in the semi-voiced table.
    const run voiced[] = {{0x15, "がぎぐげござじずぜぞだぢづでど"},
                          {0x29, "ばびぶべぼ"},
                          {0x44, "ヴ"},
                          {0x47, "ガギグゲゴザジズゼゾダヂヅデド"},
                          {0x5B, "バビブベボ"}};
    const run semivoiced[] = {{0x29, "ぱぴぷぺぽ"}, {0x5B, "パピプペポ"}};
    // The table is taken as a reference to an array, which fixes its size at 256 at compile time.
    // The type of runs is left open because the two lists differ in length.
    auto check = [](const char *const (&table)[256], const auto &runs) {
        // Entries no run fills stay empty, and the table must hold an empty string there too, not
        // null. That is how a kana without a voiced form is marked.
        std::string expected[256];
        for (const run &r : runs) {
            std::vector<std::string> kana = characters(r.kana);
            for (std::size_t k = 0; k < kana.size(); ++k)
                expected[r.first + k] = sj(kana[k]);
        }
        for (int code = 0; code < 256; ++code) {
            ASSERT_NE(table[code], nullptr) << std::hex << code;
            EXPECT_EQ(std::string(table[code]), expected[code]) << std::hex << code;
        }
    };
    check(game5::voiced_table, voiced);
    check(game5::semivoiced_table, semivoiced);
}

TEST(Game5DecodeString, PrefixesJoinTheKanaAfterThem) {
    // 127 characters of two bytes make 254 bytes, the most that fits in a 256-byte buffer beside
    // the terminator without splitting a character.
    std::string a127;
    for (int i = 0; i < 127; ++i)
        a127 += "\x82\xA0";  // あ
    struct decode_case {
        const char *what;
        romgen::bytes codes;
        std::string text;
    };
    // A prefix that cannot join the next code is printed as a mark of its own, and decoding goes
    // on with that next code. So 0x84 0x84 0x15 gives one loose mark and then が.
    const decode_case cases[] = {
        {"voiced", {0x84, 0x15}, sj("が")},
        {"semi-voiced", {0x83, 0x29}, sj("ぱ")},
        {"voiced katakana and ヴ", {0x84, 0x5F, 0x84, 0x44}, sj("ボヴ")},
        {"no voiced form of あ", {0x84, 0x10}, sj("゛あ")},
        {"no semi-voiced form of か", {0x83, 0x15}, sj("゜か")},
        {"prefix at the end", {0x15, 0x84}, sj("か゛")},
        {"prefix before a prefix", {0x84, 0x84, 0x15}, sj("゛が")},
        {"semi-voiced prefix joins nothing voiced", {0x83, 0x84, 0x29}, sj("゜ば")},
        {"trailing blanks dropped", {0x29, 0x49, 0x00, 0x01}, sj("はク")},
        {"inner blank kept", {0x29, 0x00, 0x49}, sj("は ク")},
        {"two-letter cells", {0x86, 0x87}, "ExLv"},
        {"only blanks", {0x00, 0x01}, ""},
        {"unused codes", {0x7E, 0xFF}, sj("〓〓")},
        // 128 two-byte characters are 256 bytes: the last one does not fit
        // whole into 255 and goes.
        {"cut before a character that does not fit", romgen::bytes(128, 0x10), a127},
        {"a combined kana is cut whole", [] {
             // After 127 plain kana 254 bytes are used. The prefix and 0x15 join into one two-byte
             // が, which would need 256, so neither the kana nor a loose mark may remain.
             romgen::bytes b(127, 0x10);
             b.push_back(0x84);
             b.push_back(0x15);
             return b;
         }(),
         a127},
    };
    for (const decode_case &c : cases) {
        SCOPED_TRACE(c.what);
        char out[256];
        // The buffer holds no zero byte beforehand, so the terminator has to come from
        // decode_string, also when the result is empty.
        std::memset(out, 'x', sizeof out);
        // Compares pointers: the function returns the buffer it was given.
        EXPECT_EQ(game5::decode_string(out, sizeof out, c.codes.data(), c.codes.size()), out);
        EXPECT_EQ(std::string(out), c.text);
    }
    // A run far longer than any name is decoded whole before the cut.
    romgen::bytes many(1000, 0x02);
    // Code 0x02 is the one-byte digit 0, so here all 255 places are used, where two-byte
    // characters stop at 254.
    char out[256];
    game5::decode_string(out, sizeof out, many.data(), many.size());
    EXPECT_EQ(std::string(out), std::string(255, '0'));
}

TEST(Game5Codes, ImageBuilderWritesVoicedKanaWithTheirPrefix) {
    // A voiced kana takes two codes, the prefix 0x84 and then the plain kana, so these three
    // characters become four bytes. The length of a name in the image is therefore not its number
    // of characters.
    EXPECT_EQ(g5::codes("ガス0"), (romgen::bytes{0x84, 0x47, 0x4E, 0x02}));
    EXPECT_EQ(g5::codes("ぽ"), (romgen::bytes{0x83, 0x2D}));
}

using Game5Names = name_lookup_test<game5::title, game5::names, game5::new_names>;

TEST_F(Game5Names, EntriesAreFoundByWalkingTheLengthBytes) {
    romgen::bytes rom = g5::blank_image();
    std::vector<romgen::bytes> monsters(235);
    // Entry 1 is left empty on purpose. It still takes up a length byte, and the walk has to count
    // it to find entry 2.
    monsters[0] = g5::codes("プルプル");
    monsters[2] = g5::codes("ガゴゴン ");  // the trailing blank goes
    monsters[234] = g5::codes("サイゴ");
    g5::put_monster_names(rom, monsters);
    std::vector<romgen::bytes> items(216);
    items[215] = g5::codes("クサノハ");
    g5::put_item_names(rom, items);
    std::vector<romgen::bytes> spells(170);
    spells[0] = g5::codes("ヌクミ");
    spells[169] = g5::codes("ベヌク");
    // Entries beyond the 170 read: spell numbers 170 and up stay empty.
    spells.push_back(g5::codes("ヨマナイ"));
    g5::put_spell_names(rom, spells);
    open(rom);

    EXPECT_EQ(std::string(game5::monster_name(names(), 0)), sj("プルプル"));
    EXPECT_STREQ(game5::monster_name(names(), 1), "");
    EXPECT_EQ(std::string(game5::monster_name(names(), 2)), sj("ガゴゴン"));
    EXPECT_EQ(std::string(game5::monster_name(names(), 234)), sj("サイゴ"));
    EXPECT_EQ(std::string(game5::item_name(names(), 215)), sj("クサノハ"));
    EXPECT_EQ(std::string(game5::spell_name(names(), 0)), sj("ヌクミ"));
    EXPECT_EQ(std::string(game5::spell_name(names(), 169)), sj("ベヌク"));
    // These are valid spell numbers without a name. Number 170 must stay empty even though an
    // entry for it follows in the image.
    for (int s = 170; s <= 218; ++s)
        EXPECT_STREQ(game5::spell_name(names(), s), "") << s;
    // Just past either end the lookups return an empty string, not null, so callers can print the
    // result unchecked.
    for (const char *empty : {game5::monster_name(names(), 235), game5::monster_name(names(), -1), game5::item_name(names(), 216),
                              game5::item_name(names(), -5), game5::spell_name(names(), 219), game5::spell_name(names(), -1)})
        EXPECT_STREQ(empty, "");
}

TEST_F(Game5Names, LongNamesAreCutAndKeepTheNumberingOfLaterOnes) {
    romgen::bytes rom = g5::blank_image();
    // 255 is the largest count a length byte can hold.
    romgen::bytes longest(255, 0x10);  // 255 x あ: 510 bytes decoded
    g5::put_item_names(rom, {longest, g5::codes("ツギ"), {}, g5::codes("ソノツギ")});
    open(rom);
    std::string a127;
    for (int i = 0; i < 127; ++i)
        a127 += "\x82\xA0";
    EXPECT_EQ(std::string(game5::item_name(names(), 0)), a127);
    // The walk has to advance by the stored length of 255 codes, not by the length of the cut
    // text, or this and the later names would be read from inside the first one.
    EXPECT_EQ(std::string(game5::item_name(names(), 1)), sj("ツギ"));
    EXPECT_STREQ(game5::item_name(names(), 2), "");
    EXPECT_EQ(std::string(game5::item_name(names(), 3)), sj("ソノツギ"));
}

TEST_F(Game5Names, LookupOutOfRangeReadsNothing) {
    // An image far too short for the name lists: an out-of-range lookup
    // must not try to load them.
    open(romgen::bytes(64, 0));
    // If the lookup loaded the list, the read would run off the 64-byte image and end the process,
    // as the death test below shows.
    EXPECT_STREQ(game5::monster_name(names(), 235), "");
    EXPECT_STREQ(game5::spell_name(names(), -1), "");
}

TEST(Game5NamesDeathTest, NameListRunningOffTheImageIsFatal) {
    scratch dir;
    romgen::bytes rom = g5::blank_image();
    // The last monster entry announces more codes than the image holds.
    rom.resize(0x11C69C + 235);
    // With every name empty, the list is just 235 length bytes from 0x11C69C, so the last byte of
    // the shortened image is the length of entry 234. It now promises ten codes where none follow.
    rom.back() = 10;
    write_image(dir / "rom.smc", rom);
    // Sets the name that the expected error message starts with.
    framework::set_progname("prog");
    // The statement runs in a child process, so the exit does not end the test program. It asks
    // for entry 0, yet the fault lies in entry 234: the first lookup reads the whole list.
    EXPECT_EXIT(
        {
            framework::rom_open((dir / "rom.smc").c_str(), game5::title);
            game5::monster_name(*game5::new_names(), 0);
        },
        ::testing::ExitedWithCode(1), "^prog: Fatal error in fread\\(\\): Unexpected end of file\n$");
}
