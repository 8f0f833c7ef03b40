// vl6analyzer's party-character reports (resistances, starting equipment,
// level-up tables), and the unpacking and expansion of the records behind
// them. Expected text is derived by hand from the row formats.
#include "analyzers/game6/game6.h"
#include "support.h"
#include "tools/romgen/game6.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace testing_support;
namespace g6 = romgen::game6;

namespace {

constexpr std::size_t character_at(int c) { return 0x8BD12 + 27 * c; }
constexpr std::size_t levelup_at(int n) { return 0x3FB6C2 + 177 * n; }

// The statistic arrays of a level-up record in their ROM order (賢 before
// 守). The expanded rows hold them in report order: 最大HP, 最大MP, 力, 早,
// 守, 賢, 格.
enum rom_array { hp, mp, strength, agility, wisdom, defence, style };

// A 177-byte level-up record, filled field by field; everything else zero.
struct levelup_record {
    romgen::bytes b = romgen::bytes(177, 0);

    levelup_record &first_step(unsigned step) {
        romgen::put24(b, 0, step);
        return *this;
    }
    levelup_record &key_levels(const std::array<unsigned, 6> &levels) {
        for (int j = 0; j < 6; ++j)
            romgen::put8(b, 3 + j, levels[j]);
        return *this;
    }
    levelup_record &growth(const std::array<unsigned, 7> &factors) {
        for (int j = 0; j < 7; ++j)
            romgen::put8(b, 9 + j, factors[j]);
        return *this;
    }
    // The values of one statistic at key points 0 to 7.
    levelup_record &points(rom_array s, const std::array<unsigned, 8> &values) {
        for (int j = 0; j < 8; ++j)
            romgen::put16(b, 16 + 16 * s + 2 * j, values[j]);
        return *this;
    }
    levelup_record &max_level(unsigned m) {
        romgen::put8(b, 176, m);
        return *this;
    }
};

std::vector<std::int32_t> stats(const game6::levelup_row &row) { return {row.stats, row.stats + 7}; }

// ---- The report image ------------------------------------------------------

// Level-up table 0: three levels, every key level above them (so all are
// lowered to 3), every statistic with its own values; the unused key points
// hold 999 so that reaching for one shows.
levelup_record short_table() {
    levelup_record r;
    r.first_step(1000).key_levels({50, 50, 50, 50, 50, 50}).growth({48, 0, 0, 0, 0, 0, 0}).max_level(3);
    r.points(hp, {20, 40, 999, 999, 999, 999, 999, 60});
    r.points(mp, {3, 9, 999, 999, 999, 999, 999, 12});
    r.points(strength, {5, 1, 999, 999, 999, 999, 999, 7});
    r.points(agility, {8, 9, 999, 999, 999, 999, 999, 10});
    r.points(wisdom, {11, 13, 999, 999, 999, 999, 999, 15});
    r.points(defence, {21, 23, 999, 999, 999, 999, 999, 25});
    r.points(style, {31, 33, 999, 999, 999, 999, 999, 35});
    return r;
}

// Level-up table 2: key levels out of order. Key points 1 and 2 are both
// level 6, so level 3 (where key level 3 is reached) falls in a segment of
// length 0: the table ends after level 2.
levelup_record broken_table() {
    levelup_record r;
    r.first_step(7).key_levels({6, 6, 3, 8, 8, 8}).growth({64, 64, 64, 64, 64, 64, 64}).max_level(10);
    r.points(hp, {10, 60, 70, 80, 90, 90, 90, 99});
    return r;
}

// Level-up table 26: twelve levels, key levels 10 and then 12 (= M); the
// last 最大HP, the last 格 and the experience outgrow their fields.
levelup_record long_table() {
    levelup_record r;
    r.first_step(200000).key_levels({10, 12, 12, 12, 12, 12}).growth({64, 16, 0, 0, 0, 0, 0}).max_level(12);
    r.points(hp, {1, 1000, 2000, 2000, 2000, 2000, 2000, 65535});
    r.points(style, {0, 0, 0, 0, 0, 0, 0, 1000});
    return r;
}

// System strings: 0 empty; names of party characters and items; the 30
// strings 889 to 918 read "ラ" and their own number, including 890, 892,
// 894 and 897, which no level-up table uses.
romgen::bytes character_image() {
    romgen::bytes rom = g6::blank_image();
    std::vector<romgen::bytes> strings(919);
    strings[1] = g6::codes("ポポ");
    strings[2] = g6::codes("ピコピコ");  // exactly the 8 bytes of the column
    strings[3] = g6::codes("ムニャムニャ");
    strings[4] = g6::codes("ヌル");
    strings[5] = g6::codes("ゴロン");
    strings[6] = g6::codes("ツルギ");
    strings[7] = g6::codes("タテ");
    strings[8] = g6::codes("ナガイナガイヨロイデス");
    strings[9] = g6::codes("サイゴ");
    strings[10] = g6::codes("モコ");
    for (int n = 889; n <= 918; ++n)
        strings[n] = g6::codes("ラ" + std::to_string(n));
    g6::put_system_strings(rom, strings);

    g6::name_character(rom, 1, 1);
    g6::name_character(rom, 2, 2);
    g6::name_character(rom, 3, 3);
    g6::name_character(rom, 12, 10);
    g6::name_character(rom, 78, 5);
    g6::name_character(rom, 81, 4);
    g6::name_item(rom, 1, 6);
    g6::name_item(rom, 2, 7);
    g6::name_item(rom, 200, 8);
    g6::name_item(rom, 255, 9);
    // Item 9 keeps name field 0: an empty name.

    // Character 1: resistances 火炎 1, 閃光 2, 爆発 3 | 冷気 2, 真空 3, 電撃 0,
    // 幻惑 1 | 催眠 3, 昇天 0, 退散 1, MP吸 2 | 呪封 0, 混乱 1, 守減 2 | 毒 1,
    // 動封 2, 踊封 3, 炎 0 | 吹雪 2, 岩石 1, 麻痺 0, 軍隊 3. Byte 7 bits 1-0 and
    // byte 10 bits 7-6 are set and must be ignored, as must the unused bytes
    // around the resistances and the equipment.
    romgen::put(rom, character_at(1) + 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    romgen::put(rom, character_at(1) + 7, {0xE7, 0x4E, 0x93, 0xE4, 0x39, 0xC6});
    romgen::put(rom, character_at(1) + 13, {0xFF, 0xFF, 0xFF});
    romgen::put(rom, character_at(1) + 16, {1, 2, 0, 9, 200});
    romgen::put(rom, character_at(1) + 21, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // Character 3: a name longer than its column; 吹雪 to 軍隊 at 3.
    romgen::put8(rom, character_at(3) + 12, 0xFF);
    romgen::put(rom, character_at(3) + 16, {0, 0, 255, 0, 0});
    // Character 81, the last record: only unused resistance bits set.
    romgen::put8(rom, character_at(81) + 7, 0x03);
    romgen::put8(rom, character_at(81) + 10, 0xC0);
    romgen::put(rom, character_at(81) + 16, {255, 0, 0, 0, 1});

    romgen::put(rom, levelup_at(0), short_table().b);
    romgen::put(rom, levelup_at(2), broken_table().b);
    romgen::put(rom, levelup_at(26), long_table().b);
    return rom;
}

// The 8-byte name column of party character c, padded by hand.
std::string name_column(int c) {
    switch (c) {
    case 1: return "ポポ    ";
    case 2: return "ピコピコ";
    case 3: return "ムニャムニャ";
    case 12: return "モコ    ";
    case 78: return "ゴロン  ";
    case 81: return "ヌル    ";
    default: return "        ";
    }
}

std::string zero_resists() { return zero_columns(22); }

const std::string hyphens = "------------------";

// Expected vl6chrlvup.txt. With cut_at_5, table 5 has a level count above
// 99, so it and every later table print their headings only.
std::string expected_lvup(bool cut_at_5) {
    // System strings of the labels of tables 0 to 26.
    const int label[27] = {889, 891, 893, 895, 896, 898, 899, 900, 901, 902, 903, 904, 905, 906,
                           907, 908, 909, 909, 910, 911, 912, 913, 914, 915, 916, 917, 918};
    std::string text;
    for (int n = 0; n < 27; ++n) {
        // The character of table n: 1, 2, 3, 4, 5, 6, 7, 8, 12, ..., 78.
        std::string name = n == 0 ? "ポポ" : n == 1 ? "ピコピコ" : n == 2 ? "ムニャムニャ" : n == 8 ? "モコ" : n == 26 ? "ゴロン" : "";
        if (n > 0)
            text += "\n";
        text += fmt("[No.%03d(%02X): ", n, n) + name + "(ラ" + std::to_string(label[n]) + ")]\n";
        text += "LV  最大HP 最大MP   力   早   守   賢   格    経験値\n";
        if (n == 0) {
            // Level 2 lies halfway between key points 0 and 1 (level 3 after
            // lowering); level 3 = M takes key point 7. Experience: 1000,
            // then the step 1000 x 48 / 32 = 1500.
            text += " 1:     20,     3,   5,   8,  21,  11,  31,        0\n"
                    " 2:     30,     6,   3,   8,  22,  12,  32,     1000\n"
                    " 3:     60,    12,   7,  10,  25,  15,  35,     2500\n";
        } else if (n == 2) {
            text += " 1:     10,     0,   0,   0,   0,   0,   0,        0\n"
                    " 2:     20,     0,   0,   0,   0,   0,   0,        7\n";
        } else if (n == 26 && !cut_at_5) {
            // 最大HP rises by 999 / 9 = 111 a level to 1000 at level 10, then
            // halfway to 2000 at 11; level 12 takes key point 7. The step
            // doubles up to level 9 (segment 1) and is halved from level 10.
            text += " 1:      1,     0,   0,   0,   0,   0,   0,        0\n"
                    " 2:    112,     0,   0,   0,   0,   0,   0,   200000\n"
                    " 3:    223,     0,   0,   0,   0,   0,   0,   600000\n"
                    " 4:    334,     0,   0,   0,   0,   0,   0,  1400000\n"
                    " 5:    445,     0,   0,   0,   0,   0,   0,  3000000\n"
                    " 6:    556,     0,   0,   0,   0,   0,   0,  6200000\n"
                    " 7:    667,     0,   0,   0,   0,   0,   0, 12600000\n"
                    " 8:    778,     0,   0,   0,   0,   0,   0, 25400000\n"
                    " 9:    889,     0,   0,   0,   0,   0,   0, 51000000\n"
                    "10:   1000,     0,   0,   0,   0,   0,   0, 102200000\n"
                    "11:   1500,     0,   0,   0,   0,   0,   0, 127800000\n"
                    "12:  65535,     0,   0,   0,   0,   0, 1000, 140600000\n";
        }
    }
    return text;
}

}  // namespace

TEST(Game6Characters, ResistanceAndEquipmentReportsMatchTheirFormats) {
    scratch dir;
    run_result r = analyse(vl6analyzer, dir, character_image());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    std::string regist = "No.      名前       火炎 閃光 爆発 冷気 真空 電撃 幻惑 催眠 昇天 退散 MP吸 呪封 混乱 守減   毒 "
                         "動封 踊封   炎 吹雪 岩石 麻痺 軍隊\n";
    std::string equip = "No." + std::string(6, ' ') + "名前" + std::string(7, ' ') + "武器" + std::string(16, ' ') +
                        "鎧" + std::string(18, ' ') + "盾" + std::string(18, ' ') + "兜" + std::string(18, ' ') +
                        "装飾品\n";
    const std::string blank18(18, ' ');
    for (int c = 0; c < 82; ++c) {
        std::string prefix = fmt("%03d(%02X): ", c, c) + name_column(c) + " : ";
        switch (c) {
        case 1:
            regist += prefix + "   1,   2,   3,   2,   3,   0,   1,   3,   0,   1,   2,   0,   1,   2,   1,   2,   3,"
                               "   0,   2,   1,   0,   3\n";
            equip += prefix + "ツルギ" + std::string(12, ' ') + ", タテ" + std::string(14, ' ') + ", " + hyphens + ", " +
                     blank18 + ", ナガイナガイヨロイデス\n";
            break;
        case 3:
            regist += prefix + "   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,"
                               "   0,   3,   3,   3,   3\n";
            equip += prefix + hyphens + ", " + hyphens + ", サイゴ" + std::string(12, ' ') + ", " + hyphens + ", " +
                     hyphens + "\n";
            break;
        case 81:
            regist += prefix + " " + zero_resists() + "\n";
            equip += prefix + "サイゴ" + std::string(12, ' ') + ", " + hyphens + ", " + hyphens + ", " + hyphens +
                     ", ツルギ" + std::string(12, ' ') + "\n";
            break;
        default:
            regist += prefix + " " + zero_resists() + "\n";
            equip += prefix + hyphens + ", " + hyphens + ", " + hyphens + ", " + hyphens + ", " + hyphens + "\n";
        }
    }
    EXPECT_EQ(read_file(dir / "vl6chrregist.txt"), report(regist));
    EXPECT_EQ(read_file(dir / "vl6chrequip.txt"), report(equip));
}

TEST(Game6Characters, LevelUpReportMatchesItsFormat) {
    scratch dir;
    run_result r = analyse(vl6analyzer, dir, character_image());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "vl6chrlvup.txt"), report(expected_lvup(false)));
}

// Table 5 claims 100 levels: it is not expanded and neither is any table
// after it, not even table 6 with a proper record or table 26; the tables
// before it are complete.
TEST(Game6Characters, LevelCountAbove99LeavesThatTableAndLaterOnesWithoutRows) {
    romgen::bytes rom = character_image();
    levelup_record too_long = short_table();
    too_long.max_level(100);
    romgen::put(rom, levelup_at(5), too_long.b);
    romgen::put(rom, levelup_at(6), short_table().b);

    scratch dir;
    run_result r = analyse(vl6analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "vl6chrlvup.txt"), report(expected_lvup(true)));
}

// ---- Unpacking a party-character record ------------------------------------

// Each resistance is two bits at the byte and shift listed here, in report
// column order. Setting one field alone must move only its own column.
TEST(Game6CharactersUnpack, EachResistanceComesFromItsOwnTwoBits) {
    struct field {
        const char *name;
        int byte, shift;
    };
    const field fields[22] = {
        {"火炎", 7, 2},  {"閃光", 7, 4},  {"爆発", 7, 6},  {"冷気", 8, 0},  {"真空", 8, 2},  {"電撃", 8, 4},
        {"幻惑", 8, 6},  {"催眠", 9, 0},  {"昇天", 9, 2},  {"退散", 9, 4},  {"MP吸", 9, 6},  {"呪封", 10, 0},
        {"混乱", 10, 2}, {"守減", 10, 4}, {"毒", 11, 0},   {"動封", 11, 2}, {"踊封", 11, 4}, {"炎", 11, 6},
        {"吹雪", 12, 0}, {"岩石", 12, 2}, {"麻痺", 12, 4}, {"軍隊", 12, 6},
    };
    for (int i = 0; i < 22; ++i) {
        for (unsigned value : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(fields[i].name) + " = " + std::to_string(value));
            unsigned char record[27] = {};
            record[fields[i].byte] = static_cast<unsigned char>(value << fields[i].shift);
            game6::party_character c{};
            game6::unpack_character(record, &c);
            std::vector<std::int32_t> expected(22, 0);
            expected[i] = static_cast<std::int32_t>(value);
            EXPECT_EQ(std::vector<std::int32_t>(c.resist, c.resist + 22), expected);
        }
    }
}

TEST(Game6CharactersUnpack, UnusedBitsAreIgnoredAndEquipmentIsBytes16To20) {
    unsigned char record[27];
    for (unsigned char &b : record)
        b = 0xFF;
    // Clear every resistance field, leaving byte 7 bits 1-0 and byte 10 bits
    // 7-6 set.
    record[7] = 0x03;
    record[8] = record[9] = record[11] = record[12] = 0x00;
    record[10] = 0xC0;
    const unsigned char equipment[5] = {1, 128, 255, 7, 42};
    for (int e = 0; e < 5; ++e)
        record[16 + e] = equipment[e];
    game6::party_character c{};
    game6::unpack_character(record, &c);
    EXPECT_EQ(std::vector<std::int32_t>(c.resist, c.resist + 22), std::vector<std::int32_t>(22, 0));
    EXPECT_EQ(std::vector<std::int32_t>(c.equipment, c.equipment + 5), (std::vector<std::int32_t>{1, 128, 255, 7, 42}));
}

// ---- Expanding a level-up record -------------------------------------------

TEST(Game6CharactersLevelup, KeyLevelsGetTheirValuesAndLevelsBetweenAreSpreadLinearly) {
    // Key levels 10, 20 and then 30 = M. 最大HP 10 / 100 / 200 / 250 / ... /
    // 300 at key point 7; 力 falls from 100 at level 10 to 95 at level 20;
    // the others are constant, with 守 and 賢 apart to show their order.
    levelup_record r;
    r.key_levels({10, 20, 30, 30, 30, 30}).max_level(30);
    r.points(hp, {10, 100, 200, 250, 250, 250, 250, 300});
    r.points(strength, {100, 100, 95, 95, 95, 95, 95, 95});
    r.points(mp, {2, 2, 2, 2, 2, 2, 2, 2});
    r.points(agility, {3, 3, 3, 3, 3, 3, 3, 3});
    r.points(wisdom, {7, 7, 7, 7, 7, 7, 7, 7});
    r.points(defence, {9, 9, 9, 9, 9, 9, 9, 9});
    r.points(style, {11, 11, 11, 11, 11, 11, 11, 11});
    game6::levelup_block block{};
    ASSERT_TRUE(game6::expand_levelup(r.b.data(), &block));
    ASSERT_EQ(block.row_count, 30);

    struct level_case {
        int level;
        std::int32_t hp, strength;
    };
    const level_case cases[] = {
        {1, 10, 100},   // key point 0
        {5, 50, 100},   // 10 + 90 x 4 / 9
        {10, 100, 100}, // key point 1
        {13, 130, 99},  // 100 - 15 / 10: toward the earlier value
        {15, 150, 98},  // 100 - 25 / 10
        {19, 190, 96},  // 100 - 45 / 10
        {20, 200, 95},  // key point 2
        {25, 225, 95},  // 200 + 50 x 5 / 10
        {29, 245, 95},
        {30, 300, 95},  // M: key point 7
    };
    for (const level_case &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(stats(block.rows[c.level - 1]), (std::vector<std::int32_t>{c.hp, 2, c.strength, 3, 9, 7, 11}));
    }
}

TEST(Game6CharactersLevelup, KeyLevelsAboveTheMaximumAreLoweredToIt) {
    // All six key levels lie above M = 5: every one becomes 5, so levels 1
    // to 4 spread key points 0 and 1 over 4 levels, and level 5 takes key
    // point 7, not key point 1.
    levelup_record r;
    r.key_levels({200, 100, 50, 6, 7, 255}).max_level(5);
    r.points(hp, {0, 40, 1, 1, 1, 1, 1, 77});
    game6::levelup_block block{};
    ASSERT_TRUE(game6::expand_levelup(r.b.data(), &block));
    ASSERT_EQ(block.row_count, 5);
    const std::int32_t hp_by_level[5] = {0, 10, 20, 30, 77};
    for (int L = 1; L <= 5; ++L)
        EXPECT_EQ(block.rows[L - 1].stats[0], hp_by_level[L - 1]) << "level " << L;
}

TEST(Game6CharactersLevelup, ExperienceStepGrowsByTheFactorOfEachLevelsSegment) {
    struct experience_case {
        const char *what;
        levelup_record record;
        std::vector<std::pair<int, std::int32_t>> expected;  // level, experience
    };
    const experience_case cases[] = {
        {"step 10 x 40/32: steps 10, 12, 15",
         levelup_record().first_step(10).key_levels({50, 50, 50, 50, 50, 50}).growth({40, 0, 0, 0, 0, 0, 0}).max_level(4),
         {{1, 0}, {2, 10}, {3, 22}, {4, 37}}},
        // Level 2 lies in segment 1 (x 2); level 3 starts segment 2 (x 1/2).
        {"factor changes with the segment",
         levelup_record().first_step(8).key_levels({3, 6, 6, 6, 6, 6}).growth({64, 16, 255, 255, 255, 255, 255}).max_level(6),
         {{1, 0}, {2, 8}, {3, 24}, {4, 32}, {5, 36}, {6, 38}}},
        // 16777215 x 255 wraps to -16777471 in 32 bits, / 32 gives -524295
        // (toward zero); the next products wrap again, the step changing
        // sign back and forth.
        {"products wrap in 32 bits",
         levelup_record().first_step(0xFFFFFF).key_levels({99, 99, 99, 99, 99, 99}).growth({255, 255, 255, 255, 255, 255, 255}).max_level(99),
         {{1, 0}, {2, 16777215}, {3, 16252920}, {4, 12074945}, {5, -21218293}, {6, -18088328}, {7, 6853580},
          {8, 71391681}, {20, 104963953}, {50, 139895159}, {98, 302844776}, {99, 282587871}}},
        // The step doubles to 67108860 and then stays; the running total
        // passes 2^31 - 1 at level 35 and wraps.
        {"sums wrap in 32 bits",
         levelup_record().first_step(0xFFFFFF).key_levels({4, 99, 99, 99, 99, 99}).growth({64, 32, 0, 0, 0, 0, 0}).max_level(99),
         {{2, 16777215}, {3, 50331645}, {4, 117440505}, {34, 2130706305}, {35, -2097152131}, {98, 2130706049},
          {99, -2097152387}}},
    };
    for (const experience_case &c : cases) {
        SCOPED_TRACE(c.what);
        game6::levelup_block block{};
        ASSERT_TRUE(game6::expand_levelup(c.record.b.data(), &block));
        ASSERT_EQ(block.row_count, c.record.b[176]);
        for (const auto &[level, experience] : c.expected)
            EXPECT_EQ(block.rows[level - 1].experience, experience) << "level " << level;
    }
}

TEST(Game6CharactersLevelup, LevelCounts) {
    levelup_record r;
    r.first_step(500).key_levels({20, 40, 60, 80, 90, 95}).growth({64, 64, 64, 64, 64, 64, 64});
    r.points(hp, {1, 2, 3, 4, 5, 6, 7, 8}).points(style, {10, 20, 30, 40, 50, 60, 70, 80});

    struct count_case {
        unsigned m;
        bool expanded;
        int row_count;
    };
    for (const count_case &c : {count_case{0, true, 0}, count_case{1, true, 1}, count_case{99, true, 99},
                                count_case{100, false, 0}, count_case{255, false, 0}}) {
        SCOPED_TRACE(c.m);
        r.max_level(c.m);
        game6::levelup_block block{};
        EXPECT_EQ(game6::expand_levelup(r.b.data(), &block), c.expanded);
        EXPECT_EQ(block.row_count, c.row_count);
        if (c.row_count > 0) {
            // The last level is key point 7, whatever the key levels.
            const game6::levelup_row &last = block.rows[c.row_count - 1];
            EXPECT_EQ(stats(last), (std::vector<std::int32_t>{8, 0, 0, 0, 0, 0, 80}));
        }
    }
    // One level only: key point 7 and no experience, whatever the step.
    r.max_level(1);
    game6::levelup_block one{};
    game6::expand_levelup(r.b.data(), &one);
    EXPECT_EQ(one.rows[0].experience, 0);
}

// Key levels out of order can put level L in a segment of length 0; the
// table then ends with the level before L.
TEST(Game6CharactersLevelup, ZeroLengthSegmentEndsTheTableBeforeIt) {
    struct broken_case {
        std::array<unsigned, 6> keys;
        int row_count;
    };
    const broken_case cases[] = {
        {{6, 6, 3, 8, 8, 8}, 2},  // level 3: p = 2, key points 1 and 2 both at 6
        {{7, 2, 2, 2, 2, 2}, 1},  // level 2: p = 6, key points 5 and 6 both at 2
        {{5, 3, 0, 0, 0, 0}, 0},  // level 1: the four zeros count, p = 5
    };
    for (const broken_case &c : cases) {
        SCOPED_TRACE(c.row_count);
        levelup_record r;
        r.first_step(7).key_levels(c.keys).growth({64, 64, 64, 64, 64, 64, 64}).max_level(10);
        r.points(hp, {10, 60, 70, 80, 90, 90, 90, 99});
        game6::levelup_block block{};
        EXPECT_TRUE(game6::expand_levelup(r.b.data(), &block));
        EXPECT_EQ(block.row_count, c.row_count);
    }
    // The rows before the stop are complete: level 2 is a fifth of the way
    // from key point 0 (level 1) to key point 1 (level 6).
    game6::levelup_block block{};
    game6::expand_levelup(broken_table().b.data(), &block);
    ASSERT_EQ(block.row_count, 2);
    EXPECT_EQ(block.rows[0].stats[0], 10);
    EXPECT_EQ(block.rows[0].experience, 0);
    EXPECT_EQ(block.rows[1].stats[0], 20);
    EXPECT_EQ(block.rows[1].experience, 7);
}

// A segment that runs backward (a later key level below an earlier one) has
// a length below 0, not 0: the interpolation goes on over it as the formula
// gives, without stopping the table.
TEST(Game6CharactersLevelup, BackwardSegmentIsInterpolatedAsStored) {
    levelup_record r;
    r.first_step(7).key_levels({5, 3, 10, 10, 10, 10}).growth({32, 32, 32, 32, 32, 32, 32}).max_level(10);
    r.points(hp, {10, 50, 30, 100, 100, 100, 100, 100});
    game6::levelup_block block{};
    ASSERT_TRUE(game6::expand_levelup(r.b.data(), &block));
    ASSERT_EQ(block.row_count, 10);
    // Levels 3 and 4 count key points 0 and 2 (p = 2): 50 + (30 - 50) x t / (3 - 5)
    // with t = -2 and -1; from level 5 on, key point 2 (level 3) to key point 3.
    const std::int32_t expected_hp[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int L = 0; L < 10; ++L) {
        EXPECT_EQ(block.rows[L].stats[0], expected_hp[L]) << "level " << L + 1;
        EXPECT_EQ(block.rows[L].experience, 7 * L) << "level " << L + 1;
    }
}
