// vl5analyzer's monster reports, compared whole against text derived by
// hand from the row formats.
#include "support.h"
#include "tools/romgen/game5.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g5 = romgen::game5;

namespace {


constexpr std::size_t monster_at(int k) { return 0x118000 + 25 * k; }

romgen::bytes monster_image() {
    romgen::bytes rom = g5::blank_image();
    std::vector<romgen::bytes> monsters(235);
    monsters[0] = g5::codes("プルプル");
    monsters[1] = g5::codes("ナガイナマエノモンスター");
    monsters[234] = g5::codes("サイゴ");
    g5::put_monster_names(rom, monsters);
    g5::put_item_names(rom, {g5::codes("クサノハ"), {}, {}, {}, {}, g5::codes("ツエ")});

    // Monster 0: raw HP 2045 (byte 3 0xFD, byte 10 bits 2-0 = 7), the
    // experience bytes 0x10 0x27, MP 200 and agility 255.
    romgen::put(rom, monster_at(0), {0xFF, 0x00, 0x00, 0xFD, 200, 0x10, 0x27});
    romgen::put8(rom, monster_at(0) + 10, 0x07);
    // Monster 1: raw HP 2046; byte 8 all set with bytes 1, 2 and 7 clear.
    romgen::put8(rom, monster_at(1) + 3, 0xFE);
    romgen::put8(rom, monster_at(1) + 8, 0xFF);
    romgen::put8(rom, monster_at(1) + 10, 0x07);
    // Monster 2: raw HP 2047, a different value in the resistance columns
    // with the unused neighbour bits set, item 5 at difficulty 7.
    romgen::put8(rom, monster_at(2) + 3, 0xFF);
    romgen::put8(rom, monster_at(2) + 10, 0x07);
    romgen::put(rom, monster_at(2) + 12, {0x5B, 0x1B, 0xE4, 0x6C, 0xDB});
    romgen::put8(rom, monster_at(2) + 9, 0x38);
    romgen::put8(rom, monster_at(2) + 23, 5);
    // Monster 3: the widest experience, gold and attack, HP 291, no drop.
    romgen::put(rom, monster_at(3) + 1, {0xFF, 0xFF, 0x23, 0x00, 0xFF, 0xFF, 0xFF, 0x8C});
    romgen::put8(rom, monster_at(3) + 10, 0x01);
    romgen::put8(rom, monster_at(3) + 23, 255);
    // Monster 4 drops item 216, which has no name.
    romgen::put8(rom, monster_at(4) + 23, 216);
    return rom;
}

std::string zero_resists() { return zero_columns(18); }

}  // namespace

TEST(Game5Monsters, ReportsMatchTheirFormatsByteForByte) {
    scratch dir;
    run_result r = analyse(vl5analyzer, dir, monster_image());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");

    std::string param = "No.      名前                     HP     MP     Ex      G 攻撃力 守備力 素早さ\n";
    std::string regist = "No.      名前                 火炎 閃光 爆発 冷気 真空 電撃 昇天 催眠 幻惑 退散 守減 MP吸 呪封 "
                         "混乱 自爆 不明   毒 動封\n";
    std::string item = "No.      名前                 難度   道具\n";
    // Every unnamed record is blank but the last, which is named.
    auto prefix = [](int k) { return row_number(k) + name_field(k == 234 ? "サイゴ" : "", 18); };
    param += report_rows(
        235, [&](int k) { return prefix(k) + " :      0,     0,     0,     0,     0,     0,     0\n"; },
        {
            {0, "000(00): プルプル           :   9000,   200, 10000,     0,     0,     0,   255\n"},
            {1, "001(01): ナガイナマエノモンスター :   4500,     0,     0,   768,   256,   256,     0\n"},
            {2, "002(02):                    :   2047,     0,     0,     0,     0,     0,     0\n"},
            {3, "003(03):                    :    291,     0, 65535,  1023,   511,   255,     0\n"},
        });
    regist += report_rows(
        235, [&](int k) { return prefix(k) + " :  " + zero_resists() + "\n"; },
        {
            {0, "000(00): プルプル           :  " + zero_resists() + "\n"},
            {1, "001(01): ナガイナマエノモンスター :  " + zero_resists() + "\n"},
            {2, "002(02):                    :    1,   2,   3,   0,   1,   2,   3,   3,   2,   1,   0,   1,   2,"
                "   3,   0,   3,   1,   2\n"},
        });
    item += report_rows(235, [&](int k) { return prefix(k) + " :    0,  クサノハ          \n"; },
                        {
                            {0, "000(00): プルプル           :    0,  クサノハ          \n"},
                            {1, "001(01): ナガイナマエノモンスター :    0,  クサノハ          \n"},
                            {2, "002(02):                    :    7,  ツエ              \n"},
                            {3, "003(03):                    :    0,  ------------------\n"},
                            {4, "004(04):                    :    0,                    \n"},
                        });
    EXPECT_EQ(read_file(dir / "vl5monparam.txt"), report(param));
    EXPECT_EQ(read_file(dir / "vl5monregist.txt"), report(regist));
    EXPECT_EQ(read_file(dir / "vl5monitem.txt"), report(item));
}
