// Synthetic game-3 images.
#include "game3.h"

// Only for the character table (the text of each code); every place in the
// image is written out below.
#include "analyzers/game3/game3.h"

namespace romgen {

namespace game3 {

namespace {

// The game's tables as the cartridge lays them out: ROM offset of record 0,
// record size in bytes, records. The system strings start at string_list_offset.
namespace layout {
constexpr rom_table monsters{0x20000, 37, 160};
constexpr rom_table spells{0x21860, 29, 274};
constexpr rom_table ranges{0x23B44, 5, 50};
constexpr rom_table items{0x40043, 19, 229};
constexpr rom_table groups{0x8ADD1, 20, 105};
constexpr rom_table maps{0x8B7FD, 256, 6};  // 16 rows of 16 cells each
}  // namespace layout

constexpr char title[] = "VELMORANTIS3";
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

bytes codes(const std::string &utf8) { return codes_in(::game3::charset, utf8, terminator); }

// Bytes 0-1 of the record hold a string number, not text. The text itself must be supplied through
// put_strings; items and spells work the same way.
void name_monster(bytes &rom, int monster, unsigned string) {
    put16(rom, layout::monsters.record(monster), string);
}
void name_item(bytes &rom, int item, unsigned string) {
    put16(rom, layout::items.record(item), string);
}
void name_spell(bytes &rom, int spell, unsigned string) {
    put16(rom, layout::spells.record(spell), string);
}

void put_monster(bytes &rom, int monster, const monster_fields &m) {
    std::size_t r = layout::monsters.record(monster);
    // An image that is too short grows to the end of this record; monster 0 needs 0x20025 bytes.
    // The other put functions here do not do this themselves.
    if (rom.size() < r + layout::monsters.size)
        rom.resize(r + layout::monsters.size);
    put_bits(rom, r + 2, 7, 1, m.undead);
    put_bits(rom, r + 2, 6, 1, m.dragon);
    put_bits(rom, r + 2, 0, 6, m.level);
    put16(rom, r + 3, m.experience);
    // Gold, attack and defence are packed without gaps as 10-bit fields (0..1023) from byte 5 on.
    // Attack starts at bit 10, inside byte 6, and defence at bit 20, inside byte 7.
    put_field(rom, r + 5, 0, 10, m.gold);
    put_field(rom, r + 5, 10, 10, m.attack);
    put_field(rom, r + 5, 20, 10, m.defence);
    put8(rom, r + 10, m.agility);
    put8(rom, r + 11, m.mp);
    put8(rom, r + 12, m.drop_item);
    // Eight 9-bit numbers fill the 72 bits of bytes 14 to 22. Action 3 starts at bit 27, which
    // lies in byte 17.
    for (int k = 0; k < 8; ++k)
        put_field(rom, r + 14, 9 * k, 9, m.actions[k]);
    put_bits(rom, r + 28, 6, 2, m.judgement);
    put_bits(rom, r + 29, 6, 2, m.action_count);
    put_bits(rom, r + 29, 3, 3, m.drop_difficulty);
    put_bits(rom, r + 29, 0, 3, m.evasion);
    // The first two resistances share byte 30 with focus and recovery, and the second lies above
    // the first, so the loop below starts at 2.
    put_bits(rom, r + 30, 6, 2, m.resist[1]);
    put_bits(rom, r + 30, 4, 2, m.resist[0]);
    put_bits(rom, r + 30, 2, 1, m.focus);
    put_bits(rom, r + 30, 0, 2, m.recovery);
    // Four to a byte, lowest bits first: resistance 2 is in bits 0-1 of byte 31, 7 in bits 2-3 of
    // byte 32, and 13 in bits 6-7 of byte 33, just before the HP.
    for (int i = 2; i < 14; ++i)
        put_bits(rom, r + 31 + (i - 2) / 4, 2 * ((i - 2) % 4), 2, m.resist[i]);
    put16(rom, r + 34, m.hp);
}

// Monsters take bytes 4 to 15 and the level byte 18; the rest of the 20-byte record keeps its
// contents.
void put_group(bytes &rom, int group, unsigned level, const unsigned (&monsters)[12]) {
    std::size_t r = layout::groups.record(group);
    for (int k = 0; k < 12; ++k)
        put8(rom, r + 4 + k, monsters[k]);
    put8(rom, r + 18, level);
}

void put_map_cell(bytes &rom, int region, int row, int column, unsigned group) {
    put8(rom, layout::maps.record(region) + 16 * row + column, group);
}

void put_item(bytes &rom, int item, unsigned price, unsigned bonus_kind, unsigned bonus) {
    std::size_t r = layout::items.record(item);
    put8(rom, r + 3, bonus_kind);
    put16(rom, r + 4, bonus);
    put24(rom, r + 10, price);
}

// The MP cost has the upper six bits of byte 21, so it runs from 0 to 63; the two bits below it
// are not touched.
void put_spell(bytes &rom, int spell, unsigned mp_cost, unsigned range) {
    std::size_t r = layout::spells.record(spell);
    put8(rom, r + 18, range);
    put_bits(rom, r + 21, 2, 6, mp_cost);
}

void put_range(bytes &rom, int range, unsigned enemy_min, unsigned ally_min, unsigned enemy_max, unsigned ally_max) {
    put_range_record(rom, layout::ranges.record(range), enemy_min, ally_min, enemy_max, ally_max);
}

bytes demo_image(header_at where) {
    bytes rom(image_size, 0);
    put_title(rom, title, where);
    lcg rng{20261218u};

    // Invented names: a kind word and a serial number. String numbers:
    // monsters from 1, items from 200, spells from 450.
    std::vector<bytes> strings(system_string_count);
    for (int k = 1; k < layout::monsters.count; ++k) {
        strings[k] = codes("モンスター" + digits(k, 3));
        name_monster(rom, k, k);
    }
    for (int i = 1; i < layout::items.count; ++i) {
        strings[200 + i] = codes("アイテム" + digits(i, 3));
        name_item(rom, i, 200 + i);
    }
    for (int s = 0; s < layout::spells.count; ++s) {
        strings[450 + s] = codes("ジュモン" + digits(s, 3));
        name_spell(rom, s, 450 + s);
    }
    put_system_strings(rom, strings);

    for (int k = 1; k < layout::monsters.count; ++k) {
        monster_fields m;
        m.level = 1 + k / 3;
        m.hp = 8 + k * 37 % 3000;
        m.mp = rng.next(256);
        m.experience = k * k % 60000;
        m.gold = rng.next(1024);
        m.attack = rng.next(1024);
        m.defence = rng.next(1024);
        m.agility = rng.next(256);
        for (unsigned &r : m.resist)
            r = rng.next(4);
        m.dragon = rng.next(2);
        m.undead = rng.next(2);
        m.focus = rng.next(2);
        m.drop_item = rng.next(4) == 0 ? 0 : 1 + rng.next(228);
        m.drop_difficulty = rng.next(8);
        m.evasion = rng.next(8);
        m.recovery = rng.next(4);
        m.action_count = rng.next(4);
        m.judgement = rng.next(4);
        for (unsigned &a : m.actions)
            a = rng.next(300);
        put_monster(rom, k, m);
    }
    for (int g = 0; g < layout::groups.count; ++g) {
        unsigned slots[12] = {};
        for (unsigned &s : slots)
            s = rng.next(3) == 0 ? 0 : 1 + rng.next(159);
        put_group(rom, g, 1 + g % 99, slots);
    }
    for (int m = 0; m < layout::maps.count; ++m)
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col)
                put_map_cell(rom, m, row, col, rng.next(4) == 0 ? 0 : 1 + rng.next(104));
    for (int i = 1; i < layout::items.count; ++i) {
        unsigned bonus = rng.next(100);
        unsigned bonus_kind = rng.next(8);
        unsigned price = 10 * rng.next(5000);
        put_item(rom, i, price, bonus_kind, bonus);
    }
    for (int r = 0; r < layout::ranges.count; ++r)
        put_demo_range_record(rom, layout::ranges.record(r), rng);
    for (int s = 0; s < layout::spells.count; ++s) {
        unsigned range = rng.next(50);
        unsigned mp_cost = rng.next(64);
        put_spell(rom, s, mp_cost, range);
    }
    complete_header(rom, where);
    return rom;
}

}  // namespace game3

}  // namespace romgen
