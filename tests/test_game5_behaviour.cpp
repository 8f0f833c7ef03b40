// vl5analyzer's behaviour reports: the action blocks with their labels,
// spell names and notes, and the small behaviour values.
#include "analyzers/game5/game5.h"
#include "support.h"
#include "tools/romgen/game5.h"

#include <gtest/gtest.h>
#include <set>

using namespace testing_support;
namespace g5 = romgen::game5;

namespace {


// Records are 25 bytes apart, so monster 2 starts at 0x118032. The tests add a byte offset within
// the record to this address.
constexpr std::size_t monster_at(int k) { return 0x118000 + 25 * k; }

// Expected note for action code 0, which the action block test puts in slot 6 of monster 0.
const std::string battle_message = "戦闘メッセージ(未収録)";

// Every action slot empty (255) unless a test sets it.
romgen::bytes behaviour_image() {
    // The slots have to be filled with 255 because 0 is a real action code: a slot left at 0 would
    // print the name of spell 0 and a note instead of an empty line.
    romgen::bytes rom = g5::blank_image();
    for (int k = 0; k < 235; ++k)
        for (int a = 0; a < 6; ++a)
            romgen::put8(rom, monster_at(k) + 17 + a, 255);
    // An action code is also the index of the spell whose name is printed. Names are given only to
    // codes the tests use: 0 and 1 have a note, 58 has none, and 169 is the last entry of the
    // spell list.
    std::vector<romgen::bytes> monsters(235);
    monsters[0] = g5::codes("プルプル");
    monsters[1] = g5::codes("ナガイナマエノモンスター");
    g5::put_monster_names(rom, monsters);
    std::vector<romgen::bytes> spells(170);
    spells[0] = g5::codes("ポワ");
    spells[1] = g5::codes("ヌクミ");
    spells[58] = g5::codes("ジリ");
    spells[169] = g5::codes("ハジケ");
    g5::put_spell_names(rom, spells);
    return rom;
}

// The six slots are bytes 17 to 22 of the record. A list of more than six codes would run on into
// byte 23, past the action slots.
void set_actions(romgen::bytes &rom, int k, const romgen::bytes &codes) { romgen::put(rom, monster_at(k) + 17, codes); }

}  // namespace

TEST(Game5ActionNotes, ExactlyTheListedCodesHaveNotes) {
    std::set<int> with_note;
    // Both ends are included, so add(137, 137) enters a single code.
    auto add = [&](int first, int last) {
        for (int c = first; c <= last; ++c)
            with_note.insert(c);
    };
    add(0, 56);
    add(85, 86);
    add(90, 95);
    add(104, 107);
    add(113, 114);
    add(116, 117);
    add(122, 132);
    add(137, 137);
    add(152, 157);
    add(160, 160);
    add(167, 167);
    add(169, 186);
    add(193, 197);
    add(213, 218);
    // The loop passes both ends of the byte range on purpose. The first character is read
    // directly, so action_note must return an empty string, not null, for codes without a note,
    // such as 57, -2 or 300.
    for (int c = -2; c <= 300; ++c)
        EXPECT_EQ(game5::action_note(c)[0] != '\0', with_note.count(c) == 1) << c;

    struct quoted {
        int code;
        const char *note;
    };
    const quoted notes[] = {
        {1, "味方キャラクタ用"},
        {56, "味方キャラクタ用"},
        {85, "自分自身"},
        {90, "自分自身"},
        {92, "自分自身"},
        {94, "自分自身"},
        {86, "自分以外"},
        {91, "自分以外"},
        {93, "自分以外"},
        {95, "自分以外"},
        {113, "ダメージ1/2"},
        {114, "ダメージ1/4"},
        {116, "攻撃力×1のダメージ(確率約1/6)"},
        {117, "攻撃力×5のダメージ(確率100%)"},
        {152, "逃走"},
        {160, "馬車に戻す"},
        {167, "馬車のドアを閉める"},
        {169, "はじけ飛ぶ"},
        {170, "体当たり"},
        {171, "仲間を呼ぶ(同種)"},
        {172, "仲間を呼ぶ(防御 & 仲間が助けに来る)"},
        {173, "仲間を呼ぶ(同種×8)"},
        {184, "助けを呼ぶ(同種)"},
        {186, "助けを呼ぶ(何も来ない)"},
        {193, "呪いをかける(動き)"},
        {194, "呪いをかける"},
        {195, "呪いをかける(頭)"},
        {196, "呪いをかける(ヒットポイント)"},
        {197, "呪いをかける(マジックパワー)"},
    };
    // The literals here are UTF-8 while the notes are Shift-JIS, so each one goes through sj()
    // before it is compared.
    for (const quoted &q : notes)
        EXPECT_EQ(std::string(game5::action_note(q.code)), sj(q.note)) << q.code;

    // The calls for help keep their form around the monster they name.
    auto starts_ends = [](int code, const std::string &head, const std::string &tail) {
        std::string n = game5::action_note(code);
        EXPECT_EQ(n.substr(0, sj(head).size()), sj(head)) << code;
        // Only the two ends are compared, so the monster named between the brackets is not
        // checked. A note shorter than the tail would make the subtraction wrap round, and substr
        // would throw.
        EXPECT_EQ(n.substr(n.size() - sj(tail).size()), sj(tail)) << code;
    };
    for (int c = 174; c <= 181; ++c)
        starts_ends(c, "仲間を呼ぶ(", ")");
    starts_ends(182, "仲間を呼ぶ(", "×2)");
    starts_ends(183, "仲間を呼ぶ(", "×2)");
    starts_ends(185, "助けを呼ぶ(", ")");
    for (int c : {104, 156, 157})
        EXPECT_STREQ(game5::action_note(c), game5::action_note(0)) << c;
}

TEST(Game5Behaviour, ActionBlocksMatchTheirFormat) {
    romgen::bytes rom = behaviour_image();
    // Monster 0: count and type 0; an empty slot first, a spell with a
    // note, codes without a spell name, a spell whose ROM name is empty.
    set_actions(rom, 0, {255, 1, 170, 230, 2, 0});
    // Monster 1: count 1, type 4.
    romgen::put_bits(rom, monster_at(1) + 11, 6, 2, 1);
    // The action type is the top three bits of byte 10 and the action count the top two bits of
    // byte 11.
    romgen::put_bits(rom, monster_at(1) + 10, 5, 3, 4);
    set_actions(rom, 1, {169, 172, 117, 58, 219, 254});
    // Monsters 2 to 7: every other action type, with the counts 2, 3, 0, ...
    const int types[] = {1, 2, 3, 5, 6, 7};
    // Monsters 2 to 7 get the counts 2, 3, 0, 1, 2, 3. With type 0 from monster 0 and type 4 from
    // monster 1, all eight types appear in the report.
    for (int k = 2; k <= 7; ++k) {
        romgen::put_bits(rom, monster_at(k) + 10, 5, 3, types[k - 2]);
        romgen::put_bits(rom, monster_at(k) + 11, 6, 2, k % 4);
        // The neighbouring bits of both bytes set.
        romgen::put_bits(rom, monster_at(k) + 10, 0, 5, 0x1F);
        // The reader has to leave these bits out: byte 11 of monster 2 becomes 0xBF, and its count
        // must still be 2.
        romgen::put_bits(rom, monster_at(k) + 11, 0, 6, 0x3F);
    }
    scratch dir;
    run_result r = analyse(vl5analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    // Indexed by the stored value, which is not the number of actions: 0 stands for one action and
    // 2 for two.
    const char *count_labels[] = {"1回", "1～2回", "2回", "3回"};
    // Types 0 and 4 share a label, as do 5 and 7, so only the number printed before the label
    // tells them apart.
    const char *type_labels[] = {
        "ランダム",
        "行動2の確率が高く、以下1, 3, 4, 5, 6の順",
        "行動1の確率が圧倒的に高く、以下2, 3, 4, 5, 6の順",
        "行動1, 2, 3の確率が高い",
        "ランダム",
        "ローテーション(行動1 → 2 → 3 → 4 → 5 → 6)",
        "ローテーション(行動1または2 → 3または4 → 5または6)",
        "ローテーション(行動1 → 2 → 3 → 4 → 5 → 6)",
    };
    std::string expected;
    for (int k = 0; k < 235; ++k) {
        if (k > 0)
            expected += "\n";
        std::string name = k == 0 ? "プルプル" : k == 1 ? "ナガイナマエノモンスター" : "";
        expected += fmt("[No.%03d(%02X): %s]\n", k, k, name.c_str());
        int count = k == 1 ? 1 : k >= 2 && k <= 7 ? k % 4 : 0;
        int type = k == 1 ? 4 : k >= 2 && k <= 7 ? types[k - 2] : 0;
        expected += std::string("行動回数:   ") + count_labels[count] + "\n";
        expected += fmt("行動タイプ: %d (%s)\n", type, type_labels[type]);
        expected += "No. 行動\n";
        if (k == 0) {
            // Code 1 has a name and a note, 170 and 2 only a note, 230 neither. A line with
            // nothing to show ends at the colon, without a blank.
            expected += "01:\n02: ヌクミ (味方キャラクタ用)\n03: (体当たり)\n04:\n05: (味方キャラクタ用)\n06: ポワ (" +
                        battle_message + ")\n";
        } else if (k == 1) {
            // Code 58 shows a name without a note. Codes 219 and 254 have neither, so they print
            // just like the empty code 255.
            expected += "01: ハジケ (はじけ飛ぶ)\n02: (仲間を呼ぶ(防御 & 仲間が助けに来る))\n"
                        "03: (攻撃力×5のダメージ(確率100%))\n04: ジリ\n05:\n06:\n";
        } else {
            expected += "01:\n02:\n03:\n04:\n05:\n06:\n";
        }
    }
    EXPECT_EQ(read_file(dir / "vl5monact.txt"), report(expected));
}

TEST(Game5Behaviour, MiscRowsEndWithTheInitialStateLabel) {
    romgen::bytes rom = behaviour_image();
    struct misc {
        int companion, recovery, judgement, initial_state, status_label;
    };
    // The first row sets the status bit with initial state 0 and must print no label. In the
    // others the bit picks the label: 1 gives ミラジェル for states 2 and 3, 0 gives 睡眠 for state 1.
    const misc rows[] = {{7, 3, 3, 0, 1}, {0, 0, 0, 2, 1}, {1, 2, 1, 1, 0}, {5, 1, 2, 3, 1}};
    for (int k = 0; k < 4; ++k) {
        const misc &m = rows[k];
        // The five values are packed into bytes 8, 9, 10 and 12. The 7 and the 3s of the first row
        // are the largest values their fields hold.
        romgen::put_bits(rom, monster_at(k) + 9, 0, 3, m.companion);
        romgen::put_bits(rom, monster_at(k) + 10, 3, 2, m.recovery);
        romgen::put_bits(rom, monster_at(k) + 8, 0, 2, m.judgement);
        romgen::put_bits(rom, monster_at(k) + 9, 6, 2, m.initial_state);
        romgen::put_bits(rom, monster_at(k) + 12, 7, 1, m.status_label);
    }
    scratch dir;
    run_result r = analyse(vl5analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = "No.      名前                 仲間 回復 判断 初期状態変化\n"
                           "000(00): プルプル           :    7,   3,   3,   0\n"
                           "001(01): ナガイナマエノモンスター :    0,   0,   0,   2, ミラジェル\n"
                           "002(02):                    :    1,   2,   1,   1, 睡眠\n"
                           "003(03):                    :    5,   1,   2,   3, ミラジェル\n";
    for (int k = 4; k < 235; ++k)
        expected += fmt("%03d(%02X):                    :    0,   0,   0,   0\n", k, k);
    EXPECT_EQ(read_file(dir / "vl5monmisc.txt"), report(expected));
}
