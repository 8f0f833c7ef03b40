// vl3analyzer's monster table and its reports monparam, monregist and
// monitem, compared whole against text derived from the row formats.
#include "analyzers/game3/game3.h"
#include "support.h"
#include "tools/romgen/game3.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g3 = romgen::game3;

namespace {


constexpr std::size_t monster_at(int k) { return 0x20000 + 37 * k; }

// Strings: 0 empty (what unnamed records name), then the made-up names.
romgen::bytes monster_image() {
    romgen::bytes rom = g3::blank_image();
    g3::put_system_strings(rom, {{}, g3::codes("ヌメリコ"), g3::codes("クサノハ"), g3::codes("ナガイナマエノモンスター"),
                          g3::codes("ラスト")});
    g3::name_monster(rom, 1, 1);
    g3::name_monster(rom, 2, 3);
    g3::name_monster(rom, 159, 4);
    g3::name_monster(rom, 5, 958);  // no such string
    g3::name_item(rom, 1, 2);

    // Monster 1: every numeric field at its widest; drops item 1 at
    // difficulty 7.
    romgen::put(rom, monster_at(1) + 2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 200, 1});
    romgen::put8(rom, monster_at(1) + 29, 0x38);
    romgen::put(rom, monster_at(1) + 34, {0x10, 0x27});

    // Monster 2: attack alone; 真空 3, 電撃 2, 昇天 1, 自爆 0; a name
    // longer than its column.
    romgen::put(rom, monster_at(2) + 5, {0x00, 0xFC, 0x0F, 0x00});
    romgen::put8(rom, monster_at(2) + 31, 0x1B);

    // Monster 3: a different value in the resistance columns, the bits no
    // report uses all set; drops item 9, which has an empty name.
    romgen::put8(rom, monster_at(3) + 8, 0xC0);
    romgen::put8(rom, monster_at(3) + 9, 0xFF);
    romgen::put8(rom, monster_at(3) + 13, 0xFF);
    romgen::put(rom, monster_at(3) + 23, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F});
    romgen::put(rom, monster_at(3) + 30, {0x68, 0x39, 0xE4, 0x1B});
    romgen::put8(rom, monster_at(3) + 36, 0xFF);
    romgen::put8(rom, monster_at(3) + 12, 9);

    // Monster 159: drops item 230, beyond the item table.
    romgen::put8(rom, monster_at(159) + 12, 230);
    return rom;
}

std::string zero_resists() { return zero_columns(14); }

}  // namespace

TEST(Game3Monsters, ReportsMatchTheirFormatsByteForByte) {
    scratch dir;
    run_result r = analyse(vl3analyzer, dir, monster_image());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");

    std::string param = "No.      名前                 Lv     HP     MP     Ex      G 攻撃力 守備力 素早さ\n";
    std::string regist = "No.      名前               炎系 冷気 真空 電撃 昇天 自爆 催眠 呪封 守減 幻惑 MP吸 混乱 減速 "
                         "退散\n";
    std::string item = "No.      名前               難度   道具\n";
    const std::string zeros = ":    0,     0,     0,     0,     0,     0,     0,     0\n";
    param += report_rows(160, [&](int k) { return row_number(k) + "                 " + zeros; },
                         {
                             {1, "001(01): ヌメリコ         :   63, 10000,   200, 65535,  1023,  1023,  1023,   255\n"},
                             {2, "002(02): ナガイナマエノモンスター :    0,     0,     0,     0,     0,  1023,     0,     0\n"},
                             {3, "003(03):                  " + zeros},
                             {159, "159(9F): ラスト           " + zeros},
                         });
    regist += report_rows(
        160, [](int k) { return row_number(k) + "                 :  " + zero_resists() + "\n"; },
        {
            {1, "001(01): ヌメリコ         :  " + zero_resists() + "\n"},
            {2, "002(02): ナガイナマエノモンスター :    0,   0,   3,   2,   1,   0,   0,   0,   0,   0,   0,   0,"
                "   0,   0\n"},
            {3, "003(03):                  :    2,   1,   1,   2,   3,   0,   0,   1,   2,   3,   3,   2,"
                "   1,   0\n"},
            {159, "159(9F): ラスト           :  " + zero_resists() + "\n"},
        });
    item += report_rows(160, [](int k) { return row_number(k) + "                 :    0,  ------------------\n"; },
                        {
                            {1, "001(01): ヌメリコ         :    7,  クサノハ          \n"},
                            {2, "002(02): ナガイナマエノモンスター :    0,  ------------------\n"},
                            {3, "003(03):                  :    0,                    \n"},
                            {159, "159(9F): ラスト           :    0,                    \n"},
                        });
    EXPECT_EQ(read_file(dir / "vl3monparam.txt"), report(param));
    EXPECT_EQ(read_file(dir / "vl3monregist.txt"), report(regist));
    EXPECT_EQ(read_file(dir / "vl3monitem.txt"), report(item));
}

// The bit fields one at a time: each case sets some record bytes and names
// the fields it expects.
TEST(Game3Monsters, UnpackTakesEachFieldFromItsBits) {
    struct field_case {
        const char *what;
        std::vector<std::pair<int, unsigned char>> bytes;
        std::vector<std::pair<std::int32_t game3::monster::*, std::int32_t>> fields;
    };
    using m = game3::monster;
    const field_case cases[] = {
        {"level below the two flags", {{2, 0x80}}, {{&m::level, 0}, {&m::undead, 1}, {&m::dragon, 0}}},
        {"dragon flag", {{2, 0x45}}, {{&m::level, 5}, {&m::undead, 0}, {&m::dragon, 1}}},
        {"gold, low ten bits", {{5, 0xFF}, {6, 0x03}}, {{&m::gold, 1023}, {&m::attack, 0}}},
        {"attack, middle ten bits", {{6, 0x04}, {7, 0x08}}, {{&m::gold, 0}, {&m::attack, 1 + 512}, {&m::defence, 0}}},
        {"defence, top ten of thirty", {{7, 0x10}, {8, 0xE0}}, {{&m::attack, 0}, {&m::defence, 1 + 512}}},
        {"agility, MP, drop", {{10, 9}, {11, 8}, {12, 7}}, {{&m::agility, 9}, {&m::mp, 8}, {&m::drop_item, 7}}},
        {"byte 29", {{29, 0xAD}}, {{&m::action_count, 2}, {&m::drop_difficulty, 5}, {&m::evasion, 5}}},
        {"byte 28 top bits", {{28, 0xFF}}, {{&m::judgement, 3}}},
        {"byte 30 flags", {{30, 0x0E}}, {{&m::focus, 1}, {&m::recovery, 2}}},
        {"HP and experience", {{3, 0x39}, {4, 0x30}, {34, 0xFF}, {35, 0xFF}}, {{&m::experience, 12345}, {&m::hp, 65535}}},
    };
    for (const field_case &c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char record[37] = {};
        for (const auto &b : c.bytes)
            record[b.first] = b.second;
        game3::monster out{};
        game3::unpack_monster(record, &out);
        for (const auto &f : c.fields)
            EXPECT_EQ(out.*f.first, f.second);
    }
}

// Eight 9-bit actions across bytes 14-22: action k is bits 9k..9k+8.
TEST(Game3Monsters, ActionsAreNineBitFieldsOfOneBitString) {
    const int actions[8] = {0x155, 0x0AA, 0x1FF, 0x100, 0x001, 0x0F0, 0x10F, 0x1C3};
    romgen::bytes rom(0x20000 + 37, 0);
    g3::monster_fields f;
    for (int k = 0; k < 8; ++k)
        f.actions[k] = static_cast<unsigned>(actions[k]);
    g3::put_monster(rom, 0, f);
    game3::monster out{};
    game3::unpack_monster(rom.data() + 0x20000, &out);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(out.actions[k], actions[k]) << k;
    // Action 0 is byte 14 and bit 0 of byte 15 as its ninth bit.
    unsigned char first[37] = {};
    first[14] = 0xFF;
    first[15] = 0x01;
    game3::unpack_monster(first, &out);
    EXPECT_EQ(out.actions[0], 511);
    EXPECT_EQ(out.actions[1], 0);
    // Action 7 is bit 7 of byte 21 and byte 22 above it.
    unsigned char record[37] = {};
    record[21] = 0x80;
    record[22] = 0x01;
    game3::unpack_monster(record, &out);
    EXPECT_EQ(out.actions[7], 3);
    EXPECT_EQ(out.actions[6], 0);
}
