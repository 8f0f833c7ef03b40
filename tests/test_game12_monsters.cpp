// Games-1/2 monster tables: the record's bit fields and the four row-table
// reports of both programs, compared whole with text built from the header
// lines and row formats.
#include "analyzers/game12/game12.h"
#include "support.h"
#include "tools/romgen/game12.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g12 = romgen::game12;

namespace {

struct named_monster {
    int index;
    std::string name;  // UTF-8
    g12::monster_fields fields;
};

// Rows of every monster of the game: the listed ones with their name and
// fields, the others all zeros with an empty name.
template <typename Row>
std::string rows_of(int count, const std::vector<named_monster> &listed, Row row) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        g12::monster_fields f;
        std::string name;
        for (const named_monster &m : listed) {
            if (m.index == k) {
                f = m.fields;
                name = m.name;
            }
        }
        text += fmt("%03d(%02X): ", k, k) + name_field(name, 14) + " :  " + row(k, f);
    }
    return text;
}

romgen::bytes image_with(int game, const std::vector<named_monster> &listed) {
    romgen::bytes rom = g12::blank_image();
    for (const named_monster &m : listed) {
        g12::put_monster(rom, game, m.index, m.fields);
        g12::name_monster(rom, game, m.index, g12::codes(m.name));
    }
    return rom;
}

g12::monster_fields sample() {
    g12::monster_fields f;
    f.hp = 200;
    f.mp = 12;
    f.experience = 0xFFFF;
    f.gold = 1023;
    f.attack = 255;
    f.defence = 254;
    f.agility = 1;
    unsigned resist[6] = {7, 0, 5, 1, 6, 3};
    std::copy(resist, resist + 6, f.resist);
    unsigned actions[8] = {31, 0, 1, 30, 17, 31, 0, 31};
    std::copy(actions, actions + 8, f.actions);
    f.drop_item = 64;
    f.drop_difficulty = 3;
    f.evasion = 15;
    f.judgement = 3;
    return f;
}

const std::string monparam_header = "No.      名前                 HP     MP     Ex      G 攻撃力 守備力 素早さ\n";

std::string monparam_row(const g12::monster_fields &f, int hp) {
    return fmt("%5d, %5d, %5ld, %5d, %5d, %5d, %5d\n", hp, f.mp, static_cast<long>(f.experience), f.gold, f.attack,
               f.defence, f.agility);
}

const std::string monregist_header = "No.      名前             攻撃 催眠 呪封 昇天 幻惑 守減\n";
std::string monregist_row(int, const g12::monster_fields &f) {
    return fmt("%3d, %3d, %3d, %3d, %3d, %3d\n", f.resist[0], f.resist[1], f.resist[2], f.resist[3], f.resist[4],
               f.resist[5]);
}

const std::string monmisc_header = "No.      名前             回避 判断\n";
std::string monmisc_row(int, const g12::monster_fields &f) { return fmt("%3d, %3d\n", f.evasion, f.judgement); }

}  // namespace

TEST(Game12Monsters, EveryFieldComesFromItsBits) {
    // All bits set but the ones of one field at a time would hide a field
    // read from the wrong bits; a record of distinct values and its
    // neighbour bits set shows them.
    unsigned char record[18];
    for (int i = 0; i < 18; ++i)
        record[i] = static_cast<unsigned char>(0x11 * (i + 1));
    record[14] = 0xB7;  // gold bits 8-9 = 2, judgement 3, evasion 7
    record[13] = 0x5F;  // drop difficulty 2, bit 7 clear, action 31
    game12::monster m{};
    game12::unpack_monster(record, &m);
    EXPECT_EQ(m.agility, 0x11);
    EXPECT_EQ(m.attack, 0x22);
    EXPECT_EQ(m.defence, 0x33);
    EXPECT_EQ(m.hp, 0x44);
    EXPECT_EQ(m.mp, 0x55);
    EXPECT_EQ(m.gold, 0x66 + 2 * 256);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.resist[i], record[6 + i] >> 5) << i;
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(m.actions[k], record[6 + k] & 0x1F) << k;
    EXPECT_EQ(m.actions[7], 31);
    EXPECT_EQ(m.drop_difficulty, 2);
    EXPECT_EQ(m.evasion, 7);
    EXPECT_EQ(m.judgement, 3);
    EXPECT_EQ(m.drop_item, 0x10 * 0x11 & 0xFF);
    EXPECT_EQ(m.experience, (0x11 * 17 & 0xFF) | (0x11 * 18 & 0xFF) << 8);
    // Bit 7 of byte 13 is not part of the drop difficulty.
    record[13] = 0x80;
    game12::unpack_monster(record, &m);
    EXPECT_EQ(m.drop_difficulty, 0);
}

TEST(Game12Monsters, Game1ReportsEveryMonsterOfItsTable) {
    g12::monster_fields big = sample();
    g12::monster_fields small;
    small.hp = 7;
    small.resist[5] = 7;
    small.evasion = 1;
    const std::vector<named_monster> listed = {
        {0, "ヌメリコ", small},
        {10, "モリグヌメリコ", big},               // 14 bytes: fills the column
        {39, "ゲーリドゲーロムタイト", big},       // 22 bytes: widens its row
    };
    scratch dir;
    run_result r = analyse(vl1analyzer, dir, image_with(1, listed));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");

    EXPECT_EQ(read_file(dir / "vl1monparam.txt"),
              report(monparam_header + rows_of(40, listed, [](int, const g12::monster_fields &f) {
                         return monparam_row(f, static_cast<int>(f.hp));
                     })));
    EXPECT_EQ(read_file(dir / "vl1monregist.txt"), report(monregist_header + rows_of(40, listed, monregist_row)));
    EXPECT_EQ(read_file(dir / "vl1monmisc.txt"), report(monmisc_header + rows_of(40, listed, monmisc_row)));
    EXPECT_FALSE(file_exists(dir / "vl1monitem.txt"));
    // Spot checks of the text above, written out.
    std::string param = read_file(dir / "vl1monparam.txt");
    EXPECT_NE(param.find(report("010(0A): モリグヌメリコ :    200,    12, 65535,  1023,   255,   254,     1\n")),
              std::string::npos);
    EXPECT_NE(param.find(report("039(27): ゲーリドゲーロムタイト :    200,")), std::string::npos);
}

TEST(Game12Monsters, Game2HasDropsAndThreeFixedHitPoints) {
    g12::monster_fields f = sample();
    g12::monster_fields stored = f;
    stored.hp = 99;
    stored.drop_item = 65;  // beyond the 65 items: no name
    const std::vector<named_monster> listed = {
        {0, "ダミョン", f},
        {78, "ヨン", stored},
        {79, "ゴ", stored},
        {80, "ロク", stored},
        {81, "ボス", stored},
    };
    romgen::bytes rom = image_with(2, listed);
    g12::name_item(rom, 64, g12::codes("ヨモのつるぎ"));
    g12::name_item(rom, 0, g12::codes("くさのみ"));
    scratch dir;
    run_result r = analyse(vl2analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    EXPECT_EQ(read_file(dir / "vl2monparam.txt"),
              report(monparam_header + rows_of(82, listed, [](int k, const g12::monster_fields &m) {
                         int hp = k == 79 ? 320 : k == 80 ? 460 : k == 81 ? 1750 : static_cast<int>(m.hp);
                         return monparam_row(m, hp);
                     })));
    // A zero drop is item 0, a real item; 65 and above print blanks.
    EXPECT_EQ(read_file(dir / "vl2monitem.txt"),
              report("No.      名前             難度   道具\n" +
                     rows_of(82, listed, [](int, const g12::monster_fields &m) {
                         std::string item = m.drop_item == 64  ? "ヨモのつるぎ"
                                            : m.drop_item == 0 ? "くさのみ"
                                                               : "";
                         return fmt("%3d,  ", m.drop_difficulty) + name_field(item, 14) + "\n";
                     })));
    std::string param = read_file(dir / "vl2monparam.txt");
    EXPECT_NE(param.find(report("078(4E): ヨン           :     99,")), std::string::npos);
    EXPECT_NE(param.find(report("081(51): ボス           :   1750,")), std::string::npos);
    EXPECT_EQ(read_file(dir / "vl2monregist.txt"), report(monregist_header + rows_of(82, listed, monregist_row)));
    EXPECT_EQ(read_file(dir / "vl2monmisc.txt"), report(monmisc_header + rows_of(82, listed, monmisc_row)));
}
