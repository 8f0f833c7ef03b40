// vl6analyzer's item and spell reports, and the unpacking of item records
// and of the shared range records that spells name. Expected text is
// derived by hand from the row formats.
#include "analyzers/game6/game6.h"
#include "support.h"
#include "tools/romgen/game6.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;
namespace g6 = romgen::game6;

namespace {

constexpr std::size_t item_at(int i) { return 0x4003D + 26 * i; }
constexpr std::size_t spell_at(int s) { return 0x8C65D + 25 * s; }
constexpr std::size_t range_at(int r) { return 0x8FC9B + 5 * r; }

// Strings: 0 empty (what unnamed records name), then the made-up names.
romgen::bytes item_image() {
    romgen::bytes rom = g6::blank_image();
    g6::put_system_strings(rom, {{},
                          g6::codes("ツルギ"),
                          g6::codes("クツ"),
                          g6::codes("タテ"),
                          g6::codes("ナガイナガイヨロイデス"),
                          g6::codes("サイゴ"),
                          g6::codes("ホノオ"),
                          g6::codes("ベホノオ"),
                          g6::codes("ナガイナガイジュモンノナマエ"),
                          g6::codes("オワリ")});
    const int item_names[][2] = {{1, 1}, {2, 2}, {3, 3}, {7, 4}, {255, 5}};
    for (const auto &[item, number] : item_names)
        g6::name_item(rom, item, number);
    const int spell_names[][2] = {{10, 6}, {11, 7}, {256, 8}, {409, 9}};
    for (const auto &[spell, number] : spell_names)
        g6::name_spell(rom, spell, number);

    // Items, from byte 2: price (3 bytes), unused, bonus kind, bonus (2),
    // style (2); the value is bytes 23-25.
    // Item 1: 攻撃力 +12, style -1; every unused byte set.
    romgen::put(rom, item_at(1) + 2, {0x64, 0x00, 0x00, 0xFF, 0x01, 0x0C, 0x00, 0xFF, 0xFF});
    romgen::put(rom, item_at(1) + 11, romgen::bytes(12, 0xFF));
    romgen::put(rom, item_at(1) + 23, {0x4B, 0x00, 0x00});
    // Item 2: 素早さ +15, style -32768, the largest price.
    romgen::put(rom, item_at(2) + 2, {0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x0F, 0x00, 0x00, 0x80});
    romgen::put(rom, item_at(2) + 23, {0x3F, 0x42, 0x0F});  // 999999
    // Item 3: 守備力 +65535, style 32767, the largest value.
    romgen::put(rom, item_at(3) + 2, {0x00, 0x00, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0x7F});
    romgen::put(rom, item_at(3) + 23, {0xFF, 0xFF, 0xFF});
    // Items 4 to 6: bonus kinds 0, 4 and 255 raise nothing.
    romgen::put(rom, item_at(4) + 2, {0x01, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x01, 0x00});
    romgen::put(rom, item_at(5) + 2, {0x00, 0x00, 0x00, 0x00, 0x04, 0x58, 0x02, 0xFE, 0xFF});
    romgen::put(rom, item_at(6) + 2, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x07, 0x00, 0x00, 0x00});
    // Item 7: a name longer than its column.
    romgen::put8(rom, item_at(7) + 2, 50);
    // Item 255, the last record: price 123456, value 654321, 攻撃力 +258,
    // style -32767.
    romgen::put(rom, item_at(255) + 2, {0x40, 0xE2, 0x01, 0x00, 0x01, 0x02, 0x01, 0x01, 0x80});
    romgen::put(rom, item_at(255) + 23, {0xF1, 0xFB, 0x09});

    // Range records: 1 is enemy_min 1, ally_min 1, enemy_max 3, ally_max 1;
    // 2 is 683 (0x2AB), 341 (0x155), 960 (0x3C0), 15; 63 has every bit set;
    // 3 is named by no spell.
    romgen::put(rom, range_at(1), {0x01, 0x04, 0x30, 0x40, 0x00});
    romgen::put(rom, range_at(2), {0xAB, 0x56, 0x05, 0xFC, 0x03});
    romgen::put(rom, range_at(3), {0x11, 0x22, 0x33, 0x44, 0x55});
    romgen::put(rom, range_at(63), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // Spells: MP cost in byte 3 bits 5-0, range record in byte 11 bits 5-0;
    // the bits above them and the bytes around them are set where noted.
    romgen::put(rom, spell_at(10) + 2, {0xFF, 0xC5, 0xFF});  // MP 5
    romgen::put(rom, spell_at(10) + 10, {0xFF, 0x41, 0xFF});  // range 1
    romgen::put8(rom, spell_at(11) + 3, 0x8C);                // MP 12
    romgen::put8(rom, spell_at(11) + 11, 0x81);               // range 1 again
    romgen::put8(rom, spell_at(256) + 3, 7);
    romgen::put8(rom, spell_at(256) + 11, 2);
    romgen::put8(rom, spell_at(409) + 3, 0xFF);   // MP 63
    romgen::put8(rom, spell_at(409) + 11, 0xFF);  // range 63
    return rom;
}

}  // namespace

TEST(Game6Items, ItemAndSpellReportsMatchTheirFormats) {
    scratch dir;
    run_result r = analyse(vl6analyzer, dir, item_image());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    std::string items = "No." + std::string(6, ' ') + "名前" + std::string(19, ' ') + "価格" + std::string(6, ' ') +
                        "値 攻撃力 守備力 素早さ かっこ\n";
    const std::string blank18(18, ' ');
    for (int i = 0; i < 256; ++i) {
        std::string prefix = fmt("%03d(%02X): ", i, i);
        switch (i) {
        case 1:
            items += "001(01): ツルギ" + std::string(12, ' ') + " :    100,     75,    12,     0,     0,    -1\n";
            break;
        case 2:
            // 素早さ is the third bonus column.
            items += "002(02): クツ" + std::string(14, ' ') + " : 16777215, 999999,     0,     0,    15, -32768\n";
            break;
        case 3:
            items += "003(03): タテ" + std::string(14, ' ') + " :      0, 16777215,     0, 65535,     0, 32767\n";
            break;
        case 4:
            items += "004(04): " + blank18 + " :      1,      0,     0,     0,     0,     1\n";
            break;
        case 5:
            items += "005(05): " + blank18 + " :      0,      0,     0,     0,     0,    -2\n";
            break;
        case 7:
            items += "007(07): ナガイナガイヨロイデス :     50,      0,     0,     0,     0,     0\n";
            break;
        case 255:
            items += "255(FF): サイゴ" + std::string(12, ' ') + " : 123456, 654321,   258,     0,     0, -32767\n";
            break;
        default:
            items += prefix + blank18 + " :      0,      0,     0,     0,     0,     0\n";
        }
    }

    std::string spells =
        "No." + std::string(7, ' ') + "名前" + std::string(19, ' ') + "消費MP 敵最小 敵最大 味最小 味最大\n";
    for (int s = 0; s < 410; ++s) {
        // Columns: MP cost, enemy_min, enemy_max, ally_min, ally_max.
        switch (s) {
        case 10:
            spells += "010(00A): ホノオ" + std::string(14, ' ') + " :      5,     1,     3,     1,     1\n";
            break;
        case 11:
            spells += "011(00B): ベホノオ" + std::string(12, ' ') + " :     12,     1,     3,     1,     1\n";
            break;
        case 256:
            spells += "256(100): ナガイナガイジュモンノナマエ :      7,   683,   960,   341,    15\n";
            break;
        case 409:
            spells += "409(199): オワリ" + std::string(14, ' ') + " :     63,  1023,  1023,  1023,  1023\n";
            break;
        default:
            spells += fmt("%03d(%03X): ", s, s) + std::string(20, ' ') + " :      0,     0,     0,     0,     0\n";
        }
    }
    EXPECT_EQ(read_file(dir / "vl6itemparam.txt"), report(items));
    EXPECT_EQ(read_file(dir / "vl6spellparam.txt"), report(spells));
}

TEST(Game6Items, RangeRecordIsFourTenBitFieldsOfOneFortyBitNumber) {
    struct range_case {
        unsigned char record[5];
        std::int32_t enemy_min, ally_min, enemy_max, ally_max;
    };
    const range_case cases[] = {
        {{0x01, 0x04, 0x30, 0x40, 0x00}, 1, 1, 3, 1},
        // Each field alone at 1023: byte 0 and byte 1 bits 1-0; byte 1 bits
        // 7-2 and byte 2 bits 3-0; byte 2 bits 7-4 and byte 3 bits 5-0;
        // byte 3 bits 7-6 and byte 4.
        {{0xFF, 0x03, 0x00, 0x00, 0x00}, 1023, 0, 0, 0},
        {{0x00, 0xFC, 0x0F, 0x00, 0x00}, 0, 1023, 0, 0},
        {{0x00, 0x00, 0xF0, 0x3F, 0x00}, 0, 0, 1023, 0},
        {{0x00, 0x00, 0x00, 0xC0, 0xFF}, 0, 0, 0, 1023},
        {{0xAB, 0x56, 0x05, 0xFC, 0x03}, 683, 341, 960, 15},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1023, 1023, 1023, 1023},
    };
    for (const range_case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.record, c.record + 5)));
        game6::spell s{};
        game6::unpack_range(c.record, &s);
        EXPECT_EQ(s.enemy_min, c.enemy_min);
        EXPECT_EQ(s.ally_min, c.ally_min);
        EXPECT_EQ(s.enemy_max, c.enemy_max);
        EXPECT_EQ(s.ally_max, c.ally_max);
    }
}

TEST(Game6Items, ItemRecordFields) {
    // Name 0xFFFF, price 0x123456, unused byte 5, bonus kind 2, bonus
    // 0x1234, style 0xFFFF, unused bytes 11-22, value 0x800000.
    unsigned char record[26];
    for (unsigned char &b : record)
        b = 0xFF;
    const unsigned char fields[] = {0x56, 0x34, 0x12, 0xFF, 0x02, 0x34, 0x12, 0xFF, 0xFF};
    for (int k = 0; k < 9; ++k)
        record[2 + k] = fields[k];
    record[23] = 0x00;
    record[24] = 0x00;
    record[25] = 0x80;
    game6::item it{};
    game6::unpack_item(record, &it);
    EXPECT_EQ(it.price, 1193046);
    EXPECT_EQ(it.bonus_kind, 2);
    EXPECT_EQ(it.bonus, 4660);
    EXPECT_EQ(it.style, -1);
    EXPECT_EQ(it.value, 8388608);

    // The style is sign-extended from 16 bits.
    struct style_case {
        unsigned char low, high;
        std::int32_t style;
    };
    for (const style_case &c : {style_case{0x00, 0x80, -32768}, style_case{0xFF, 0x7F, 32767},
                                style_case{0x01, 0x00, 1}, style_case{0x01, 0x80, -32767}}) {
        record[9] = c.low;
        record[10] = c.high;
        game6::unpack_item(record, &it);
        EXPECT_EQ(it.style, c.style) << std::hex << int(c.high) << int(c.low);
    }
}
