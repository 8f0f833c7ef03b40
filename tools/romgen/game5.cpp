// Synthetic game-5 images.
#include "game5.h"

// Only for the character tables (the text of each code); every place in the
// image is written out below.
#include "analyzers/game5/game5.h"

#include <stdexcept>

namespace romgen {

namespace game5 {

namespace {

// The game's tables as the cartridge lays them out: ROM offset of record 0,
// record size in bytes, records. The item and MP-cost arrays hold one byte
// per item or spell.
namespace layout {
constexpr rom_table mp_costs{0x109BB4, 1, 219};
constexpr rom_table monsters{0x118000, 25, 235};
constexpr rom_table groups{0x1196F3, 22, 85};
constexpr rom_table price_bases{0x11B081, 1, 216};
constexpr rom_table price_exponents{0x11B159, 1, 216};
constexpr rom_table rises{0x11B4B9, 1, 216};
constexpr rom_table ranges{0x138071, 2, 64};
// The name lists: length-prefixed entries back to back from entry 0; the
// spell list holds 170 entries, fewer than there are spells.
constexpr std::size_t spell_names = 0x110000;
constexpr std::size_t monster_names = 0x11C69C;
constexpr std::size_t item_names = 0x11CE0E;
constexpr int spell_names_stored = 170;
// The encounter map: five regions of 17 cells per row, stored one after
// another, row by row.
constexpr std::size_t map = 0x11F1FC;
constexpr int region_rows[5] = {7, 17, 17, 5, 4};
}  // namespace layout

constexpr char title[] = "VELMORANTIS5";
// A code that makes the next kana voiced (゛) or semi-voiced (゜).
constexpr unsigned char voiced_mark = 0x84;
constexpr unsigned char semivoiced_mark = 0x83;

}  // namespace

bytes blank_image(header_at where) { return titled_image(image_size, title, where); }

namespace {

void put_names(bytes &rom, std::size_t at, const std::vector<bytes> &names) {
    for (const bytes &n : names) {
        if (n.size() > 255)
            throw std::invalid_argument("a name entry holds at most 255 codes");
        put8(rom, at++, static_cast<unsigned>(n.size()));
        put(rom, at, n);
        at += n.size();
    }
}

}  // namespace

bytes codes(const std::string &utf8) {
    // The prefix stands before the kana it voices.
    const framework::voicing_rule rule{voiced_mark, semivoiced_mark, true, &::game5::voiced_table,
                                       &::game5::semivoiced_table};
    return voiced_codes_in(::game5::charset, rule, utf8);
}

void put_monster_names(bytes &rom, const std::vector<bytes> &names) { put_names(rom, layout::monster_names, names); }
void put_item_names(bytes &rom, const std::vector<bytes> &names) { put_names(rom, layout::item_names, names); }
void put_spell_names(bytes &rom, const std::vector<bytes> &names) { put_names(rom, layout::spell_names, names); }

void put_monster(bytes &rom, int monster, const monster_fields &m) {
    std::size_t r = layout::monsters.record(monster);
    if (rom.size() < r + layout::monsters.size)
        rom.resize(r + layout::monsters.size);
    put8(rom, r + 0, m.agility);
    put8(rom, r + 1, m.attack & 0xFF);
    put8(rom, r + 2, m.defence & 0xFF);
    put8(rom, r + 3, m.hp & 0xFF);
    put8(rom, r + 4, m.mp);
    put16(rom, r + 5, m.experience);
    put8(rom, r + 7, m.gold & 0xFF);
    put_bits(rom, r + 8, 7, 1, m.attack >> 8);
    put_bits(rom, r + 8, 6, 1, m.defence >> 8);
    put_bits(rom, r + 8, 2, 2, m.gold >> 8);
    put_bits(rom, r + 8, 0, 2, m.judgement);
    put_bits(rom, r + 9, 6, 2, m.initial_state);
    put_bits(rom, r + 9, 3, 3, m.drop_difficulty);
    put_bits(rom, r + 9, 0, 3, m.companion);
    put_bits(rom, r + 10, 5, 3, m.action_type);
    put_bits(rom, r + 10, 3, 2, m.recovery);
    put_bits(rom, r + 10, 0, 3, m.hp >> 8);
    put_bits(rom, r + 11, 6, 2, m.action_count);
    put_bits(rom, r + 12, 7, 1, m.status_label);
    // Two bits each, from byte 12 bits 5-4 on, high bits first.
    for (int i = 0; i < 18; ++i) {
        int bit = 2 + 2 * i;
        put_bits(rom, r + 12 + bit / 8, 6 - bit % 8, 2, m.resist[i]);
    }
    for (int k = 0; k < 6; ++k)
        put8(rom, r + 17 + k, m.actions[k]);
    put8(rom, r + 23, m.drop_item);
}

void put_group(bytes &rom, int group, unsigned level, const unsigned (&monsters)[10], const unsigned (&slot_codes)[10]) {
    std::size_t r = layout::groups.record(group);
    if (rom.size() < r + layout::groups.size)
        rom.resize(r + layout::groups.size);
    put8(rom, r, level);
    for (int s = 0; s < 10; ++s) {
        put_bits(rom, r + 1 + s, 0, 3, slot_codes[s]);
        put8(rom, r + 12 + s, monsters[s]);
    }
}

void put_map_cell(bytes &rom, int region, int row, int column, unsigned group) {
    std::size_t at = layout::map;
    for (int k = 0; k < region; ++k)
        at += 17 * static_cast<std::size_t>(layout::region_rows[k]);
    put8(rom, at + 17 * row + column, group);
}

void put_item(bytes &rom, int item, unsigned price_base, unsigned exponent_byte, unsigned rise) {
    put8(rom, layout::price_bases.record(item), price_base);
    put8(rom, layout::price_exponents.record(item), exponent_byte);
    put8(rom, layout::rises.record(item), rise);
}

void put_mp_cost(bytes &rom, int spell, unsigned mp_cost) { put8(rom, layout::mp_costs.record(spell), mp_cost); }

void put_range(bytes &rom, int pair, unsigned low_code, unsigned width) {
    put8(rom, layout::ranges.record(pair), low_code);
    put8(rom, layout::ranges.record(pair) + 1, width);
}

bytes demo_image(header_at where) {
    bytes rom(image_size, 0);
    put_title(rom, title, where);
    lcg rng{20261219u};

    // Invented names: a kind word and a serial number, short enough that
    // each list stays clear of the next table.
    std::vector<bytes> monsters, items, spells;
    for (int k = 0; k < layout::monsters.count; ++k)
        monsters.push_back(codes("マモノ" + digits(k, 3)));
    for (int i = 0; i < layout::price_bases.count; ++i)
        items.push_back(codes("ドウグ" + digits(i, 3)));
    for (int s = 0; s < layout::spell_names_stored; ++s)
        spells.push_back(codes("ジュモン" + digits(s, 3)));
    put_monster_names(rom, monsters);
    put_item_names(rom, items);
    put_spell_names(rom, spells);

    for (int k = 0; k < layout::monsters.count; ++k) {
        monster_fields m;
        m.hp = 5 + k * 37 % 2040;
        m.mp = rng.next(256);
        m.experience = k * k % 60000;
        m.gold = rng.next(1024);
        m.attack = rng.next(512);
        m.defence = rng.next(512);
        m.agility = rng.next(256);
        for (unsigned &r : m.resist)
            r = rng.next(4);
        m.companion = rng.next(8);
        m.drop_item = rng.next(4) == 0 ? 255 : rng.next(216);
        m.drop_difficulty = rng.next(8);
        m.recovery = rng.next(4);
        m.action_count = rng.next(4);
        m.status_label = rng.next(2);
        m.initial_state = rng.next(4);
        m.action_type = rng.next(8);
        m.judgement = rng.next(4);
        for (unsigned &a : m.actions)
            a = rng.next(5) == 0 ? 255 : rng.next(219);
        put_monster(rom, k, m);
    }
    for (int g = 0; g < layout::groups.count; ++g) {
        unsigned slots[10] = {};
        unsigned slot_codes[10] = {};
        for (int s = 0; s < 10; ++s) {
            slot_codes[s] = rng.next(3) == 0 ? 0 : 1 + rng.next(7);
            slots[s] = rng.next(layout::monsters.count);
        }
        put_group(rom, g, 1 + g % 99, slots, slot_codes);
    }
    for (int r = 0; r < 5; ++r)
        for (int row = 0; row < layout::region_rows[r]; ++row)
            for (int col = 0; col < 17; ++col)
                put_map_cell(rom, r, row, col, rng.next(4) == 0 ? 0 : 1 + rng.next(84));
    for (int i = 0; i < layout::price_bases.count; ++i) {
        unsigned rise = rng.next(100);
        unsigned exponent_byte = rng.next(256);
        unsigned price_base = rng.next(256);
        put_item(rom, i, price_base, exponent_byte, rise);
    }
    for (int s = 0; s < layout::mp_costs.count; ++s)
        put_mp_cost(rom, s, rng.next(100));
    for (int p = 0; p < layout::ranges.count; ++p) {
        unsigned width = rng.next(60);
        unsigned low_code = rng.next(8) == 0 ? 254 : rng.next(200);
        put_range(rom, p, low_code, width);
    }
    complete_header(rom, where);
    return rom;
}

}  // namespace game5

}  // namespace romgen
