// vl6analyzer's behaviour reports (the action blocks and the kind flags and
// small values of every monster), compared whole against text derived by
// hand from the formats, and the action-note table looked at directly.
#include "support.h"
#include "tools/romgen/game6.h"

#include "analyzers/game6/game6.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace testing_support;
namespace g6 = romgen::game6;

namespace {

constexpr std::size_t monster_at(int k) { return 0x20154 + 42 * k; }

// System strings: 0 empty (what every unnamed record and spell 0 name), then
// three monster names, a long one and four spell names.
romgen::bytes behaviour_image() {
    romgen::bytes rom = g6::blank_image();
    g6::put_system_strings(rom, {{},
                          g6::codes("モゴモゴ"),
                          g6::codes("ピヨラ"),
                          g6::codes("ラスト"),
                          g6::codes("ナガイナマエノモンスター"),
                          g6::codes("ナグリ"),
                          g6::codes("ホノホノ"),
                          g6::codes("サイゴ"),
                          g6::codes("ハミダシ")});
    g6::name_monster(rom, 1, 1);
    g6::name_monster(rom, 2, 2);
    g6::name_monster(rom, 255, 3);
    g6::name_monster(rom, 11, 4);
    g6::name_spell(rom, 66, 5);
    g6::name_spell(rom, 5, 6);
    g6::name_spell(rom, 409, 7);
    // One record past the last spell: action 410 must not look it up.
    g6::name_spell(rom, 410, 8);

    // Monster 1: actions 66, 280, 281, 282, 410, 511. Bit 8 of each is bit 0
    // of the odd byte; the first odd byte has all its other bits set.
    romgen::put(rom, monster_at(1), {0x42, 0xFE, 0x18, 0x01, 0x19, 0x01, 0x1A, 0x01, 0x9A, 0x01, 0xFF, 0xFF});
    romgen::put8(rom, monster_at(1) + 29, 0x0C);  // action count 3

    // Monster 2: actions 5, 175, 409, 322, 247, 0.
    romgen::put(rom, monster_at(2), {0x05, 0x00, 0xAF, 0x00, 0x99, 0x01, 0x42, 0x01, 0xF7, 0x00, 0x00, 0x00});
    romgen::put8(rom, monster_at(2) + 29, 0x08);  // action count 2

    // Monsters 4 to 9: one kind flag each, with neighbouring bits set where
    // they belong to other fields.
    romgen::put8(rom, monster_at(4) + 23, 0xFE);  // dragon, resistances
    romgen::put8(rom, monster_at(5) + 28, 0x10);  // undead
    romgen::put8(rom, monster_at(6) + 21, 0xFF);  // metal, resistances
    romgen::put8(rom, monster_at(7) + 28, 0x40);  // soft body
    romgen::put8(rom, monster_at(8) + 28, 0x20);  // airborne
    romgen::put8(rom, monster_at(9) + 29, 0xC0);  // focus, unused bit 6

    // Monster 10: companion 7, evasion 5 (defence bits 9-8 also set);
    // recovery 2, action count 1, judgement 3; the status label selector
    // set but no initial state change, and the unused bits of byte 28 set.
    romgen::put8(rom, monster_at(10) + 17, 0xF7);
    romgen::put8(rom, monster_at(10) + 29, 0x27);
    romgen::put8(rom, monster_at(10) + 28, 0x83);
    romgen::put8(rom, monster_at(10) + 34, 0x04);

    // Monster 11: initial state 2 with the second label.
    romgen::put8(rom, monster_at(11) + 28, 0x08);
    romgen::put8(rom, monster_at(11) + 34, 0x04);

    // Monster 12: initial state 1 with the first label; every other bit of
    // byte 34 set.
    romgen::put8(rom, monster_at(12) + 28, 0x04);
    romgen::put8(rom, monster_at(12) + 34, 0xFB);

    // Monster 13: every flag, companion 1, evasion 6, recovery 3, action
    // count 3, judgement 2, initial state 3 with the second label.
    romgen::put8(rom, monster_at(13) + 17, 0x38);
    romgen::put8(rom, monster_at(13) + 21, 0x80);
    romgen::put8(rom, monster_at(13) + 23, 0x80);
    romgen::put8(rom, monster_at(13) + 28, 0xFF);
    romgen::put8(rom, monster_at(13) + 29, 0xFE);
    romgen::put8(rom, monster_at(13) + 34, 0x04);

    // Monster 255: descriptions with two-byte and ASCII characters mixed.
    romgen::put(rom, monster_at(255), {0x06, 0x01, 0xDC, 0x00, 0xDD, 0x00, 0x05, 0x01});
    romgen::put8(rom, monster_at(255) + 29, 0x08);  // action count 2
    return rom;
}

std::string act_block(int k, const std::string &name, const std::string &count, const std::vector<std::string> &lines) {
    std::string s = fmt("[No.%03d(%02X): ", k, k) + name + "]\n";
    s += "行動回数:   " + count + "\n";
    s += "No. 行動\n";
    for (const std::string &line : lines)
        s += line + "\n";
    return s;
}

std::string name18(const std::string &utf8) { return name_field(utf8, 18); }

// Each test analyses the image afresh into its own directory.
class Game6Behaviour : public ::testing::Test {
  protected:
    void SetUp() override {
        run_result r = analyse(vl6analyzer, dir, behaviour_image());
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.err, "");
        ASSERT_EQ(r.out, "");
    }
    scratch dir;
};

}  // namespace

TEST_F(Game6Behaviour, ActionFileMatchesItsBlockFormatByteForByte) {
    const std::vector<std::string> zero_actions = {"01:", "02:", "03:", "04:", "05:", "06:"};
    std::string expected;
    expected += report_rows(
        256, [&](int k) { return act_block(k, "", "1回", zero_actions); },
        {
            {1,
             act_block(1, "モゴモゴ", "3回",
                       {"01: ナグリ (攻撃)", "02: (行動パターン変化)", "03:", "04: (行動パターン変化)", "05:", "06:"})},
            {2,
             act_block(2, "ピヨラ", "2回",
                       {"01: ホノホノ", "02: (攻撃(自分の味方に対して))", "03: サイゴ", "04:", "05: (逃走)", "06:"})},
            {10, act_block(10, "", "1～2回", zero_actions)},
            {11, act_block(11, "ナガイナマエノモンスター", "1回", zero_actions)},
            {13, act_block(13, "", "3回", zero_actions)},
            {255, act_block(255, "ラスト", "2回",
                            {"01: (仲間を呼ぶ(同種×8))", "02: (痛恨の一撃(攻撃力×0.9のダメージ))",
                             "03: (痛恨の一撃(通常の2.5倍のダメージ))",
                             "04: (仲間を呼ぶ(同種・出現したモンスターがすぐに行動する))", "05:", "06:"})},
        },
        "\n");
    EXPECT_EQ(read_file(dir / "vl6monact.txt"), report(expected));
}

TEST_F(Game6Behaviour, MiscFileMatchesItsRowFormatByteForByte) {
    std::string expected =
        "No.      名前                  竜  不死 金属 軟体 空中 集中 仲間 回避 回復 判断 初期状態変化\n";
    const std::string blank = std::string(18, ' ');
    expected += report_rows(
        256, [&](int k) { return row_number(k) + blank + " :  ×   ×   ×   ×   ×   ×     0,   0,   0,   0,   0\n"; },
        {
            {1, row_number(1) + name18("モゴモゴ") + " :  ×   ×   ×   ×   ×   ×     0,   0,   0,   0,   0\n"},
            {2, row_number(2) + name18("ピヨラ") + " :  ×   ×   ×   ×   ×   ×     0,   0,   0,   0,   0\n"},
            {4, row_number(4) + blank + " :  ○   ×   ×   ×   ×   ×     0,   0,   0,   0,   0\n"},
            {5, row_number(5) + blank + " :  ×   ○   ×   ×   ×   ×     0,   0,   0,   0,   0\n"},
            {6, row_number(6) + blank + " :  ×   ×   ○   ×   ×   ×     0,   0,   0,   0,   0\n"},
            {7, row_number(7) + blank + " :  ×   ×   ×   ○   ×   ×     0,   0,   0,   0,   0\n"},
            {8, row_number(8) + blank + " :  ×   ×   ×   ×   ○   ×     0,   0,   0,   0,   0\n"},
            {9, row_number(9) + blank + " :  ×   ×   ×   ×   ×   ○     0,   0,   0,   0,   0\n"},
            {10, row_number(10) + blank + " :  ×   ×   ×   ×   ×   ×     7,   5,   2,   3,   0\n"},
            {11, "011(0B): ナガイナマエノモンスター :  ×   ×   ×   ×   ×   ×     0,   0,   0,   0,   2, ミラジェル\n"},
            {12, row_number(12) + blank + " :  ×   ×   ×   ×   ×   ×     0,   0,   0,   0,   1, 睡眠\n"},
            {13, row_number(13) + blank + " :  ○   ○   ○   ○   ○   ○     1,   6,   3,   2,   3, ミラジェル\n"},
            {255, row_number(255) + name18("ラスト") + " :  ×   ×   ×   ×   ×   ×     0,   0,   0,   0,   0\n"},
        });
    EXPECT_EQ(read_file(dir / "vl6monmisc.txt"), report(expected));
}

// Which codes carry a note at all; the texts of the battle messages and of
// the notes that name a monster or a spell are not checked here.
TEST(Game6BehaviourNotes, NotesExistExactlyForTheListedCodes) {
    std::set<int> with_note = {66, 75, 79, 87, 175};
    for (int c = 177; c <= 241; ++c)
        with_note.insert(c);
    for (int c = 247; c <= 252; ++c)
        with_note.insert(c);
    for (int c = 254; c <= 280; ++c)
        with_note.insert(c);
    for (int c = 282; c <= 294; ++c)
        with_note.insert(c);

    for (int code = 0; code < 410; ++code) {
        SCOPED_TRACE(code);
        ASSERT_NE(game6::action_note(code), nullptr);
        EXPECT_EQ(game6::action_note(code)[0] != '\0', with_note.count(code) == 1);
    }
    for (int code : {-1, -1000, 410, 511, 65535})
        EXPECT_STREQ(game6::action_note(code), "") << code;
}

TEST(Game6BehaviourNotes, DescriptionsHaveTheirExactShiftJisText) {
    struct quoted {
        int code;
        const char *text;
    };
    const quoted cases[] = {
        {66, "攻撃"},
        {175, "攻撃(自分の味方に対して)"},
        {185, "攻撃(自分の味方に対して)"},
        {200, "敵味方全員のマジックパワーが0になる"},
        {205, "味方全員のヒットポイントが回復する & 生き返る"},
        {218, "ミス"},
        {220, "痛恨の一撃(攻撃力×0.9のダメージ)"},
        {221, "痛恨の一撃(通常の2.5倍のダメージ)"},
        {247, "逃走"},
        {261, "仲間を呼ぶ(同種・出現したモンスターがすぐに行動する)"},
        {262, "仲間を呼ぶ(同種×8)"},
        {273, "助けを呼ぶ(同種)"},
        {276, "行動パターン変化"},
        {280, "行動パターン変化"},
        {282, "行動パターン変化"},
        {285, "行動パターン変化"},
    };
    for (const quoted &q : cases)
        EXPECT_EQ(std::string(game6::action_note(q.code)), sj(q.text)) << q.code;
    EXPECT_STREQ(game6::action_note(281), "");
}

// Calls for help name the monster that comes inside fixed brackets.
TEST(Game6BehaviourNotes, CallsForHelpKeepTheirForm) {
    auto has_form = [](int code, const std::string &opening) {
        std::string note = game6::action_note(code);
        std::string open = sj(opening);
        return note.size() > open.size() + 1 && note.compare(0, open.size(), open) == 0 && note.back() == ')';
    };
    for (int code = 263; code <= 272; ++code)
        EXPECT_TRUE(has_form(code, "仲間を呼ぶ(")) << code;
    for (int code : {274, 275})
        EXPECT_TRUE(has_form(code, "助けを呼ぶ(")) << code;
}
