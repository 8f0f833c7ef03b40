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
    g3::put_strings(rom, {{}, g3::codes("クサノハ"), g3::codes("ナガイナマエノアイテムダヨ"), g3::codes("サイゴ")});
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
    // Column of each kind, 0 for none.
    const int column_of_kind[9] = {0, 1, 3, 2, 5, 6, 4, 0, 0};
    for (int k = 0; k < 229; ++k) {
        std::string name = k == 1 ? name_field("クサノハ", 18)
                         : k == 2 ? "ナガイナマエノアイテムダヨ"
                         : k == 228 ? name_field("サイゴ", 18)
                                    : std::string(18, ' ');
        long price = 0;
        int columns[7] = {};
        if (k >= 1 && k <= 9 && column_of_kind[k - 1] != 0)
            columns[column_of_kind[k - 1]] = 25;
        if (k == 10) {
            price = 100000;
            columns[2] = 65535;
        } else if (k == 11) {
            price = 16777215;
        } else if (k == 228) {
            price = 1000000;
            columns[6] = 1;
        }
        expected += fmt("%03d(%02X): ", k, k) + name +
                    fmt(" : %6ld, %5d, %5d, %5d, %5d, %5d, %5d\n", price, columns[1], columns[2], columns[3],
                        columns[4], columns[5], columns[6]);
    }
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
    g3::put_strings(rom, {{}, g3::codes("ホワ"), g3::codes("ゾゾダヌンノナガイナマエ")});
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
    for (int k = 0; k < 274; ++k) {
        std::string name = k == 0 ? name_field("ホワ", 18) : k == 273 ? "ゾゾダヌンノナガイナマエ" : std::string(18, ' ');
        int values[5] = {};
        switch (k) {
        case 0:
            values[0] = 63;
            break;
        case 15:
            values[0] = 1;
            break;
        case 256:
            values[0] = 2;
            break;
        case 257:
            values[0] = 3;
            break;
        case 258:
            values[0] = 4;
            break;
        }
        if (k == 0 || k == 15) {
            values[1] = 10;
            values[2] = 240;
            values[3] = 20;
        } else if (k == 256) {
            values[1] = 1023;
            values[2] = 2;
            values[3] = 1;
            values[4] = 1023;
        }
        expected += fmt("%03d(%03X): ", k, k) + name +
                    fmt(" :  %5d, %5d, %5d, %5d, %5d\n", values[0], values[1], values[2], values[3], values[4]);
    }
    std::string file = read_file(dir / "vl3spellparam.txt");
    EXPECT_EQ(file, report(expected));
    EXPECT_NE(file.find("015(00F):                    :      1,    10,   240,    20,     0\r\n"), std::string::npos);
    EXPECT_NE(file.find("256(100):"), std::string::npos);
}
