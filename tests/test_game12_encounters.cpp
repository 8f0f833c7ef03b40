// Games-1/2 encounters: the group reports of both programs (game 2 with its
// sub-parties, and a sub-party number beyond the 20 entries) and the
// shared encounter map, compared whole with text built from the formats.
#include "analyzers/game12/game12.h"
#include "framework/rom_image.h"
#include "support.h"
#include "tools/romgen/game12.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace testing_support;
namespace g12 = romgen::game12;

namespace {

// Fourteen dashes, the same width that name_field pads a name to, so empty and named slots line
// up.
const std::string none = "--------------";

// Names of the monsters, by index; the text of a monster byte.
std::string slot_text(const std::vector<std::string> &names, unsigned byte) {
    // Both bytes mean an empty slot and print dashes. A byte that is merely too large prints a
    // blank field instead, so the reports tell the two cases apart.
    if (byte == 0 || byte == 0xFF)
        return none;
    // Stored bytes count from one. With 40 names, byte 40 gives index 39, the last name, and byte
    // 41 gives index 40, which falls outside and prints 14 blanks.
    std::size_t index = byte - 1;
    return name_field(index < names.size() ? names[index] : "", 14);
}

// Holds the raw bytes put into the image, not indices: a monster value of 1 is the monster with
// index 0.
struct group1 {
    unsigned level;
    unsigned monsters[5];
};

// Raw values as in group1. Here sub_party counts from zero, so 0 is a real party and 0xFF is the
// value for none.
struct group2 {
    unsigned level;
    unsigned monsters[6];
    unsigned sub_party;
};

// The group number appears in decimal and in hexadecimal, so group 67 gives [067(43)]. The level
// is padded to three places with blanks, not zeros.
std::string heading(int g, unsigned level) { return fmt("[%03d(%02X)]\nレベル: %3u\nNo. モンスター\n", g, g, level); }

// Taking the array by reference fixes its length at four, so a shorter party does not compile.
// Each slot keeps its full 14 columns, which leaves blanks before the newline when the last name
// is short.
std::string sub_party_line(const std::vector<std::string> &names, const unsigned (&party)[4]) {
    return "サブパーティ: " + slot_text(names, party[0]) + ", " + slot_text(names, party[1]) + ", " +
           slot_text(names, party[2]) + ", " + slot_text(names, party[3]) + "\n";
}

// The two-digit number makes every name differ, so a lookup that is off by one changes the report
// text.
std::vector<std::string> names_of(int count, const std::string &word) {
    std::vector<std::string> names(count);
    for (int k = 0; k < count; ++k)
        names[k] = word + romgen::digits(k, 2);
    return names;
}

}  // namespace

// The function is given no game, so it cannot check against a monster count: 254 still becomes
// 253. Bytes beyond a game's monsters are left to the name lookup, which yields blanks.
TEST(Game12Encounters, MonsterBytesZeroAndFFAreNoMonster) {
    EXPECT_EQ(game12::monster_index(0), -1);
    EXPECT_EQ(game12::monster_index(0xFF), -1);
    EXPECT_EQ(game12::monster_index(1), 0);
    EXPECT_EQ(game12::monster_index(254), 253);
}

TEST(Game12Encounters, Game1GroupsHaveFiveSlotsAndALevel) {
    std::vector<std::string> names = names_of(40, "モンスター");
    romgen::bytes rom = g12::blank_image();
    for (int k = 0; k < 40; ++k)
        g12::name_monster(rom, 1, k, g12::codes(names[k]));
    // Groups not set below are zero-initialised, so they are expected with level 0 and five dashed
    // slots.
    std::vector<group1> groups(19);
    // Byte 1 and byte 40 are the two ends of the 40 monsters; 0 and 0xFF are the two empty
    // markers.
    groups[0] = {5, {1, 0, 0xFF, 40, 2}};
    groups[7] = {255, {41, 254, 3, 3, 0}};  // 41 and 254 name no monster of game 1
    groups[18] = {0, {39, 38, 37, 36, 35}};
    for (int g = 0; g < 19; ++g)
        g12::put_group1(rom, g, groups[g].level, groups[g].monsters);
    scratch dir;
    run_result r = analyse(vl1analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    std::string expected;
    for (int g = 0; g < 19; ++g) {
        // The blank line stands between groups only, so none follows the last one.
        if (g > 0)
            expected += "\n";
        expected += heading(g, groups[g].level);
        for (int s = 0; s < 5; ++s)
            expected += fmt("%02d: ", s) + slot_text(names, groups[g].monsters[s]) + "\n";
    }
    std::string text = read_file(dir / "vl1monenc.txt");
    EXPECT_EQ(text, report(expected));
    // Written out by hand so that a mistake in heading or slot_text, which would also distort the
    // expected text, still shows.
    EXPECT_EQ(text.substr(0, report("[000(00)]\nレベル:   5\nNo. モンスター\n00: モンスター00  \n01: --------------\n"
                                    "02: --------------\n03: モンスター39  \n")
                                 .size()),
              report("[000(00)]\nレベル:   5\nNo. モンスター\n00: モンスター00  \n01: --------------\n"
                     "02: --------------\n03: モンスター39  \n"));
    // Bytes 41 and 254 in group 7 must give 14 blanks and not dashes.
    EXPECT_NE(text.find(report("[007(07)]\nレベル: 255\nNo. モンスター\n00:               \n01:               \n")),
              std::string::npos);
}

TEST(Game12Encounters, Game2GroupsHaveSixSlotsAndASubParty) {
    std::vector<std::string> names = names_of(82, "マモノ");
    romgen::bytes rom = g12::blank_image();
    for (int k = 0; k < 82; ++k)
        g12::name_monster(rom, 2, k, g12::codes(names[k]));
    unsigned parties[20][4] = {};
    // Party p holds the monsters with index 4p to 4p + 3, stored one higher. Party 19 thus starts
    // as bytes 77 to 80, before its last slot is replaced below.
    for (int p = 0; p < 20; ++p)
        for (int s = 0; s < 4; ++s)
            parties[p][s] = p * 4 + s < 82 ? static_cast<unsigned>(p * 4 + s + 1) : 0xFF;
    // An empty slot inside a party must print dashes in its place without shifting the slots after
    // it.
    parties[3][1] = 0;
    parties[19][3] = 83;  // beyond the 82 monsters
    for (int p = 0; p < 20; ++p)
        g12::put_sub_party(rom, p, parties[p]);
    std::vector<group2> groups(68);
    // Group g gets level g + 1, monster index g in its first slot and the last monster, index 81,
    // in its sixth. The values differ from group to group, so a wrong record stride would show.
    for (int g = 0; g < 68; ++g)
        groups[g] = {static_cast<unsigned>(g + 1), {static_cast<unsigned>(g + 1), 0, 0, 0, 0, 82}, 0xFF};
    // Number 0 must select the first party and not count as none. Number 19 is the last entry, and
    // groups 2 and 67 share it.
    groups[1].sub_party = 0;
    groups[2].sub_party = 19;
    groups[3].sub_party = 3;
    groups[67].sub_party = 19;
    for (int g = 0; g < 68; ++g)
        g12::put_group2(rom, g, groups[g].level, groups[g].monsters, groups[g].sub_party);
    scratch dir;
    run_result r = analyse(vl2analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    // A group without a sub-party prints the same line as a party of four zero bytes.
    const unsigned empty_party[4] = {0, 0, 0, 0};
    std::string expected;
    for (int g = 0; g < 68; ++g) {
        if (g > 0)
            expected += "\n";
        expected += heading(g, groups[g].level);
        for (int s = 0; s < 6; ++s)
            expected += fmt("%02d: ", s) + slot_text(names, groups[g].monsters[s]) + "\n";
        unsigned p = groups[g].sub_party;
        expected += sub_party_line(names, p == 0xFF ? empty_party : parties[p]);
    }
    std::string text = read_file(dir / "vl2monenc.txt");
    EXPECT_EQ(text, report(expected));
    // This is the end of group 0, whose sub-party is 0xFF, up to the heading of group 1.
    EXPECT_NE(text.find(report("05: マモノ81      \nサブパーティ: --------------, --------------, "
                               "--------------, --------------\n\n[001(01)]\n")),
              std::string::npos);
    // Party 19 ends in byte 83, so its fourth field is 14 blanks.
    EXPECT_NE(text.find(report("サブパーティ: マモノ76      , マモノ77      , マモノ78      ,               \n")),
              std::string::npos);
}

// The game stops loading at a group whose sub-party number is 20 to 254.
// The report keeps 68 groups: those before it as read, the stopping group
// with its monster slots (level 0, no sub-party), every later group empty
// with level 0.
TEST(Game12Encounters, ASubPartyNumberBeyondTheEntriesEndsTheGroupsThere) {
    std::vector<std::string> names = names_of(82, "マモノ");
    struct stop_case {
        int group;
        unsigned number;
    };
    // The stop is tried at the first, a middle and the last group. 20 is the first number past the
    // entries and 254 the last one before 0xFF, which means none.
    const stop_case cases[] = {{0, 20}, {30, 254}, {67, 0x80}};
    for (const stop_case &c : cases) {
        SCOPED_TRACE(c.group);
        romgen::bytes rom = g12::blank_image();
        for (int k = 0; k < 82; ++k)
            g12::name_monster(rom, 2, k, g12::codes(names[k]));
        const unsigned party[4] = {1, 2, 3, 4};
        g12::put_sub_party(rom, 0, party);
        for (int g = 0; g < 68; ++g) {
            const unsigned monsters[6] = {static_cast<unsigned>(g + 1), 0, 0, 0, 0, 0};
            // Levels start at 10, so a printed level of 0 can only mean that the group was not
            // taken over. The other groups use the valid party 0.
            g12::put_group2(rom, g, 10 + g, monsters, g == c.group ? c.number : 0);
        }
        scratch dir;
        run_result r = analyse(vl2analyzer, dir, rom);
        ASSERT_EQ(r.status, 0) << r.err;
        // Stopping early is no error: the program ends with status 0 and prints no message.
        EXPECT_EQ(r.err, "");

        const unsigned empty_party[4] = {0, 0, 0, 0};
        std::string expected;
        for (int g = 0; g < 68; ++g) {
            // The stopping group itself does not count as read. With a stop at 30, groups 0 to 29
            // print their level and party.
            bool read = g < c.group;
            if (g > 0)
                expected += "\n";
            expected += heading(g, read ? 10 + g : 0);
            for (int s = 0; s < 6; ++s) {
                // The comparison includes the stopping group, since its monsters are kept. With a
                // stop at 30, group 30 shows byte 31, index 30, and group 31 shows dashes only.
                unsigned byte = s == 0 && g <= c.group ? g + 1 : 0;
                expected += fmt("%02d: ", s) + slot_text(names, byte) + "\n";
            }
            expected += sub_party_line(names, read ? party : empty_party);
        }
        EXPECT_EQ(read_file(dir / "vl2monenc.txt"), report(expected));
    }
}

// The group where the loading stopped keeps its monsters only, and the
// groups after it are empty.
TEST(Game12Encounters, TheTableHoldsNothingPastWhereTheLoadingStopped) {
    scratch dir;
    romgen::bytes rom = g12::blank_image();
    const unsigned monsters[6] = {};
    // 99 is beyond the 20 entries, so loading stops at group 2. Its stored level of 1 makes the
    // expected 0 below meaningful.
    g12::put_group2(rom, 2, 1, monsters, 99);
    write_image(dir / "rom.smc", rom);
    ASSERT_TRUE(framework::rom_open((dir / "rom.smc").c_str(), game12::title));
    game12::group_table *t = game12::read_encounter_groups(game12::game2);
    // The table is used after the image is closed, so it must not depend on the open image. The
    // caller releases it with free.
    framework::rom_close();
    EXPECT_EQ(t->count, 68);
    EXPECT_EQ(t->slots, 6);
    EXPECT_EQ(t->groups[2].level, 0);
    // An empty slot must be -1, because 0 is the index of the first monster.
    for (int g = 3; g < 68; ++g)
        for (int s = 0; s < 6; ++s)
            EXPECT_EQ(t->groups[g].monsters[s], -1);
    std::free(t);
}

TEST(Game12Encounters, TheMapHasFourRegionsOfTheirOwnShapes) {
    romgen::bytes rom = g12::blank_image();
    // The cells add up to 7 * 6 + 10 * 9 + 2 * 16 * 16 = 644 bytes, the size that the filler below
    // starts after.
    const int columns[4] = {7, 10, 16, 16};
    const int rows[4] = {6, 9, 16, 16};
    const char *labels[4] = {"ザイフェルン(II)", "フィールド(I)", "フィールド(II)", "海上(II)"};
    // Region, row and column have different weights, so swapped or shifted cells change the text.
    // In region 0, column 1 of row 0 is 7 and column 0 of row 1 is 13.
    auto value = [](int r, int row, int column) { return static_cast<unsigned>((r * 71 + row * 13 + column * 7) % 256); };
    for (int r = 0; r < 4; ++r)
        for (int row = 0; row < rows[r]; ++row)
            for (int column = 0; column < columns[r]; ++column)
                g12::put_map_cell(rom, r, row, column, value(r, row, column));
    // The block is read as 1024 bytes; what lies after the 644 map bytes
    // is not printed.
    romgen::put(rom, 0x5B291 + 644, romgen::bytes(1024 - 644, 0x77));
    std::string expected;
    for (int r = 0; r < 4; ++r) {
        if (r > 0)
            expected += "\n";
        expected += fmt("[No.%d: ", r) + labels[r] + "]\n";
        for (int row = 0; row < rows[r]; ++row) {
            for (int column = 0; column < columns[r]; ++column) {
                unsigned v = value(r, row, column);
                if (column > 0)
                    expected += " ";
                // Only 255 prints as dashes; 0 is an ordinary value and prints as 000.
                expected += v == 255 ? std::string("---") : fmt("%03u", v);
            }
            expected += "\n";
        }
    }
    // These checks make sure that the formula really yields a 255, a 0 and a padded number;
    // otherwise the comparison would miss those cases.
    ASSERT_NE(expected.find("---"), std::string::npos);
    ASSERT_NE(expected.find("000"), std::string::npos);
    ASSERT_NE(expected.find(" 007"), std::string::npos);

    // Both programs write the same file, whichever runs last.
    for (const std::string &program : {vl1analyzer, vl2analyzer}) {
        SCOPED_TRACE(program);
        // Each program gets a new directory, so the map read below cannot be one left by the other
        // program.
        scratch dir;
        run_result r = analyse(program, dir, rom);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(dir / "vl12monmap.txt"), report(expected));
    }
    EXPECT_EQ(report(expected).substr(0, report("[No.0: ザイフェルン(II)]\n000 007 014 021 028 035 042\n").size()),
              report("[No.0: ザイフェルン(II)]\n000 007 014 021 028 035 042\n"));
}
