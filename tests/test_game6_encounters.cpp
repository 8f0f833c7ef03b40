// vl6analyzer's encounter reports (the groups and the six maps), compared
// whole against text derived by hand from the block formats, and the
// unpacking of a group record's bit fields worked through by hand.
#include "support.h"
#include "tools/romgen/game6.h"

#include "analyzers/game6/game6.h"

#include <gtest/gtest.h>

#include <string>

using namespace testing_support;
namespace g6 = romgen::game6;

namespace {

constexpr std::size_t group_at(int g) { return 0x6843C + 22 * g; }
constexpr std::size_t map_byte(int m, int line, int cell) { return 0x89138 + 256 * m + 16 * line + cell; }

romgen::bytes encounter_image() {
    romgen::bytes rom = g6::blank_image();
    g6::put_system_strings(rom, {{}, g6::codes("モゴモゴ"), g6::codes("ナガイナマエノモンスター"), g6::codes("ラスト")});
    g6::name_monster(rom, 1, 1);
    g6::name_monster(rom, 2, 2);
    g6::name_monster(rom, 255, 3);
    // Monster 3 keeps string 0: a monster in a slot with an empty name.

    // Group 0: level 1; slot 0 is monster 1 (record bit 29 = byte 3 bit 5),
    // slot 9 is monster 255 (bits 155-162: byte 19 bits 7-3, byte 20 bits 2-0).
    romgen::put8(rom, group_at(0), 1);
    romgen::put8(rom, group_at(0) + 3, 0x20);
    romgen::put8(rom, group_at(0) + 19, 0xF8);
    romgen::put8(rom, group_at(0) + 20, 0x07);

    // Group 1: level 0; bits 29-36 all set, so slot 0 is monster 0xFF.
    romgen::put8(rom, group_at(1) + 3, 0xE0);
    romgen::put8(rom, group_at(1) + 4, 0x1F);

    // Group 2: level 255 and every bit outside the ten monster numbers set
    // (the unused bits and the high six bits of each slot); only slot 4
    // holds a monster.
    for (int b = 1; b < 22; ++b)
        romgen::put8(rom, group_at(2) + b, 0xFF);
    g6::put_group(rom, 2, 255, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0});

    // Group 3: a long name, a non-zero monster with an empty name, gaps.
    g6::put_group(rom, 3, 99, {3, 0, 2, 1, 0, 0, 0, 0, 0, 255});

    // Group 116, the last: level 7, slot 4.
    g6::put_group(rom, 116, 7, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    // The record after the last group is not read.
    g6::put_group(rom, 117, 50, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

    // Maps. The bytes just before and just after the 1536 map bytes are set
    // and must show nowhere.
    romgen::put8(rom, 0x89137, 0x55);
    romgen::put8(rom, 0x89738, 0x66);
    romgen::put8(rom, map_byte(0, 0, 0), 7);
    romgen::put(rom, 0x89238, {1, 2, 10, 0, 99, 100, 116, 117, 255, 128, 0, 3, 4, 5, 6, 200});
    romgen::put8(rom, map_byte(1, 1, 0), 8);
    romgen::put8(rom, map_byte(2, 1, 0), 12);
    romgen::put8(rom, map_byte(3, 0, 15), 34);
    romgen::put8(rom, map_byte(4, 8, 8), 56);
    romgen::put8(rom, map_byte(5, 15, 0), 9);
    romgen::put8(rom, map_byte(5, 15, 15), 78);
    return rom;
}

std::string name18(const std::string &utf8) { return name_field(utf8, 18); }

const std::string none = "------------------";

std::string group_block(int g, int level, const std::string (&slots)[10]) {
    std::string s = fmt("[%03d(%02X)]\n", g, g) + fmt("レベル: %3d\n", level) + "No. モンスター\n";
    for (int k = 0; k < 10; ++k)
        s += fmt("%02d: ", k) + slots[k] + "\n";
    return s;
}

// Each test analyses the image afresh into its own directory.
class Game6Encounters : public ::testing::Test {
protected:
    void SetUp() override {
        run_result r = analyse(vl6analyzer, dir, encounter_image());
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.err, "");
        ASSERT_EQ(r.out, "");
    }
    scratch dir;
};

}  // namespace

TEST_F(Game6Encounters, GroupFileMatchesItsBlockFormatByteForByte) {
    const std::string empty[10] = {none, none, none, none, none, none, none, none, none, none};
    std::string expected;
    for (int g = 0; g < 117; ++g) {
        if (g > 0)
            expected += "\n";
        switch (g) {
        case 0:
            expected += group_block(0, 1, {name18("モゴモゴ"), none, none, none, none, none, none, none, none,
                                           name18("ラスト")});
            break;
        case 1:
            expected += group_block(1, 0, {name18("ラスト"), none, none, none, none, none, none, none, none, none});
            break;
        case 2:
            expected += group_block(2, 255, {none, none, none, none, name18("モゴモゴ"), none, none, none, none, none});
            break;
        case 3:
            expected += group_block(3, 99, {std::string(18, ' '), none, "ナガイナマエノモンスター", name18("モゴモゴ"),
                                            none, none, none, none, none, name18("ラスト")});
            break;
        case 116:
            expected += group_block(116, 7, {none, none, none, none, name18("モゴモゴ"), none, none, none, none, none});
            break;
        default:
            expected += group_block(g, 0, empty);
        }
    }
    EXPECT_EQ(read_file(dir / "vl6monenc.txt"), report(expected));
}

TEST_F(Game6Encounters, MapFileMatchesItsBlockFormatByteForByte) {
    const std::string empty_line = "--- --- --- --- --- --- --- --- --- --- --- --- --- --- --- ---\n";
    auto empty_lines = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += empty_line;
        return s;
    };
    std::string expected;
    expected += "[No.0: 上の世界]\n";
    expected += "007 --- --- --- --- --- --- --- --- --- --- --- --- --- --- ---\n";
    expected += empty_lines(15);
    expected += "\n[No.1: 下の世界]\n";
    expected += "001 002 010 --- 099 100 116 117 255 128 --- 003 004 005 006 200\n";
    expected += "008 --- --- --- --- --- --- --- --- --- --- --- --- --- --- ---\n";
    expected += empty_lines(14);
    expected += "\n[No.2: 下の世界(海底)]\n";
    expected += empty_line;
    expected += "012 --- --- --- --- --- --- --- --- --- --- --- --- --- --- ---\n";
    expected += empty_lines(14);
    expected += "\n[No.3: はざまの世界]\n";
    expected += "--- --- --- --- --- --- --- --- --- --- --- --- --- --- --- 034\n";
    expected += empty_lines(15);
    expected += "\n[No.4: 上の世界(海上)]\n";
    expected += empty_lines(8);
    expected += "--- --- --- --- --- --- --- --- 056 --- --- --- --- --- --- ---\n";
    expected += empty_lines(7);
    expected += "\n[No.5: 下の世界(海上)]\n";
    expected += empty_lines(15);
    expected += "009 --- --- --- --- --- --- --- --- --- --- --- --- --- --- 078\n";
    EXPECT_EQ(read_file(dir / "vl6monmap.txt"), report(expected));
}

// Group records worked through by hand. Slot k is the 14 bits from record
// bit 29 + 14k, least significant first; its low 8 bits are the monster.
TEST(Game6EncountersUnpack, SlotsComeFromTheirBitFields) {
    struct worked {
        const char *what;
        unsigned char record[22];
        int level;
        int monsters[10];
    };
    const worked cases[] = {
        {"zero record", {}, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"level only, unused bits 8-28 set",
         {42, 0xFF, 0xFF, 0x1F},
         42,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"slot 0 = 0xFF from byte 3 bits 7-5 and byte 4 bits 4-0",
         {0, 0, 0, 0xE0, 0x1F},
         0,
         {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"high six bits of slot 0 (byte 4 bits 7-5, byte 5 bits 2-0) only",
         {0, 0, 0, 0, 0xE0, 0x07},
         0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // 0xA5: bit 0 in byte 8 bit 7, bits 7-1 (0x52) in byte 9 bits 6-0.
        {"slot 3 = 0xA5 across bytes 8 and 9",
         {0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x52},
         0,
         {0, 0, 0, 0xA5, 0, 0, 0, 0, 0, 0}},
        // 0x3C: bits 4-0 (11100) in byte 12 bits 7-3, bits 7-5 (001) in byte
        // 13 bits 2-0.
        {"slot 5 = 0x3C across bytes 12 and 13",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x01},
         0,
         {0, 0, 0, 0, 0, 0x3C, 0, 0, 0, 0}},
        {"slot 9 = 0xFF from byte 19 bits 7-3 and byte 20 bits 2-0",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x07},
         0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}},
        {"high bits of slot 9 and unused bits 169-175: byte 20 bits 7-3, byte 21",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0xFF},
         0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"every bit set",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         255,
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
    };
    for (const worked &w : cases) {
        SCOPED_TRACE(w.what);
        game6::encounter_group g{};
        game6::unpack_group(w.record, &g);
        EXPECT_EQ(g.level, w.level);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(g.monsters[k], w.monsters[k]) << "slot " << k;
    }
}
