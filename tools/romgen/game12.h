// Synthetic images of the cartridge that holds games 1 and 2.
#pragma once

#include "romgen.h"

namespace romgen {

namespace game12 {

constexpr std::size_t image_size = 0x100000;  // 1 MiB

// Where blank_image and name_* put the names: one 128-byte place per name
// from name_area on (game-1 monsters, game-2 monsters, items, spells), all
// in the first 64 KiB and clear of both header positions. The item records
// that the item-name pointers lead to lie at 0x40000 + item_pointer_base.
constexpr std::size_t name_area = 0x0100;
constexpr std::size_t name_place = 128;
constexpr unsigned item_pointer_base = 0xD000;

// Pointer lists (ROM offsets, 16-bit entries).
constexpr std::size_t game1_monster_names_offset = 0x5B5EB;
constexpr std::size_t game2_monster_names_offset = 0x5B63D;
constexpr std::size_t item_names_offset = 0x4E349;
constexpr std::size_t spell_names_offset = 0x58BA0;

// A zero-filled 1 MiB image with the title, in which every name pointer
// leads to an empty name (a lone 0xFF), so that every table reads as zeros
// and every name as empty.
bytes blank_image(header_at where = header_at::ffc0);

// Game codes of a text: characters of the names table, and voiced or
// semi-voiced kana as the plain kana and its mark. Throws
// std::invalid_argument for a character that cannot be written.
bytes codes(const std::string &utf8);

// Writes the codes and the terminator 0xFF at a ROM offset.
void put_name(bytes &rom, std::size_t offset, const bytes &codes);
// Entry k of a pointer list.
void put_pointer(bytes &rom, std::size_t list, int k, unsigned offset);
// The name offset (bytes 3-4) of the item record that item pointer k
// leads to in blank_image.
void put_item_record(bytes &rom, int item, unsigned name_offset);

// A name in its place of blank_image (at most 127 codes).
void name_monster(bytes &rom, int game, int monster, const bytes &codes);
void name_item(bytes &rom, int item, const bytes &codes);
void name_spell(bytes &rom, int spell, const bytes &codes);
// The place of a name of blank_image.
std::size_t monster_name_place(int game, int monster);
std::size_t item_name_place(int item);
std::size_t spell_name_place(int spell);

// Fields of a monster record.
struct monster_fields {
    unsigned hp = 0, mp = 0, experience = 0, gold = 0;  // gold 0..1023
    unsigned attack = 0, defence = 0, agility = 0;
    unsigned resist[6] = {};   // 0..7
    unsigned actions[8] = {};  // 0..31
    unsigned drop_item = 0, drop_difficulty = 0, evasion = 0, judgement = 0;
};
void put_monster(bytes &rom, int game, int monster, const monster_fields &m);
// The first record of each game's monster table.
std::size_t monster_record(int game, int monster);

// Game-1 group g: level and five monster bytes (0 or 0xFF: none, v: monster
// v - 1).
void put_group1(bytes &rom, int group, unsigned level, const unsigned (&monsters)[5]);
// Game-2 group g: level, six monster bytes and the sub-party byte.
void put_group2(bytes &rom, int group, unsigned level, const unsigned (&monsters)[6], unsigned sub_party);
// Game-2 sub-party p: four monster bytes.
void put_sub_party(bytes &rom, int party, const unsigned (&monsters)[4]);
// Region r (0..3), cell (row, column): an encounter group number, or 255
// for no encounter.
void put_map_cell(bytes &rom, int region, int row, int column, unsigned group);

// A complete image with invented names and pseudo-random values, for the
// demo and the benchmark.
bytes demo_image(header_at where = header_at::ffc0);

}  // namespace game12

}  // namespace romgen
