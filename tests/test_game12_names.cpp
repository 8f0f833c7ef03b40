// Games-1/2 names: the voicing-mark rule, trimming and cutting, and the
// name-string tables read through their pointer lists.
#include "analyzers/game12/game12.h"
#include "framework/cli.h"
#include "framework/rom_image.h"
#include "support.h"
#include "tools/romgen/game12.h"

#include <cstring>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace testing_support;
namespace g12 = romgen::game12;

namespace {

std::string decoded(const romgen::bytes &codes) {
    char out[256];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(game12::decode_string(out, sizeof out, codes.data(), codes.size()), out);
    return out;
}

}  // namespace

TEST(Game12DecodeString, VoicingMarksCombineWithTheCodeBeforeThemWhereTheyCan) {
    struct decode_case {
        const char *what;
        romgen::bytes codes;
        const char *text;  // UTF-8
    };
    const decode_case cases[] = {
        {"ka and the voicing mark", {0x14, 0x83}, "が"},
        {"ha and the semi-voicing mark", {0x28, 0x82}, "ぱ"},
        {"ha and the voicing mark", {0x28, 0x83}, "ば"},
        {"ka has no semi-voiced form", {0x14, 0x82}, "か゜"},
        {"u has no voiced form", {0x43, 0x83}, "ウ゛"},
        {"a lone voicing mark", {0x83}, "゛"},
        {"a lone semi-voicing mark", {0x82}, "゜"},
        {"a mark at the start", {0x83, 0x14}, "゛か"},
        {"the second of two marks stands alone", {0x5A, 0x83, 0x82}, "バ゜"},
        {"two marks after a kana without forms", {0x41, 0x83, 0x83}, "ア゛゛"},
        {"a mark after a mark", {0x82, 0x82}, "゜゜"},
        {"katakana ho with both marks in turn", {0x5E, 0x82, 0x5E, 0x83}, "ポボ"},
        {"a mark as the last code", {0x41, 0x50, 0x83}, "アダ"},
        {"to and the voicing mark", {0x22, 0x83}, "ど"},
        {"sa to so", {0x19, 0x83, 0x1D, 0x83, 0x4B, 0x83, 0x4F, 0x83}, "ざぞザゾ"},
        {"trailing blanks go, inner ones stay", {0x41, 0x42, 0x00, 0x41, 0x00, 0x00}, "アイ ア"},
        {"two-letter cells", {0x85, 0x86, 0xB2}, "ExLvII"},
        {"codes without a character", {0x7B, 0xFE}, "〓〓"},
        {"only blanks", {0x00, 0x00}, ""},
    };
    for (const decode_case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decoded(c.codes), sj(c.text));
    }
}

TEST(Game12DecodeString, LongTextsAreCutOnAWholeCharacterAfterTrimming) {
    // 128 two-byte characters are 256 bytes: the last one does not fit.
    romgen::bytes kana(128, 0x0F);
    std::string a127;
    for (int i = 0; i < 127; ++i)
        a127 += sj("あ");
    EXPECT_EQ(decoded(kana), a127);
    // A voiced kana counts as one character of two bytes.
    romgen::bytes voiced;
    for (int i = 0; i < 200; ++i) {
        voiced.push_back(0x14);
        voiced.push_back(0x83);
    }
    std::string ga127;
    for (int i = 0; i < 127; ++i)
        ga127 += sj("が");
    EXPECT_EQ(decoded(voiced), ga127);
    // Blanks inside the kept part stay when the text goes on after them.
    romgen::bytes inner(257, 0x01);
    inner[254] = 0x00;
    inner[255] = 0x00;
    EXPECT_EQ(decoded(inner), std::string(254, '0') + " ");
    // A run far longer than any name.
    romgen::bytes huge(1000, 0x01);
    EXPECT_EQ(decoded(huge), std::string(255, '0'));

    // Too little room for a two-byte character leaves the empty text.
    char keep[4] = "abc";
    const unsigned char code = 0x0F;
    EXPECT_STREQ(game12::decode_string(keep, 3, &code, 1), "\x82\xA0");
    EXPECT_STREQ(game12::decode_string(keep, 2, &code, 1), "");
}

// Opens an image for the lookups of one test and makes the names of a run
// of the chosen game.
class Game12Names : public ::testing::Test {
  protected:
    scratch dir;
    game12::names *run_names = nullptr;
    // A test may open images one after the other: each has names of its own.
    void open(const romgen::bytes &rom, const game12::game_info &game) {
        framework::rom_close();
        std::free(run_names);
        write_image(dir / "rom.smc", rom);
        ASSERT_TRUE(framework::rom_open((dir / "rom.smc").c_str(), game12::title));
        run_names = game12::new_names(game);
    }
    game12::names &names() { return *run_names; }
    void TearDown() override {
        framework::rom_close();
        std::free(run_names);
    }
};

TEST_F(Game12Names, LookupsReadTheirPointerLists) {
    romgen::bytes rom = g12::blank_image();
    g12::name_monster(rom, 1, 0, g12::codes("ヌメリコ"));
    g12::name_monster(rom, 1, 39, g12::codes("ゴーモル"));
    g12::name_monster(rom, 2, 0, g12::codes("ダミョン"));
    g12::name_monster(rom, 2, 81, g12::codes("ボス"));
    g12::name_spell(rom, 0, g12::codes("ヌクミ"));
    g12::name_spell(rom, 4, g12::codes("ジリ"));
    g12::name_spell(rom, 16, g12::codes("パムロンテ"));
    g12::name_item(rom, 0, g12::codes("くさのみ"));
    g12::name_item(rom, 64, g12::codes("どろのつるぎ"));

    open(rom, game12::game1);
    EXPECT_EQ(game12::monster_name(names(), 0), sj("ヌメリコ"));
    EXPECT_EQ(game12::monster_name(names(), 39), sj("ゴーモル"));
    EXPECT_STREQ(game12::monster_name(names(), 40), "");
    EXPECT_STREQ(game12::monster_name(names(), -1), "");
    EXPECT_EQ(game12::spell_name(names(), 6), sj("ヌクミ"));
    EXPECT_EQ(game12::spell_name(names(), 10), sj("ジリ"));
    EXPECT_EQ(game12::spell_name(names(), 22), sj("パムロンテ"));
    for (int code : {-1, 0, 5, 23, 31, 32})
        EXPECT_STREQ(game12::spell_name(names(), code), "") << code;

    open(rom, game12::game2);
    EXPECT_EQ(game12::monster_name(names(), 0), sj("ダミョン"));
    EXPECT_EQ(game12::monster_name(names(), 81), sj("ボス"));
    EXPECT_STREQ(game12::monster_name(names(), 82), "");
    // Items go through their 8-byte records.
    EXPECT_EQ(game12::item_name(names(), 0), sj("くさのみ"));
    EXPECT_EQ(game12::item_name(names(), 64), sj("どろのつるぎ"));
    EXPECT_STREQ(game12::item_name(names(), 1), "");
    EXPECT_STREQ(game12::item_name(names(), 65), "");
    EXPECT_STREQ(game12::item_name(names(), -1), "");
}

// A name window of 256 bytes without 0xFF ends the table there: that name
// and every later one stay empty, the ones before are kept.
TEST_F(Game12Names, AWindowWithoutTerminatorEmptiesItsNameAndAllLaterOnes) {
    romgen::bytes rom = g12::blank_image();
    for (int k = 0; k < 40; ++k)
        g12::name_monster(rom, 1, k, g12::codes("モンスター" + romgen::digits(k, 2)));
    // Monster 20's name: 255 codes, then the terminator as the 256th byte
    // of its window: still a name. Monster 21's: 256 codes, so its window
    // holds no terminator.
    const std::size_t at20 = 0x8000;
    const std::size_t at21 = 0x8200;
    g12::put_name(rom, at20, romgen::bytes(255, 0x01));
    g12::put_pointer(rom, g12::game1_monster_names_offset, 20, at20);
    g12::put_name(rom, at21, romgen::bytes(256, 0x02));
    g12::put_pointer(rom, g12::game1_monster_names_offset, 21, at21);
    open(rom, game12::game1);
    EXPECT_EQ(game12::monster_name(names(), 19), sj("モンスター19"));
    EXPECT_EQ(game12::monster_name(names(), 20), std::string(255, '0'));
    for (int k = 21; k < 40; ++k)
        EXPECT_STREQ(game12::monster_name(names(), k), "") << k;
}

TEST_F(Game12Names, TheStopAppliesToItemsAndSpellsAlike) {
    romgen::bytes rom = g12::blank_image();
    for (int k = 0; k < 65; ++k)
        g12::name_item(rom, k, g12::codes("ドウグ" + romgen::digits(k, 2)));
    for (int k = 0; k < 17; ++k)
        g12::name_spell(rom, k, g12::codes("ジュモン" + romgen::digits(k, 2)));
    // Item 3's record points to a window of 0x01 codes; spell 16 (the last)
    // to one of 0x00.
    romgen::put(rom, 0x9000, romgen::bytes(256, 0x01));
    g12::put_item_record(rom, 3, 0x9000);
    romgen::put(rom, 0x9200, romgen::bytes(300, 0x00));
    g12::put_pointer(rom, g12::spell_names_offset, 16, 0x9200);
    open(rom, game12::game2);
    EXPECT_EQ(game12::item_name(names(), 2), sj("ドウグ02"));
    EXPECT_STREQ(game12::item_name(names(), 3), "");
    EXPECT_STREQ(game12::item_name(names(), 64), "");
    EXPECT_EQ(game12::spell_name(names(), 21), sj("ジュモン15"));
    EXPECT_STREQ(game12::spell_name(names(), 22), "");
}

TEST_F(Game12Names, TheMarkBeforeTheTerminatorCombinesAndNothingAfterItCounts) {
    romgen::bytes rom = g12::blank_image();
    // カ ゛ FF ゛: the mark after the terminator is not part of the name.
    romgen::put(rom, 0x8000, {0x46, 0x83, 0xFF, 0x83});
    g12::put_pointer(rom, g12::game2_monster_names_offset, 0, 0x8000);
    // ト FF ゛: the terminator comes first, so ト stays plain.
    romgen::put(rom, 0x8100, {0x54, 0xFF, 0x83});
    g12::put_pointer(rom, g12::game2_monster_names_offset, 1, 0x8100);
    // A window that begins with the terminator.
    romgen::put(rom, 0x8200, {0xFF, 0x41});
    g12::put_pointer(rom, g12::game2_monster_names_offset, 2, 0x8200);
    // Blanks to a fixed length, then the terminator.
    romgen::put(rom, 0x8300, {0x41, 0x42, 0x00, 0x00, 0xFF});
    g12::put_pointer(rom, g12::game2_monster_names_offset, 3, 0x8300);
    g12::name_monster(rom, 2, 4, g12::codes("アト"));
    open(rom, game12::game2);
    EXPECT_EQ(game12::monster_name(names(), 0), sj("ガ"));
    EXPECT_EQ(game12::monster_name(names(), 1), sj("ト"));
    EXPECT_STREQ(game12::monster_name(names(), 2), "");
    EXPECT_EQ(game12::monster_name(names(), 3), sj("アイ"));
    EXPECT_EQ(game12::monster_name(names(), 4), sj("アト"));
}

TEST_F(Game12Names, LookupsOutOfRangeReadNothing) {
    // An image far too short for any pointer list: out-of-range lookups
    // must not try to load it.
    open(romgen::bytes(64, 0), game12::game2);
    EXPECT_STREQ(game12::monster_name(names(), 82), "");
    EXPECT_STREQ(game12::item_name(names(), 65), "");
    EXPECT_STREQ(game12::spell_name(names(), 32), "");
    EXPECT_STREQ(game12::spell_name(names(), -1), "");
}

// An item record is 8 bytes: one that ends where the image ends is read
// whole, and nothing after it.
TEST_F(Game12Names, AnItemRecordThatEndsTheImageIsRead) {
    romgen::bytes rom = g12::blank_image();
    g12::put_name(rom, g12::item_name_place(64), g12::codes("サイゴ"));
    g12::put_pointer(rom, g12::item_names_offset, 64, 0xFFF8);  // record at 0x4FFF8-0x4FFFF
    romgen::put16(rom, 0x4FFF8 + 3, static_cast<unsigned>(g12::item_name_place(64)));
    rom.resize(0x50000);
    open(rom, game12::game2);
    EXPECT_EQ(game12::item_name(names(), 64), sj("サイゴ"));
}

// Names lie in the first 64 KiB, in front of every pointer list, so only
// an item record (at 0x40000 + pointer) can lie beyond the end of an image
// that holds the lists.
TEST(Game12NamesDeathTest, AnItemRecordBeyondTheImageIsFatal) {
    scratch dir;
    romgen::bytes rom = g12::blank_image();
    g12::put_pointer(rom, g12::item_names_offset, 64, 0xFFFF);  // record at 0x4FFFF
    rom.resize(0x50000);
    write_image(dir / "rom.smc", rom);
    framework::set_progname("prog");
    EXPECT_EXIT(
        {
            framework::rom_open((dir / "rom.smc").c_str(), game12::title);
            game12::item_name(*game12::new_names(game12::game2), 0);
        },
        ::testing::ExitedWithCode(1), "^prog: Fatal error in fread\\(\\): Unexpected end of file\n$");
}
