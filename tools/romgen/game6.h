// Synthetic game-6 images.
#pragma once

#include "romgen.h"

namespace romgen {

namespace game6 {

constexpr std::size_t image_size = 0x400000;  // 4 MiB, the size of the cartridge
constexpr std::size_t string_list_offset = 0x3B8703;
constexpr int system_string_count = 2506;

// A zero-filled 4 MiB image with the game-6 title and 2506 empty system
// strings, so that every table reads as zeros and every name as empty.
bytes blank_image(header_at where = header_at::ffc0);

// Replaces the system-string list: string n gets the codes strings[n]
// (without terminator), all later ones are empty.
void put_system_strings(bytes &rom, const std::vector<bytes> &strings);

// Game codes of a text made of characters of the game-6 table (UTF-8 in,
// the first code whose text matches each character out). Throws
// std::invalid_argument for a character the table does not have.
bytes codes(const std::string &utf8);

// Name fields: the system-string number that a record names.
void name_monster(bytes &rom, int monster, unsigned string);
void name_item(bytes &rom, int item, unsigned string);
void name_character(bytes &rom, int character, unsigned string);
void name_spell(bytes &rom, int spell, unsigned string);

// Fields of a monster record, packed by their bit layout.
struct monster_fields {
    unsigned level = 0, hp = 0, mp = 0, experience = 0, gold = 0;
    unsigned attack = 0, defence = 0, agility = 0;
    unsigned resist[22] = {};  // in report column order, 0..3
    unsigned dragon = 0, undead = 0, metal = 0, soft_body = 0, airborne = 0, focus = 0;
    unsigned companion = 0, drop_item = 0, drop_difficulty = 0, evasion = 0, recovery = 0;
    unsigned action_count = 0, status_label = 0, initial_state = 0, judgement = 0;
    unsigned actions[6] = {};  // 0..511
};
void put_monster(bytes &rom, int monster, const monster_fields &m);

// Encounter group g: level and ten monster numbers (0 = empty slot).
void put_group(bytes &rom, int group, unsigned level, const unsigned (&monsters)[10]);
// Region r, cell (row, column): an encounter group number.
void put_map_cell(bytes &rom, int region, int row, int column, unsigned group);

// Party character c: resistances in report column order and five items.
void put_character(bytes &rom, int character, const unsigned (&resist)[22], const unsigned (&equipment)[5]);

// Level-up record n.
struct levelup_fields {
    unsigned first_step = 0;
    unsigned key_levels[6] = {};
    unsigned growth[7] = {};
    unsigned stats[7][8] = {};  // ROM order: 最大HP, 最大MP, 力, 早, 賢, 守, 格
    unsigned max_level = 0;
};
void put_levelup(bytes &rom, int table, const levelup_fields &l);

void put_item(bytes &rom, int item, unsigned price, unsigned bonus_kind, unsigned bonus, int style, unsigned value);
// Spell s uses range record `range`.
void put_spell(bytes &rom, int spell, unsigned mp_cost, unsigned range);
void put_range(bytes &rom, int range, unsigned enemy_min, unsigned ally_min, unsigned enemy_max, unsigned ally_max);

// A complete image with invented names and pseudo-random values, for the
// demo and the benchmark.
bytes demo_image(header_at where = header_at::ffc0);

}  // namespace game6

}  // namespace romgen
