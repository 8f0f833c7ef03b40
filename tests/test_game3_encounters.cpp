// vl3analyzer's encounter reports: twelve-slot groups and six 16 x 16 maps.
#include "analyzers/game3/game3.h"
#include "support.h"
#include "tools/romgen/game3.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g3 = romgen::game3;

TEST(Game3Encounters, GroupsMatchTheirFormatByteForByte) {
    romgen::bytes rom = g3::blank_image();
    g3::put_system_strings(rom, {{}, g3::codes("ヌメリコ"), g3::codes("ナガイナマエノモンスター")});
    g3::name_monster(rom, 1, 1);
    g3::name_monster(rom, 159, 2);
    // Group 0: level 5, monster 1 in the first and last slots, a monster
    // past the table (200) and one whose name is longer than the column.
    g3::put_group(rom, 0, 5, {1, 0, 0, 200, 159, 0, 0, 0, 0, 0, 0, 1});
    // Group 104: the widest level; the bytes no report uses are all set.
    g3::put_group(rom, 104, 255, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    for (int b : {0, 1, 2, 3, 16, 17, 19})
        romgen::put8(rom, 0x8ADD1 + 20 * 104 + b, 0xFF);

    scratch dir;
    run_result r = analyse(vl3analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    std::string expected;
    for (int g = 0; g < 105; ++g) {
        if (g > 0)
            expected += "\n";
        expected += fmt("[%03d(%02X)]\n", g, g);
        expected += fmt("レベル: %3d\n", g == 0 ? 5 : g == 104 ? 255 : 0);
        expected += "No. モンスター\n";
        for (int j = 0; j < 12; ++j) {
            std::string slot = "----------------";
            if (g == 0 && (j == 0 || j == 11))
                slot = "ヌメリコ        ";
            else if (g == 0 && j == 3)
                slot = std::string(16, ' ');
            else if (g == 0 && j == 4)
                slot = "ナガイナマエノモンスター";
            else if (g == 104)
                slot = std::string(16, ' ');  // monster 2 has an empty name
            expected += fmt("%02d: ", j) + slot + "\n";
        }
    }
    EXPECT_EQ(read_file(dir / "vl3monenc.txt"), report(expected));
}

TEST(Game3Encounters, MapsMatchTheirFormatByteForByte) {
    romgen::bytes rom = g3::blank_image();
    // Every cell of map 1 a different value (row, column), and the corners
    // of the other maps.
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col)
            g3::put_map_cell(rom, 1, row, col, static_cast<unsigned>(16 * row + col));
    g3::put_map_cell(rom, 0, 0, 0, 7);
    g3::put_map_cell(rom, 5, 15, 15, 255);
    g3::put_map_cell(rom, 2, 0, 15, 105);

    scratch dir;
    run_result r = analyse(vl3analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    const char *labels[6] = {"フィールド", "ベルタリオ", "ダミー1", "ダミー2", "フィールド(海上)", "ベルタリオ(海上)"};
    std::string expected;
    for (int m = 0; m < 6; ++m) {
        if (m > 0)
            expected += "\n";
        expected += fmt("[No.%d: %s]\n", m, labels[m]);
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 16; ++col) {
                int v = 0;
                if (m == 1)
                    v = 16 * row + col;
                else if (m == 0 && row == 0 && col == 0)
                    v = 7;
                else if (m == 5 && row == 15 && col == 15)
                    v = 255;
                else if (m == 2 && row == 0 && col == 15)
                    v = 105;
                expected += col > 0 ? " " : "";
                expected += v == 0 ? "---" : fmt("%03d", v);
            }
            expected += "\n";
        }
    }
    std::string file = read_file(dir / "vl3monmap.txt");
    EXPECT_EQ(file, report(expected));
    EXPECT_NE(file.find(sj("[No.1: ベルタリオ]\r\n--- 001 002")), std::string::npos);
}
