// vl5analyzer's encounter reports: the groups with their slots and the
// five region maps.
#include "support.h"
#include "tools/romgen/game5.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g5 = romgen::game5;

namespace {


constexpr std::size_t group_at(int g) { return 0x1196F3 + 22 * g; }
constexpr std::size_t map_at = 0x11F1FC;

}  // namespace

TEST(Game5Encounters, GroupBlocksListTenSlots) {
    romgen::bytes rom = g5::blank_image();
    std::vector<romgen::bytes> monsters(235);
    monsters[0] = g5::codes("プルプル");
    monsters[1] = g5::codes("パタパタ");
    monsters[234] = g5::codes("サイゴ");
    g5::put_monster_names(rom, monsters);
    // Group 0: slot code 1 with the unused bits set, a monster without a
    // slot code, slot code 0 with the unused bits set, monster 235 (no
    // name), monster 0, and bytes 11 and 21 set.
    romgen::put8(rom, group_at(0), 255);
    romgen::put(rom, group_at(0) + 1, {0xF9, 0x00, 0xF8, 0x07, 0x03});
    romgen::put8(rom, group_at(0) + 11, 0xFF);
    romgen::put(rom, group_at(0) + 12, {1, 5, 1, 235, 0});
    // Group 84: the last slot only.
    romgen::put8(rom, group_at(84), 3);
    romgen::put8(rom, group_at(84) + 10, 2);
    romgen::put8(rom, group_at(84) + 21, 234);
    scratch dir;
    run_result r = analyse(vl5analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string empty = "------------------";
    std::string expected;
    for (int g = 0; g < 85; ++g) {
        if (g > 0)
            expected += "\n";
        expected += fmt("[%03d(%02X)]\n", g, g);
        expected += fmt("レベル: %3d\n", g == 0 ? 255 : g == 84 ? 3 : 0);
        expected += "No. モンスター\n";
        for (int s = 0; s < 10; ++s) {
            std::string slot = empty;
            if (g == 0 && s == 0)
                slot = "パタパタ          ";
            else if (g == 0 && s == 3)
                slot = "                  ";
            else if (g == 0 && s == 4)
                slot = "プルプル          ";
            else if (g == 84 && s == 9)
                slot = "サイゴ            ";
            expected += fmt("%02d: ", s) + slot + "\n";
        }
    }
    EXPECT_EQ(read_file(dir / "vl5monenc.txt"), report(expected));
}

TEST(Game5Encounters, MapsPrintEachRegionsRows) {
    romgen::bytes rom = g5::blank_image();
    struct cell {
        int region, row, column;
        unsigned group;
        std::size_t at;  // offset in the map block
    };
    // Regions start at 0, 119, 408, 697 and 782 in the block.
    const cell cells[] = {
        {0, 0, 0, 5, 0},           {0, 6, 16, 255, 118},      {1, 0, 0, 1, 119},   {1, 16, 16, 17, 407},
        {2, 0, 1, 2, 409},         {2, 16, 16, 200, 696},     {3, 0, 0, 3, 697},   {3, 4, 16, 30, 781},
        {4, 0, 0, 4, 782},         {4, 3, 16, 84, 849},
    };
    for (const cell &c : cells)
        romgen::put8(rom, map_at + c.at, c.group);
    // The rest of the 1024-byte block is read but belongs to no region.
    for (std::size_t i = 850; i < 1024; ++i)
        romgen::put8(rom, map_at + i, 0x77);
    scratch dir;
    run_result r = analyse(vl5analyzer, dir, rom);
    ASSERT_EQ(r.status, 0) << r.err;

    const char *labels[] = {"幼年時代", "青年時代前半", "青年時代後半", "妖精の村", "魔界"};
    const int rows[] = {7, 17, 17, 5, 4};
    std::string expected;
    for (int m = 0; m < 5; ++m) {
        if (m > 0)
            expected += "\n";
        expected += fmt("[No.%d: %s]\n", m, labels[m]);
        for (int row = 0; row < rows[m]; ++row) {
            for (int col = 0; col < 17; ++col) {
                unsigned v = 0;
                for (const cell &c : cells)
                    if (c.region == m && c.row == row && c.column == col)
                        v = c.group;
                expected += col > 0 ? " " : "";
                expected += v == 0 ? "---" : fmt("%03u", v);
            }
            expected += "\n";
        }
    }
    std::string text = read_file(dir / "vl5monmap.txt");
    EXPECT_EQ(text, report(expected));
    EXPECT_NE(text.find("005 --- ---"), std::string::npos);
    EXPECT_NE(text.find("--- 255\r\n"), std::string::npos);
}
