// vl5analyzer's item and spell reports: the price rule, the range pairs
// and the spells that share them.
#include "analyzers/game5/game5.h"
#include "support.h"
#include "tools/romgen/game5.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g5 = romgen::game5;

// Only the low two bits of the exponent byte count: 0xFE gives 2, so 50 becomes 5000, and 0xFC
// gives 0, so 50 stays 50. A base of 0 is the exception, where the price is the exponent itself: 0
// with 0xFD costs 1.
TEST(Game5Items, PriceIsTheBaseTimesAPowerOfTen) {
    struct price_case {
        unsigned base, exponent_byte;
        int price;
    };
    const price_case cases[] = {
        {50, 2, 5000}, {255, 3, 255000}, {0, 2, 2}, {0, 0, 0}, {0, 3, 3}, {7, 0, 7},
        {50, 0xFE, 5000}, {50, 0xFC, 50}, {0, 0xFD, 1}, {1, 1, 10},
    };
    for (const price_case &c : cases)
        EXPECT_EQ(game5::item_price(c.base, c.exponent_byte), c.price) << c.base << " " << c.exponent_byte;
}

// The high end is low + width - 1, and a width of 0 acts like 1. A low byte of 254 stands for 300,
// so 254 with 51 gives 300 to 350. The replacement applies to the low byte alone: 253 with 2 ends
// at 254, and 255 with 255 runs from 255 to 509.
TEST(Game5Items, RangePairsGiveTheLowAndHighEnd) {
    struct range_case {
        unsigned low, width;
        int min, max;
    };
    const range_case cases[] = {
        {254, 0, 300, 300}, {254, 51, 300, 350}, {10, 1, 10, 10}, {10, 0, 10, 10},
        {0, 0, 0, 0},       {255, 255, 255, 509}, {253, 2, 253, 254}, {0, 1, 0, 0},
    };
    for (const range_case &c : cases) {
        game5::spell s{};
        // The record is the low byte followed by the width byte. The casts are required, since
        // braces do not allow narrowing from unsigned.
        const unsigned char record[2] = {static_cast<unsigned char>(c.low), static_cast<unsigned char>(c.width)};
        game5::unpack_range(record, &s);
        EXPECT_EQ(s.range_min, c.min) << c.low << " " << c.width;
        EXPECT_EQ(s.range_max, c.max) << c.low << " " << c.width;
    }
}

TEST(Game5Items, SpellRangeMapAssignsTheListedPairs) {
    // Spells not assigned below keep 0, which is itself a valid pair and the one they all share.
    int expected[219] = {};
    for (int s = 1; s <= 18; ++s)
        expected[s] = s;
    expected[28] = 49;
    expected[39] = 13;
    expected[40] = 14;
    expected[42] = 15;
    // Spells 57 to 71 take the pairs 22 to 36.
    for (int s = 57; s <= 71; ++s)
        expected[s] = s - 35;
    expected[80] = 50;
    expected[90] = expected[91] = 37;
    expected[92] = expected[93] = 38;
    expected[96] = 39;
    expected[97] = 40;
    expected[139] = 51;
    expected[140] = 52;
    expected[141] = 53;
    // Spells 142 to 148 take the pairs 41 to 47.
    for (int s = 142; s <= 148; ++s)
        expected[s] = s - 101;
    expected[165] = 55;
    // These three reuse pairs of earlier spells: 37 belongs to 90 and 91 as well, 26 to spell 61,
    // and 8 to spell 8.
    expected[213] = 37;
    expected[214] = 26;
    expected[216] = 8;
    for (int s = 0; s < 219; ++s)
        EXPECT_EQ(game5::spell_range_pair(s), expected[s]) << s;
    // Numbers just outside 0 to 218 fall back to pair 0.
    EXPECT_EQ(game5::spell_range_pair(-1), 0);
    EXPECT_EQ(game5::spell_range_pair(219), 0);
}

TEST(Game5Items, ItemRowsMatchTheirFormat) {
    romgen::bytes rom = g5::blank_image();
    std::vector<romgen::bytes> items(216);
    items[0] = g5::codes("クサノハ");
    items[1] = g5::codes("ナガイナマエノドウグ");  // 20 bytes: wider than its column
    items[215] = g5::codes("サイゴ");
    g5::put_item_names(rom, items);
    g5::put_item(rom, 0, 50, 2, 7);
    // The upper six bits of the exponent byte are set here and must be ignored: 0xFF counts as 3,
    // so the price is 255 x 1000 = 255000. Item 2 combines the same masking with base 0 and costs
    // 2.
    g5::put_item(rom, 1, 255, 0xFF, 255);
    g5::put_item(rom, 2, 0, 0xFE, 0);
    g5::put_item(rom, 215, 0, 0, 1);
    scratch dir;
    run_result r = analyse(vl5analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = "No.      名前                   価格 上昇値\n"
                           "000(00): クサノハ           :   5000,     7\n"
                           "001(01): ナガイナマエノドウグ : 255000,   255\n"
                           "002(02):                    :      2,     0\n";
    for (int i = 3; i < 215; ++i)
        expected += fmt("%03d(%02X):                    :      0,     0\n", i, i);
    expected += "215(D7): サイゴ             :      0,     1\n";
    EXPECT_EQ(read_file(dir / "vl5itemparam.txt"), report(expected));
}

TEST(Game5Items, SpellRowsTakeTheirRangeFromTheirPair) {
    romgen::bytes rom = g5::blank_image();
    std::vector<romgen::bytes> spells(170);
    spells[0] = g5::codes("ポワ");
    spells[90] = g5::codes("ジュウロクバイトノナ");  // 20 bytes: wider than its column
    g5::put_spell_names(rom, spells);
    // The arguments are the pair number, the low byte and the width, so pair 0 reads 1 to 1.
    g5::put_range(rom, 0, 1, 0);
    g5::put_range(rom, 37, 254, 51);
    g5::put_range(rom, 8, 10, 5);
    // If a spell were given this pair by mistake, its row would show 99 to 197 and the comparison
    // would fail.
    g5::put_range(rom, 21, 99, 99);  // used by no spell
    // Neighbouring spells get different costs, so a table read one place off shows up. The last
    // spell gets 255, the largest byte.
    for (int s = 0; s < 219; ++s)
        g5::put_mp_cost(rom, s, s == 218 ? 255 : s % 100);
    scratch dir;
    run_result r = analyse(vl5analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;
    // The spells that have a range pair of their own, as the spell range
    // map lists them; all others use pair 0 (1 to 1). Of their pairs only 8
    // (spells 8 and 216: 10 to 14) and 37 (spells 90, 91 and 213: 300 to
    // 350) are filled; the rest read 0 to 0.
    auto own_pair = [](int s) {
        return (s >= 1 && s <= 18) || s == 28 || s == 39 || s == 40 || s == 42 || (s >= 57 && s <= 71) || s == 80 ||
               (s >= 90 && s <= 93) || s == 96 || s == 97 || (s >= 139 && s <= 148) || s == 165 || s == 213 ||
               s == 214 || s == 216;
    };
    std::string expected = "No.      名前               消費MP 最小値 最大値\n";
    for (int s = 0; s < 219; ++s) {
        std::string name = s == 0 ? "ポワ" : s == 90 ? "ジュウロクバイトノナ" : "";
        int lo = 0, hi = 0;
        // The filled pairs have to be tested before own_pair, which is also true for these spells.
        // A spell such as 28, whose pair 49 is unfilled, matches no branch and keeps 0 to 0.
        if (s == 8 || s == 216)
            lo = 10, hi = 14;
        else if (s == 90 || s == 91 || s == 213)
            lo = 300, hi = 350;
        else if (!own_pair(s))
            lo = hi = 1;
        int mp = s == 218 ? 255 : s % 100;
        expected += fmt("%03d(%02X): ", s, s) + name_field(name, 16) + fmt(" :  %5d, %5d, %5d\n", mp, lo, hi);
    }
    std::string text = read_file(dir / "vl5spellparam.txt");
    EXPECT_EQ(text, report(expected));
    // Spells 90, 91 and 213 share pair 37; 216 uses pair 8.
    EXPECT_NE(text.find(report("213(D5):                  :     13,   300,   350\n")), std::string::npos);
    EXPECT_NE(text.find(report("216(D8):                  :     16,    10,    14\n")), std::string::npos);
    EXPECT_NE(text.find(report("090(5A): ジュウロクバイトノナ :     90,   300,   350\n")), std::string::npos);
}
