// vl6analyzer's monster reports, compared whole against text derived by
// hand from the row formats.
#include "support.h"
#include "tools/romgen/game6.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g6 = romgen::game6;

namespace {

// Monster records are 42 bytes each, so monster 1 starts at 0x20154 + 0x2A = 0x2017E. The byte
// offsets added below count from the start of the record.
constexpr std::size_t monster_at(int k) { return 0x20154 + 42 * k; }

// Strings: 0 empty (what unnamed records name), then the made-up names.
romgen::bytes monster_image() {
    romgen::bytes rom = g6::blank_image();
    g6::put_system_strings(rom, {{}, g6::codes("ドロドロ"), g6::codes("クスリ"), g6::codes("ナガイナマエノモンスター"),
                          g6::codes("ラスト")});
    g6::name_monster(rom, 1, 1);
    g6::name_monster(rom, 2, 3);
    g6::name_monster(rom, 255, 4);
    g6::name_item(rom, 5, 2);

    // Monster 1: every numeric field at its widest.
    romgen::put(rom, monster_at(1) + 12, {0xFF, 0xFF, 0xFF, 0x03, 0x34, 0x02, 0xF0, 0xFF});
    romgen::put8(rom, monster_at(1) + 31, 200);
    romgen::put(rom, monster_at(1) + 36, {0x10, 0x27, 0xFF, 0xFF});

    // Monster 2: gold bits clear, 幻惑 and 催眠 at 3; drop item 5 at
    // difficulty 7; a name longer than its column.
    romgen::put(rom, monster_at(2) + 18, {0x0F, 0x00});
    romgen::put8(rom, monster_at(2) + 15, 0x1C);
    romgen::put8(rom, monster_at(2) + 32, 5);

    // Monster 3: a different value in every resistance column, with the
    // unused neighbour bits set; drops item 9, which has an empty name.
    romgen::put8(rom, monster_at(3) + 1, 0xF6);
    romgen::put8(rom, monster_at(3) + 3, 0x08);
    romgen::put8(rom, monster_at(3) + 5, 0x0C);
    romgen::put8(rom, monster_at(3) + 7, 0x04);
    romgen::put8(rom, monster_at(3) + 9, 0x08);
    romgen::put8(rom, monster_at(3) + 11, 0x0C);
    romgen::put8(rom, monster_at(3) + 18, 0x09);
    romgen::put8(rom, monster_at(3) + 21, 0x4F);
    romgen::put8(rom, monster_at(3) + 23, 0x4E);
    romgen::put(rom, monster_at(3) + 24, {0x9C, 0xE7, 0xFD});
    romgen::put8(rom, monster_at(3) + 32, 9);
    return rom;
}

std::string zero_resists() { return zero_columns(22); }

}  // namespace

TEST(Game6Monsters, ReportsMatchTheirFormatsByteForByte) {
    scratch dir;
    run_result r = analyse(vl6analyzer, dir, monster_image());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");

    std::string param = "No.      名前                   Lv     HP     MP     Ex      G 攻撃力 守備力 素早さ\n";
    std::string regist =
        "No.      名前                 火炎 閃光 爆発 冷気 真空 電撃 幻惑 催眠 昇天 退散 MP吸 呪封 混乱 守減   毒 "
        "動封 踊封   炎 吹雪 岩石 麻痺 軍隊\n";
    std::string item = "No.      名前                 難度   道具\n";
    // The rows listed by number replace the lambda's default row. Monster 3 is not listed, so its
    // default row also checks that the resistance bits in byte 18 do not leak into G.
    param += report_rows(
        256, [](int k) { return row_number(k) + "                   :    0,     0,     0,     0,     0,     0,     0,     0\n"; },
        {
            {1, "001(01): ドロドロ           :  127, 10000,   200, 65535,  4095,  1023,   564,   511\n"},
            {2, "002(02): ナガイナマエノモンスター :    0,     0,     0,     0,     0,     0,     0,     0\n"},
            {255, "255(FF): ラスト             :    0,     0,     0,     0,     0,     0,     0,     0\n"},
        });
    regist += report_rows(
        256, [](int k) { return row_number(k) + "                   :  " + zero_resists() + "\n"; },
        {
            {1, "001(01): ドロドロ           :  " + zero_resists() + "\n"},
            {2, "002(02): ナガイナマエノモンスター :    0,   0,   0,   0,   0,   0,   3,   3,   0,   0,   0,   0,"
                "   0,   0,   0,   0,   0,   0,   0,   0,   0,   0\n"},
            {3, "003(03):                    :    1,   2,   3,   1,   2,   3,   1,   2,   3,   1,   2,   3,   1,"
                "   2,   3,   1,   2,   3,   1,   2,   3,   1\n"},
            {255, "255(FF): ラスト             :  " + zero_resists() + "\n"},
        });
    // Drop item 0 prints dashes, while item 9 prints blanks because it is a real item whose name
    // is empty.
    item += report_rows(256, [](int k) { return row_number(k) + "                   :    0,  ------------------\n"; },
                        {
                            {1, "001(01): ドロドロ           :    0,  ------------------\n"},
                            {2, "002(02): ナガイナマエノモンスター :    7,  クスリ            \n"},
                            {3, "003(03):                    :    0,                    \n"},
                            {255, "255(FF): ラスト             :    0,  ------------------\n"},
                        });
    EXPECT_EQ(read_file(dir / "vl6monparam.txt"), report(param));
    EXPECT_EQ(read_file(dir / "vl6monregist.txt"), report(regist));
    EXPECT_EQ(read_file(dir / "vl6monitem.txt"), report(item));
}
