// Synthetic game-3 images.
#pragma once

#include "romgen.h"

namespace romgen {

namespace game3 {

constexpr std::size_t image_size = 0x400000;  // 4 MiB
constexpr std::size_t string_list_offset = 0x3ECFB7;
constexpr int system_string_count = 958;

// A zero-filled 4 MiB image with the game-3 title and 958 empty system
// strings, so that every table reads as zeros and every name as empty.
bytes blank_image(header_at where = header_at::ffc0);

// Replaces the system-string list: string n gets the codes strings[n]
// (without terminator), the later ones of the 958 are empty.
void put_system_strings(bytes &rom, const std::vector<bytes> &strings);

// Game codes of a text made of characters of the game-3 table (UTF-8 in,
// the first code whose text matches each character out). Throws
// std::invalid_argument for a character the table does not have.
bytes codes(const std::string &utf8);

// Name fields: the system-string number that a record names.
void name_monster(bytes &rom, int monster, unsigned string);
void name_item(bytes &rom, int item, unsigned string);
void name_spell(bytes &rom, int spell, unsigned string);

// Fields of a monster record, packed by their bit layout.
struct monster_fields {
    unsigned level = 0, hp = 0, mp = 0, experience = 0, gold = 0;
    unsigned attack = 0, defence = 0, agility = 0;
    unsigned resist[14] = {};  // in report column order, 0..3
    unsigned dragon = 0, undead = 0, focus = 0;
    unsigned drop_item = 0, drop_difficulty = 0, evasion = 0, recovery = 0;
    unsigned action_count = 0, judgement = 0;
    unsigned actions[8] = {};  // 0..511
};
void put_monster(bytes &rom, int monster, const monster_fields &m);

// Encounter group g: level and twelve monster numbers (0 = empty slot).
void put_group(bytes &rom, int group, unsigned level, const unsigned (&monsters)[12]);
// Region r, cell (row, column): an encounter group number.
void put_map_cell(bytes &rom, int region, int row, int column, unsigned group);

void put_item(bytes &rom, int item, unsigned price, unsigned bonus_kind, unsigned bonus);
// Spell s uses range record `range` (byte 18, any value 0..255).
void put_spell(bytes &rom, int spell, unsigned mp_cost, unsigned range);
void put_range(bytes &rom, int range, unsigned enemy_min, unsigned ally_min, unsigned enemy_max, unsigned ally_max);

// A complete image with invented names and pseudo-random values, for the
// demo and the benchmark.
bytes demo_image(header_at where = header_at::ffc0);

}  // namespace game3

}  // namespace romgen
