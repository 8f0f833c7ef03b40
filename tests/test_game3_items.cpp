// vl3analyzer's item and spell reports.
#include "analyzers/game3/game3.h"
#include "support.h"
#include "tools/romgen/game3.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g3 = romgen::game3;

namespace {

constexpr std::size_t item_at(int k) { return 0x40043 + 19 * k; }
constexpr std::size_t spell_at(int k) { return 0x21860 + 29 * k; }

}  // namespace

// The six bonus columns are 攻撃力 (kind 1), 守備力 (3), 素早さ (2),
// 体力 (6), 賢さ (4), 運 (5); any other kind shows in none of them.
TEST(Game3Items, ItemTableMatchesItsFormatByteForByte) {
    romgen::bytes rom = g3::blank_image();
    g3::put_system_strings(rom, {{}, g3::codes("クサノハ"), g3::codes("ナガイナマエノアイテムダヨ"), g3::codes("サイゴ")});
    g3::name_item(rom, 1, 1);
    g3::name_item(rom, 2, 2);
    g3::name_item(rom, 228, 3);
    g3::name_item(rom, 10, 958);  // no such string
    // Items 1-9: kinds 0 to 8 with the bonus 25.
    for (int kind = 0; kind <= 8; ++kind)
        g3::put_item(rom, 1 + kind, 0, static_cast<unsigned>(kind), 25);
    // Item 10: the price bytes A0 86 01, the widest bonus; the bytes no
    // report uses all set.
    g3::put_item(rom, 10, 0, 3, 65535);
    romgen::put(rom, item_at(10) + 10, {0xA0, 0x86, 0x01});
    for (int b : {2, 6, 7, 8, 9, 13, 14, 15, 16, 17, 18})
        romgen::put8(rom, item_at(10) + b, 0xFF);
    // Item 11: the widest price; item 228: a price over six digits.
    g3::put_item(rom, 11, 16777215, 255, 7);
    g3::put_item(rom, 228, 1000000, 5, 1);

    scratch dir;
    run_result r = analyse(vl3analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    std::string expected = "No.      名前                   価格 攻撃力 守備力 素早さ   体力   賢さ     運\n";
    // Items 1-9 have the kinds 0-8: kind 0 and kinds 7 and 8 show in no column.
    expected += report_rows(
        229,
        [](int k) {
            return row_number(k) + std::string(18, ' ') + " :      0,     0,     0,     0,     0,     0,     0\n";
        },
        {
            {1, "001(01): クサノハ           :      0,     0,     0,     0,     0,     0,     0\n"},
            {2, "002(02): ナガイナマエノアイテムダヨ :      0,    25,     0,     0,     0,     0,     0\n"},
            {3, "003(03):                    :      0,     0,     0,    25,     0,     0,     0\n"},
            {4, "004(04):                    :      0,     0,    25,     0,     0,     0,     0\n"},
            {5, "005(05):                    :      0,     0,     0,     0,     0,    25,     0\n"},
            {6, "006(06):                    :      0,     0,     0,     0,     0,     0,    25\n"},
            {7, "007(07):                    :      0,     0,     0,     0,    25,     0,     0\n"},
            {8, "008(08):                    :      0,     0,     0,     0,     0,     0,     0\n"},
            {9, "009(09):                    :      0,     0,     0,     0,     0,     0,     0\n"},
            {10, "010(0A):                    : 100000,     0, 65535,     0,     0,     0,     0\n"},
            {11, "011(0B):                    : 16777215,     0,     0,     0,     0,     0,     0\n"},
            {228, "228(E4): サイゴ             : 1000000,     0,     0,     0,     0,     0,     1\n"},
        });
    std::string file = read_file(dir / "vl3itemparam.txt");
    EXPECT_EQ(file, report(expected));
    // Rows written out in full: kind 2 (素早さ), kind 3 (守備力).
    EXPECT_NE(file.find("003(03):                    :      0,     0,     0,    25,     0,     0,     0\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("004(04):                    :      0,     0,    25,     0,     0,     0,     0\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("010(0A):                    : 100000,     0, 65535,     0,     0,     0,     0\r\n"),
              std::string::npos);
}

TEST(Game3Items, RangeRecordsAreFourTenBitFields) {
    struct range_case {
        unsigned char bytes[5];
        std::int32_t enemy_min, ally_min, enemy_max, ally_max;
    };
    const range_case cases[] = {
        {{0x0A, 0x50, 0x00, 0x0F, 0x00}, 10, 20, 240, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1023, 1023, 1023, 1023},
        {{0x00, 0x03, 0x00, 0xC0, 0x00}, 768, 0, 0, 3},
        {{0x00, 0xFC, 0x0F, 0x00, 0xFF}, 0, 1023, 0, 1020},
    };
    for (const range_case &c : cases) {
        game3::spell s{};
        game3::unpack_range(c.bytes, &s);
        EXPECT_EQ(s.enemy_min, c.enemy_min);
        EXPECT_EQ(s.ally_min, c.ally_min);
        EXPECT_EQ(s.enemy_max, c.enemy_max);
        EXPECT_EQ(s.ally_max, c.ally_max);
    }
}

// Spells share range records; a record number of 50 or more has none and
// prints zeros, whatever lies after the 50 records.
TEST(Game3Items, SpellTableMatchesItsFormatByteForByte) {
    romgen::bytes rom = g3::blank_image();
    g3::put_system_strings(rom, {{}, g3::codes("ホワ"), g3::codes("ゾゾダヌンノナガイナマエ")});
    g3::name_spell(rom, 0, 1);
    g3::name_spell(rom, 273, 2);
    g3::name_spell(rom, 5, 958);  // no such string
    romgen::put(rom, 0x23B44 + 5 * 7, {0x0A, 0x50, 0x00, 0x0F, 0x00});
    g3::put_range(rom, 49, 1023, 1, 2, 1023);
    // The bytes after the last range record.
    for (std::size_t b = 0x23C3E; b < 0x23C3E + 64; ++b)
        romgen::put8(rom, b, 0xFF);
    g3::put_spell(rom, 0, 63, 7);
    g3::put_spell(rom, 15, 1, 7);
    g3::put_spell(rom, 256, 2, 49);
    g3::put_spell(rom, 257, 3, 50);
    g3::put_spell(rom, 258, 4, 255);
    // Spell 273: the bits beside the MP cost and the unused bytes set.
    g3::put_spell(rom, 273, 0, 0);
    romgen::put8(rom, spell_at(273) + 21, 0x03);
    for (int b = 2; b < 29; ++b)
        if (b != 18 && b != 21)
            romgen::put8(rom, spell_at(273) + b, 0xFF);

    scratch dir;
    run_result r = analyse(vl3analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    std::string expected = "No.       名前                 消費MP 敵最小 敵最大 味最小 味最大\n";
    const std::string blank_values = " :      0,     0,     0,     0,     0\n";
    // Spells 0 and 15 share range record 7 and spell 256 has the last one,
    // 49; the record numbers 50 and 255 of spells 257 and 258 have none.
    expected += report_rows(274, [&](int k) { return fmt("%03d(%03X): ", k, k) + std::string(18, ' ') + blank_values; },
                            {
                                {0, "000(000): ホワ               :     63,    10,   240,    20,     0\n"},
                                {15, "015(00F):                    :      1,    10,   240,    20,     0\n"},
                                {256, "256(100):                    :      2,  1023,     2,     1,  1023\n"},
                                {257, "257(101):                    :      3,     0,     0,     0,     0\n"},
                                {258, "258(102):                    :      4,     0,     0,     0,     0\n"},
                                {273, "273(111): ゾゾダヌンノナガイナマエ :      0,     0,     0,     0,     0\n"},
                            });
    std::string file = read_file(dir / "vl3spellparam.txt");
    EXPECT_EQ(file, report(expected));
    EXPECT_NE(file.find("015(00F):                    :      1,    10,   240,    20,     0\r\n"), std::string::npos);
    EXPECT_NE(file.find("256(100):"), std::string::npos);
}
