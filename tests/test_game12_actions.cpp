// Games-1/2 monster actions: the labels and the action report of both
// programs, compared whole with text built from the block format.
#include "analyzers/game12/game12.h"
#include "support.h"
#include "tools/romgen/game12.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g12 = romgen::game12;

namespace {

// Indexed by action code, in UTF-8; sj() converts an entry before it is compared with the
// program's string. Codes 9 to 14 hold the target of a spell instead of an action's name, so in a
// report they follow the spell's name. An empty entry means that nothing is printed in brackets.
const char *const labels[32] = {
    "攻撃", "痛恨の一撃", "毒攻撃", "眠り攻撃", "防御", "逃走", "", "", "", "自分自身", "自分自身",
    "自分自身", "自分以外", "自分以外", "自分以外", "", "", "", "", "", "", "", "", "ひのいき",
    "もえさかるかえん", "はげしいほのお", "どくのいき", "あまいいき", "仲間を呼ぶ", "2回攻撃", "集中攻撃",
    "ふしぎなおどり",
};

// The block of one monster, as UTF-8.
std::string block(int k, const std::string &name, const unsigned (&actions)[8], const std::vector<std::string> &spells) {
    // The monster's number stands in decimal and then in hexadecimal, so monster 39 opens with
    // "[No.039(27): ".
    std::string text = fmt("[No.%03d(%02X): ", k, k) + name + "]\nNo. 行動\n";
    for (int s = 0; s < 8; ++s) {
        unsigned code = actions[s];
        text += fmt("%02d:", s + 1);
        // Codes 6 to 22 cast spells 0 to 16, so code 10 takes spells[4]. A spell without a name
        // adds nothing, not even the space before it: code 8 with spell 2 unnamed leaves a bare
        // "07:" in slot 7.
        if (code >= 6 && code <= 22 && !spells[code - 6].empty())
            text += " " + spells[code - 6];
        // Tested apart from the spell, because one slot can show both: code 10 gives "ジュモン04
        // (自分自身)", code 22 the spell alone and code 31 the label alone.
        if (*labels[code] != '\0')
            text += std::string(" (") + labels[code] + ")";
        text += "\n";
    }
    return text;
}

}  // namespace

TEST(Game12Actions, LabelsOfEveryCode) {
    for (int code = 0; code < 32; ++code)
        EXPECT_EQ(game12::action_label(code), sj(labels[code])) << code;
    // Codes just outside 0 to 31 must give an empty string and not a null pointer, which
    // EXPECT_STREQ would tell apart from "".
    EXPECT_STREQ(game12::action_label(-1), "");
    EXPECT_STREQ(game12::action_label(32), "");
    // The digit of 2回攻撃 is ASCII.
    EXPECT_EQ(game12::action_label(29)[0], '2');
}

TEST(Game12Actions, EveryMonsterGetsABlockOfItsEightSlots) {
    std::vector<std::string> spells(17);
    // Each name carries its own spell number, so a spell looked up one place off shows in the
    // report.
    for (int s = 0; s < 17; ++s)
        spells[s] = "ジュモン" + romgen::digits(s, 2);
    spells[2] = "";  // code 8: a spell without a name
    romgen::bytes rom = g12::blank_image();
    for (int s = 0; s < 17; ++s)
        if (!spells[s].empty())
            g12::name_spell(rom, s, g12::codes(spells[s]));

    struct listed {
        int index;
        std::string name;
        unsigned actions[8];
    };
    // Monster 0 has all codes 0; monster 1 shows every kind of slot; the
    // last one the remaining codes.
    const listed monsters[] = {
        {1, "ゴーモル", {10, 31, 6, 22, 12, 5, 8, 29}},
        {2, "", {23, 24, 25, 26, 27, 28, 30, 15}},
        {39, "ガゴゴン", {1, 2, 3, 4, 9, 11, 13, 14}},
    };
    for (const listed &m : monsters) {
        g12::monster_fields f;
        std::copy(m.actions, m.actions + 8, f.actions);
        g12::put_monster(rom, 1, m.index, f);
        // An unnamed monster keeps the blank image's name, which the report must show as empty
        // brackets even though its actions are set.
        if (!m.name.empty())
            g12::name_monster(rom, 1, m.index, g12::codes(m.name));
    }
    scratch dir;
    run_result r = analyse(vl1analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    std::string expected;
    const unsigned zeros[8] = {};
    // Blocks are parted by an empty line, with none before the first or after the last. A monster
    // that is not listed is expected to have code 0, the plain attack, in all eight slots.
    for (int k = 0; k < 40; ++k) {
        if (k > 0)
            expected += "\n";
        const listed *m = nullptr;
        for (const listed &l : monsters)
            if (l.index == k)
                m = &l;
        expected += m != nullptr ? block(k, m->name, m->actions, spells) : block(k, "", zeros, spells);
    }
    std::string text = read_file(dir / "vl1monact.txt");
    EXPECT_EQ(text, report(expected));
    // The same, written out for the first two blocks.
    EXPECT_EQ(text.substr(0, report("[No.000(00): ]\nNo. 行動\n01: (攻撃)\n").size()),
              report("[No.000(00): ]\nNo. 行動\n01: (攻撃)\n"));
    // These literals do not pass through block(), so a mistake in that helper cannot hide the same
    // one in the program.
    EXPECT_NE(text.find(report("[No.001(01): ゴーモル]\nNo. 行動\n01: ジュモン04 (自分自身)\n02: (ふしぎなおどり)\n"
                               "03: ジュモン00\n04: ジュモン16\n05: ジュモン06 (自分以外)\n06: (逃走)\n07:\n"
                               "08: (2回攻撃)\n\n[No.002(02): ]\n")),
              std::string::npos);
    // Slot 8 of monster 39 has code 14, hence spell 8, and its line must end the file.
    EXPECT_EQ(text.substr(text.size() - report("08: ジュモン08 (自分以外)\n").size()), report("08: ジュモン08 (自分以外)\n"));
}

TEST(Game12Actions, Game2HasABlockForEachOfItsMonsters) {
    romgen::bytes rom = g12::blank_image();
    g12::name_monster(rom, 2, 81, g12::codes("ボス"));
    scratch dir;
    run_result r = analyse(vl2analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    const unsigned zeros[8] = {};
    // Code 0 never reaches the spell lookup in block(), so empty names are enough here.
    const std::vector<std::string> no_spells(17);
    // Naming only monster 81, the last of 82, shows that names are still read from the right place
    // at the end of the list.
    for (int k = 0; k < 82; ++k) {
        if (k > 0)
            expected += "\n";
        expected += block(k, k == 81 ? "ボス" : "", zeros, no_spells);
    }
    EXPECT_EQ(read_file(dir / "vl2monact.txt"), report(expected));
}
