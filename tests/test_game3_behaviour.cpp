// vl3analyzer's behaviour reports: the action blocks and the flag table.
#include "analyzers/game3/game3.h"
#include "support.h"
#include "tools/romgen/game3.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace testing_support;
namespace g3 = romgen::game3;

namespace {


// Records are 37 bytes long and lie one after the other, so monster 2 starts at 0x2004A. The tests
// use this to set single bytes of a record directly.
constexpr std::size_t monster_at(int k) { return 0x20000 + 37 * k; }

// The ranges include both ends. Codes 0, 6, 72, 108 and 273 lie just outside them and must have no
// note.
bool has_note(int code) {
    return (code >= 1 && code <= 5) || (code >= 73 && code <= 107) || (code >= 166 && code <= 169) ||
           (code >= 178 && code <= 221) || (code >= 269 && code <= 272);
}

}  // namespace

TEST(Game3ActionNotes, OnlyTheListedCodesHaveNotes) {
    // The loop runs past both ends of the codes used here. A code without a note must still return
    // an empty string and not null, because its first character is read.
    for (int code = -1; code <= 512; ++code)
        EXPECT_EQ(game3::action_note(code)[0] != '\0', has_note(code)) << code;
}

TEST(Game3ActionNotes, QuotedNotesAndTheOpponentNoteOfCodes166To169) {
    struct note_case {
        int code;
        const char *utf8;
    };
    const note_case cases[] = {
        {1, "攻撃"},
        {2, "痛恨の一撃"},
        {3, "眠り攻撃"},
        {4, "毒攻撃"},
        {5, "マヒ攻撃"},
        {73, "敵味方全員が眠る"},
        {78, "敵味方全員が混乱する"},
        {79, "敵全員が砕け散る"},
        {80, "味方全員の攻撃が会心の一撃になる"},
        {81, "味方全員が生き返る"},
        {82, "敵全員が去っていく"},
        {83, "敵全員のマジックパワーをすべて奪う"},
        {86, "味方全員のヒットポイントが回復する & 生き返る"},
        {87, "ひのいき"},
        {93, "どくのいき"},
        {94, "あまいいき"},
        {96, "仲間を呼ぶ(同種)"},
        {102, "ふしぎなおどり"},
        {104, "防御"},
        {106, "逃走"},
    };
    // Wrapping the result in std::string compares the text; two plain pointers would compare
    // addresses.
    for (const note_case &c : cases)
        EXPECT_EQ(std::string(game3::action_note(c.code)), sj(c.utf8)) << c.code;
    // The four codes that name the last opponent share one note, which
    // begins with 対; the calls for help name a monster in parentheses.
    std::string opponent = game3::action_note(166);
    // Two bytes are one whole character in Shift-JIS, the encoding of the notes.
    EXPECT_EQ(opponent.substr(0, 2), sj("対"));
    for (int code = 167; code <= 169; ++code)
        EXPECT_EQ(std::string(game3::action_note(code)), opponent) << code;
    for (int code = 97; code <= 101; ++code) {
        std::string note = game3::action_note(code);
        // The prefix length is taken after conversion, since the same text has a different byte
        // count in UTF-8.
        EXPECT_EQ(note.substr(0, sj("仲間を呼ぶ(").size()), sj("仲間を呼ぶ(")) << code;
        EXPECT_EQ(note.back(), ')') << code;
    }
}

TEST(Game3Behaviour, ActionBlocksMatchTheirFormatByteForByte) {
    romgen::bytes rom = g3::blank_image();
    g3::put_system_strings(rom, {{}, g3::codes("ヌメリコ"), g3::codes("ホワ"), g3::codes("タタカウ"), g3::codes("ラスト")});
    g3::name_monster(rom, 0, 1);
    g3::name_monster(rom, 1, 958);  // no such string
    g3::name_monster(rom, 159, 4);
    g3::name_spell(rom, 0, 2);
    g3::name_spell(rom, 1, 3);

    // Monster 0: a named spell, a named spell with a note, a code past the
    // spells, notes without a spell name, a code with neither.
    g3::monster_fields m;
    m.action_count = 2;
    const unsigned actions[8] = {0, 1, 300, 96, 273, 2, 511, 274};
    for (int k = 0; k < 8; ++k)
        m.actions[k] = actions[k];
    g3::put_monster(rom, 0, m);
    g3::monster_fields two;
    two.action_count = 3;
    for (unsigned &a : two.actions)
        a = 1;
    g3::put_monster(rom, 1, two);
    romgen::put8(rom, monster_at(2) + 29, 0x40);  // action count 1

    scratch dir;
    run_result r = analyse(vl3analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    const char *labels[4] = {"1回", "1～2回", "1～3回", "2回"};
    std::string expected;
    for (int k = 0; k < 160; ++k) {
        if (k > 0)
            expected += "\n";
        std::string name = k == 0 ? "ヌメリコ" : k == 159 ? "ラスト" : "";
        int count = k == 0 ? 2 : k == 1 ? 3 : k == 2 ? 1 : 0;
        expected += fmt("[No.%03d(%02X): %s]\n", k, k, name.c_str());
        expected += std::string("行動回数:   ") + labels[count] + "\n";
        expected += "No. 行動\n";
        if (k == 0) {
            expected += "01: ホワ\n02: タタカウ (攻撃)\n03:\n04: (仲間を呼ぶ(同種))\n05:\n06: (痛恨の一撃)\n07:\n08:\n";
        } else if (k == 1) {
            for (int p = 1; p <= 8; ++p)
                expected += fmt("%02d: タタカウ (攻撃)\n", p);
        } else {
            for (int p = 1; p <= 8; ++p)
                expected += fmt("%02d: ホワ\n", p);
        }
    }
    EXPECT_EQ(read_file(dir / "vl3monact.txt"), report(expected));
}

TEST(Game3Behaviour, FlagTableMatchesItsFormatByteForByte) {
    romgen::bytes rom = g3::blank_image();
    g3::put_system_strings(rom, {{}, g3::codes("ガゴゴン")});
    g3::name_monster(rom, 1, 1);
    // Monster 0: undead and focus flags as stored (×, ○, ○).
    romgen::put8(rom, monster_at(0) + 2, 0x80);
    romgen::put8(rom, monster_at(0) + 30, 0x04);
    // Monster 1: the three values at their widest, dragon flag set.
    g3::monster_fields m;
    m.dragon = 1;
    m.evasion = 7;
    m.recovery = 3;
    m.judgement = 3;
    g3::put_monster(rom, 1, m);
    // Monster 2: the bits around the fields, which belong to other fields.
    romgen::put(rom, monster_at(2) + 28, {0x3F, 0xF8, 0xFB});

    scratch dir;
    run_result r = analyse(vl3analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = "No.      名前                竜  不死 集中 回避 回復 判断\n";
    expected += report_rows(160, [](int k) { return row_number(k) + "                 :  ×   ×   ×     0,   0,   0\n"; },
                            {
                                {0, "000(00):                  :  ×   ○   ○     0,   0,   0\n"},
                                {1, "001(01): ガゴゴン         :  ○   ×   ×     7,   3,   3\n"},
                                {2, "002(02):                  :  ×   ×   ×     0,   3,   0\n"},
                            });
    EXPECT_EQ(read_file(dir / "vl3monmisc.txt"), report(expected));
}
