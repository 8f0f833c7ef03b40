// Synthetic game-5 images.
#pragma once

#include "romgen.h"

namespace romgen {

namespace game5 {

constexpr std::size_t image_size = 0x200000;  // 2 MiB, the size of the cartridge

// A zero-filled 2 MiB image with the game-5 title: every table reads as
// zeros and every name list as empty entries.
bytes blank_image(header_at where = header_at::ffc0);

// Game codes of a text: characters of the game-5 table as their code, a
// voiced or semi-voiced kana as its prefix and the plain kana. Throws
// std::invalid_argument for a character that cannot be written so.
bytes codes(const std::string &utf8);

// Replaces the start of a name list: entry k gets the codes names[k] behind
// their length byte. The entries after them are left as they were.
void put_monster_names(bytes &rom, const std::vector<bytes> &names);
void put_item_names(bytes &rom, const std::vector<bytes> &names);
void put_spell_names(bytes &rom, const std::vector<bytes> &names);

// Fields of a monster record, packed by their bit layout (raw values: the
// 11-bit HP as stored).
struct monster_fields {
    unsigned hp = 0, mp = 0, experience = 0, gold = 0, attack = 0, defence = 0, agility = 0;
    unsigned resist[18] = {};  // in report column order, 0..3
    unsigned companion = 0, drop_item = 0, drop_difficulty = 0, recovery = 0, action_count = 0;
    unsigned status_label = 0, initial_state = 0, action_type = 0, judgement = 0;
    unsigned actions[6] = {};
};
void put_monster(bytes &rom, int monster, const monster_fields &m);

// Encounter group g: level, and per slot a monster number and a slot code
// (0 = empty slot).
void put_group(bytes &rom, int group, unsigned level, const unsigned (&monsters)[10], const unsigned (&slot_codes)[10]);
// Region r, cell (row, column): an encounter group number.
void put_map_cell(bytes &rom, int region, int row, int column, unsigned group);

// Item i: price base, price exponent byte and rise value.
void put_item(bytes &rom, int item, unsigned price_base, unsigned exponent_byte, unsigned rise);
void put_mp_cost(bytes &rom, int spell, unsigned mp_cost);
// Range pair p: low end code and width.
void put_range(bytes &rom, int pair, unsigned low_code, unsigned width);

// A complete image with invented names and pseudo-random values, for the
// demo and the benchmark.
bytes demo_image(header_at where = header_at::ffc0);

}  // namespace game5

}  // namespace romgen
