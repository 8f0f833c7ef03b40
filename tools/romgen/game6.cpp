// Synthetic game-6 images.
#include "game6.h"

// Only for the character table (the text of each code); every place in the
// image is written out below.
#include "analyzers/game6/game6.h"

namespace romgen {

namespace game6 {

namespace {

// The game's tables as the cartridge lays them out: ROM offset of record 0,
// record size in bytes, records. The system strings start at string_list_offset.
namespace layout {
// The string number of a monster's name sits in bytes 40 and 41, behind everything put_monster
// writes, so name_monster and put_monster can run in either order without disturbing each other.
constexpr rom_table monsters{0x20154, 42, 256};
constexpr rom_table items{0x4003D, 26, 256};
constexpr rom_table groups{0x6843C, 22, 117};
constexpr rom_table maps{0x89138, 256, 6};  // 16 rows of 16 cells each
constexpr rom_table characters{0x8BD12, 27, 82};
constexpr rom_table spells{0x8C65D, 25, 410};
constexpr rom_table ranges{0x8FC9B, 5, 64};
constexpr rom_table levelups{0x3FB6C2, 177, 27};
}  // namespace layout

constexpr char title[] = "VELMORANTIS6";
constexpr unsigned char terminator = 0xAC;

}  // namespace

bytes blank_image(header_at where) {
    bytes rom = titled_image(image_size, title, where);
    put_system_strings(rom, {});
    return rom;
}

void put_system_strings(bytes &rom, const std::vector<bytes> &strings) {
    put_string_list(rom, string_list_offset, system_string_count, terminator, strings);
}

// Passing the terminator as the excluded code keeps 0xAC out of the result; inside a string it
// would end that string early and shift the numbers of all later ones.
bytes codes(const std::string &utf8) { return codes_in(::game6::charset, utf8, terminator); }

void name_monster(bytes &rom, int monster, unsigned string) {
    put16(rom, layout::monsters.record(monster) + 40, string);
}
void name_item(bytes &rom, int item, unsigned string) { put16(rom, layout::items.record(item), string); }
void name_character(bytes &rom, int character, unsigned string) {
    put16(rom, layout::characters.record(character), string);
}
void name_spell(bytes &rom, int spell, unsigned string) {
    put16(rom, layout::spells.record(spell) + 23, string);
}

namespace {

// Byte and low bit of each monster resistance, in report column order.
constexpr int monster_resist[22][2] = {
    {1, 2},  {3, 2},  {5, 2},  {7, 2},  {9, 2},  {11, 2}, {18, 0}, {18, 2}, {21, 1}, {21, 3}, {21, 5},
    {23, 1}, {23, 3}, {23, 5}, {24, 2}, {24, 4}, {24, 6}, {25, 0}, {25, 2}, {25, 4}, {25, 6}, {26, 0},
};

}  // namespace

void put_monster(bytes &rom, int monster, const monster_fields &m) {
    std::size_t r = layout::monsters.record(monster);
    // put_bits changes a byte in place and does not grow the image as put8 does, so the whole
    // record must exist before the first packed field is written.
    if (rom.size() < r + layout::monsters.size)
        rom.resize(r + layout::monsters.size);
    // An action has 9 bits: the low byte goes to an even offset, bit 8 to bit 0 of the byte behind
    // it. Action 299 (0x12B) becomes 0x2B and 1. Bits 2 and 3 of these odd bytes belong to the
    // first six resistances, which put_bits leaves alone.
    for (int k = 0; k < 6; ++k) {
        put8(rom, r + 2 * k, m.actions[k] & 0xFF);
        put_bits(rom, r + 2 * k + 1, 0, 1, m.actions[k] >> 8);
    }
    for (int i = 0; i < 22; ++i)
        put_bits(rom, r + monster_resist[i][0], monster_resist[i][1], 2, m.resist[i]);
    // Agility uses 9 bits and level the remaining 7 of byte 13, so a level above 127 loses its
    // high bits.
    put8(rom, r + 12, m.agility & 0xFF);
    put_bits(rom, r + 13, 0, 1, m.agility >> 8);
    put_bits(rom, r + 13, 1, 7, m.level);
    put8(rom, r + 14, m.attack & 0xFF);
    put_bits(rom, r + 15, 0, 2, m.attack >> 8);
    put_bits(rom, r + 15, 2, 3, m.drop_difficulty);
    put8(rom, r + 16, m.defence & 0xFF);
    put_bits(rom, r + 17, 0, 2, m.defence >> 8);
    put_bits(rom, r + 17, 2, 3, m.evasion);
    put_bits(rom, r + 17, 5, 3, m.companion);
    // Gold has 12 bits, and its low four go to the upper half of byte 18, above two resistances.
    // 1000 (0x3E8) puts 8 there and 0x3E into byte 19.
    put_bits(rom, r + 18, 4, 4, m.gold & 0x0F);
    put8(rom, r + 19, m.gold >> 4);
    put_bits(rom, r + 21, 7, 1, m.metal);
    put_bits(rom, r + 23, 7, 1, m.dragon);
    put_bits(rom, r + 28, 6, 1, m.soft_body);
    put_bits(rom, r + 28, 5, 1, m.airborne);
    put_bits(rom, r + 28, 4, 1, m.undead);
    put_bits(rom, r + 28, 2, 2, m.initial_state);
    put_bits(rom, r + 29, 7, 1, m.focus);
    put_bits(rom, r + 29, 4, 2, m.recovery);
    put_bits(rom, r + 29, 2, 2, m.action_count);
    put_bits(rom, r + 29, 0, 2, m.judgement);
    put8(rom, r + 31, m.mp);
    put8(rom, r + 32, m.drop_item);
    put_bits(rom, r + 34, 2, 1, m.status_label);
    put16(rom, r + 36, m.hp);
    put16(rom, r + 38, m.experience);
}

void put_group(bytes &rom, int group, unsigned level, const unsigned (&monsters)[10]) {
    std::size_t r = layout::groups.record(group);
    if (rom.size() < r + layout::groups.size)
        rom.resize(r + layout::groups.size);
    put8(rom, r, level);
    for (int k = 0; k < 10; ++k) {
        // Slot k: the 14 bits from record bit 29 + 14k; the monster number
        // is the low 8 of them.
        put_field(rom, r, 29 + 14 * k, 8, monsters[k]);
    }
}

void put_map_cell(bytes &rom, int region, int row, int column, unsigned group) {
    // Row and column must stay within 0..15: column 16 would be column 0 of the next row, and row
    // 16 the first row of the next region.
    put8(rom, layout::maps.record(region) + 16 * row + column, group);
}

void put_character(bytes &rom, int character, const unsigned (&resist)[22], const unsigned (&equipment)[5]) {
    std::size_t r = layout::characters.record(character);
    if (rom.size() < r + layout::characters.size)
        rom.resize(r + layout::characters.size);
    // Two bits each from byte 7 bit 2 upward, byte 10 bits 7-6 left out.
    int bit = 58;
    for (int i = 0; i < 22; ++i) {
        // The first 14 pairs fill bits 58 to 85; the other 8 continue at bit 88 and end with byte
        // 12. Since the position is even throughout, no pair crosses a byte boundary, which
        // put_bits could not handle.
        if (bit == 86)
            bit = 88;
        put_bits(rom, r + bit / 8, bit % 8, 2, resist[i]);
        bit += 2;
    }
    for (int e = 0; e < 5; ++e)
        put8(rom, r + 16 + e, equipment[e]);
}

void put_levelup(bytes &rom, int table, const levelup_fields &l) {
    std::size_t r = layout::levelups.record(table);
    put24(rom, r, l.first_step);
    for (int j = 0; j < 6; ++j)
        put8(rom, r + 3 + j, l.key_levels[j]);
    for (int j = 0; j < 7; ++j)
        put8(rom, r + 9 + j, l.growth[j]);
    // The stat rows take 16 bytes each and fill bytes 16 to 127. Bytes 128 to 175 are not written
    // and keep what they held.
    for (int s = 0; s < 7; ++s)
        for (int j = 0; j < 8; ++j)
            put16(rom, r + 16 + 16 * s + 2 * j, l.stats[s][j]);
    put8(rom, r + 176, l.max_level);
}

void put_item(bytes &rom, int item, unsigned price, unsigned bonus_kind, unsigned bonus, int style, unsigned value) {
    std::size_t r = layout::items.record(item);
    put24(rom, r + 2, price);
    put8(rom, r + 6, bonus_kind);
    put16(rom, r + 7, bonus);
    // A negative style is stored as 16-bit two's complement: -8 becomes 0xFFF8.
    put16(rom, r + 9, static_cast<unsigned>(style) & 0xFFFF);
    put24(rom, r + 23, value);
}

void put_spell(bytes &rom, int spell, unsigned mp_cost, unsigned range) {
    std::size_t r = layout::spells.record(spell);
    if (rom.size() < r + layout::spells.size)
        rom.resize(r + layout::spells.size);
    // Both values are cut to six bits, and the upper two bits of each byte survive. A range number
    // therefore stays within 0..63, matching the 64 range records.
    put_bits(rom, r + 3, 0, 6, mp_cost);
    put_bits(rom, r + 11, 0, 6, range);
}

void put_range(bytes &rom, int range, unsigned enemy_min, unsigned ally_min, unsigned enemy_max, unsigned ally_max) {
    put_range_record(rom, layout::ranges.record(range), enemy_min, ally_min, enemy_max, ally_max);
}

bytes demo_image(header_at where) {
    bytes rom(image_size, 0);
    put_title(rom, title, where);
    lcg rng{20261218u};

    // Invented names: a kind word and a serial number. String numbers:
    // monsters from 1000, items from 1300, spells from 1600, party
    // characters from 2100, level-up labels at 889..918 as the game uses.
    std::vector<bytes> strings(system_string_count);
    for (int k = 1; k < layout::monsters.count; ++k) {
        strings[1000 + k] = codes("モンスター" + digits(k, 3));
        name_monster(rom, k, 1000 + k);
        strings[1300 + k] = codes("アイテム" + digits(k, 3));
        name_item(rom, k, 1300 + k);
    }
    for (int s = 0; s < layout::spells.count; ++s) {
        strings[1600 + s] = codes("ジュモン" + digits(s, 3));
        name_spell(rom, s, 1600 + s);
    }
    for (int c = 0; c < layout::characters.count; ++c) {
        strings[2100 + c] = codes("ナカマ" + digits(c, 2));
        name_character(rom, c, 2100 + c);
    }
    for (int n = 889; n <= 918; ++n)
        strings[n] = codes("ラベル" + digits(n - 888, 2));
    put_system_strings(rom, strings);

    for (int k = 1; k < layout::monsters.count; ++k) {
        monster_fields m;
        m.level = 1 + k / 3;
        m.hp = 8 + k * 37 % 3000;
        m.mp = rng.next(256);
        m.experience = k * k % 60000;
        m.gold = rng.next(4096);
        m.attack = rng.next(1024);
        m.defence = rng.next(1024);
        m.agility = rng.next(512);
        for (unsigned &r : m.resist)
            r = rng.next(4);
        m.dragon = rng.next(2);
        m.undead = rng.next(2);
        m.metal = rng.next(2);
        m.soft_body = rng.next(2);
        m.airborne = rng.next(2);
        m.focus = rng.next(2);
        m.companion = rng.next(8);
        m.drop_item = rng.next(4) == 0 ? 0 : 1 + rng.next(255);
        m.drop_difficulty = rng.next(8);
        m.evasion = rng.next(8);
        m.recovery = rng.next(4);
        m.action_count = rng.next(4);
        m.status_label = rng.next(2);
        m.initial_state = rng.next(4);
        m.judgement = rng.next(4);
        for (unsigned &a : m.actions)
            a = rng.next(300);
        put_monster(rom, k, m);
    }
    for (int g = 0; g < layout::groups.count; ++g) {
        unsigned slots[10] = {};
        for (unsigned &s : slots)
            s = rng.next(3) == 0 ? 0 : 1 + rng.next(255);
        put_group(rom, g, 1 + g % 99, slots);
    }
    for (int m = 0; m < layout::maps.count; ++m)
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col)
                put_map_cell(rom, m, row, col, rng.next(4) == 0 ? 0 : 1 + rng.next(116));
    for (int c = 0; c < layout::characters.count; ++c) {
        unsigned resist[22];
        for (unsigned &r : resist)
            r = rng.next(4);
        unsigned equipment[5];
        for (unsigned &e : equipment)
            e = rng.next(2) == 0 ? 0 : 1 + rng.next(255);
        put_character(rom, c, resist, equipment);
    }
    for (int n = 0; n < layout::levelups.count; ++n) {
        levelup_fields l;
        l.max_level = 40 + rng.next(60);
        l.first_step = 5 + rng.next(20);
        for (int j = 0; j < 6; ++j)
            l.key_levels[j] = 1 + (j + 1) * l.max_level / 7;
        for (unsigned &g : l.growth)
            g = 36 + rng.next(8);
        for (auto &stat : l.stats) {
            unsigned v = 5 + rng.next(20);
            for (unsigned &point : stat) {
                point = v;
                v += rng.next(40);
            }
        }
        put_levelup(rom, n, l);
    }
    for (int i = 1; i < layout::items.count; ++i) {
        unsigned value = rng.next(30000);
        int style = static_cast<int>(rng.next(64)) - 8;
        unsigned bonus = rng.next(100);
        unsigned bonus_kind = rng.next(5);
        unsigned price = 10 * rng.next(5000);
        put_item(rom, i, price, bonus_kind, bonus, style, value);
    }
    for (int r = 0; r < layout::ranges.count; ++r)
        put_demo_range_record(rom, layout::ranges.record(r), rng);
    for (int s = 0; s < layout::spells.count; ++s) {
        unsigned range = rng.next(64);
        unsigned mp_cost = rng.next(64);
        put_spell(rom, s, mp_cost, range);
    }
    complete_header(rom, where);
    return rom;
}

}  // namespace game6

}  // namespace romgen
