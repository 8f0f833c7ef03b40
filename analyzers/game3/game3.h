// Game 3: ROM tables, names and report files of vl3analyzer.
//
// The reports of vl3analyzer, in the order written (`reports`, at the end
// of this header); reports.cpp describes each of them:
//
//   report file        table
//   vl3monparam.txt    monsters
//   vl3monregist.txt   monsters
//   vl3monitem.txt     monsters
//   vl3monact.txt      monsters
//   vl3monmisc.txt     monsters
//   vl3monenc.txt      encounter groups
//   vl3monmap.txt      encounter map
//   vl3itemparam.txt   items
//   vl3spellparam.txt  spells
//
// Every table is one heap block of plain records of 32-bit integers, built
// by its read_ function from the ROM image (monsters.cpp, encounters.cpp,
// items.cpp) and freed by the driver.
#pragma once

#include "framework/analyzer.h"
#include "framework/encounter_map.h"
#include "framework/game.h"
#include "framework/name_codes.h"
#include "framework/names.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace game3 {

// Internal-header title: "VELMORANTIS3" blank-padded to the 21-byte field.
inline constexpr char title[] = "VELMORANTIS3         ";

// ROM size of the game's largest cartridge (4 MiB): no table or list of
// the game lies beyond it, so a list of names that has not ended there is
// read as if the image ended.
constexpr std::int64_t rom_size = 0x400000;

// ---- Names ---------------------------------------------------------------

// Text of each one-byte game code (Shift-JIS).
extern const char *const charset[256];

constexpr int system_string_count = 958;
constexpr std::int64_t string_list_offset = 0x3ECFB7;
constexpr unsigned char terminator = 0xAC;


constexpr int monster_count = 160;
constexpr int item_count = 229;
constexpr int spell_count = 274;

// The names of a run: the system strings and the string number of each
// named record, each read from the open image on the first lookup that
// needs it. One heap block (new_names), freed by the driver.
struct names {
    framework::string_list list;
    framework::name_index monsters;
    framework::name_index items;
    framework::name_index spells;
    char strings[system_string_count][framework::name_size];
    int monster_numbers[monster_count];
    int item_numbers[item_count];
    int spell_numbers[spell_count];
};

names *new_names();

// Name lookups: the empty text for a number outside the table.
const char *monster_name(names &n, int number);
const char *item_name(names &n, int number);
const char *spell_name(names &n, int number);

// Decodes count game codes into out (capacity bytes, zero-terminated),
// dropping trailing blanks and cutting the text on a whole character to
// capacity - 1 bytes.
char *decode_string(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count);
// Where the name that a lookup (its tag, framework::lookup_tag) gives a
// record lies in the ROM; a name in the game's codes (framework::
// encode_name with the game's characters), which decode_string decodes.
framework::name_place name_place_of(names &n, const void *lookup, int record);
framework::name_fit encode_name(const char *text, std::size_t length, const unsigned char *now, std::size_t now_count,
                                unsigned char *codes, std::size_t room, std::size_t *count, std::size_t *at);

// ---- Monsters ------------------------------------------------------------

constexpr int monster_record_size = 37;
constexpr std::int64_t monster_offset = 0x20000;
constexpr int resist_count = 14;
constexpr int action_slots = 8;
// A drop item of 0: the monster drops nothing.
constexpr int no_drop = 0;

struct monster {
    std::int32_t level;
    std::int32_t hp;
    std::int32_t mp;
    std::int32_t experience;
    std::int32_t gold;
    std::int32_t attack;
    std::int32_t defence;
    std::int32_t agility;
    std::int32_t resist[resist_count];
    std::int32_t dragon;
    std::int32_t undead;
    std::int32_t focus;
    std::int32_t drop_item;
    std::int32_t drop_difficulty;
    std::int32_t evasion;
    std::int32_t recovery;
    std::int32_t action_count;
    std::int32_t judgement;
    std::int32_t actions[action_slots];
};

void unpack_monster(const unsigned char *record, monster *out);
monster *read_monsters();

// ---- Monster behaviour ---------------------------------------------------

constexpr int action_note_count = 274;

// Note of an action code 0..273; the empty text otherwise.
const char *action_note(int code);
// The labels of the 2-bit action count: game 3 counts up to three actions.
extern const char *const action_count_labels[4];

// ---- Encounters ----------------------------------------------------------

constexpr int group_count = 105;
constexpr int group_record_size = 20;
constexpr std::int64_t group_offset = 0x8ADD1;
constexpr int group_slots = 12;
constexpr int region_count = 6;
constexpr int map_side = 16;
constexpr std::int64_t map_offset = 0x8B7FD;
constexpr std::size_t map_bytes = region_count * map_side * map_side;

struct encounter_group {
    std::int32_t level;
    std::int32_t monsters[group_slots];
};

struct encounter_map {
    std::int32_t cells[region_count][map_side][map_side];
};

void unpack_group(const unsigned char *record, encounter_group *out);
encounter_group *read_encounter_groups();
encounter_map *read_encounter_map();

// The label and shape of each map, in ROM order.
// Six whole 16 x 16 maps. Maps 2 and 3 are unused in the game: their
// labels call them dummies.
inline constexpr framework::map_region map_regions[region_count] = {
    {u8"フィールド"_sj, map_side, map_side},       {u8"ベルタリオ"_sj, map_side, map_side},
    {u8"ダミー1"_sj, map_side, map_side},          {u8"ダミー2"_sj, map_side, map_side},
    {u8"フィールド(海上)"_sj, map_side, map_side}, {u8"ベルタリオ(海上)"_sj, map_side, map_side},
};

// ---- Items and spells ----------------------------------------------------

constexpr int item_record_size = 19;
constexpr std::int64_t item_offset = 0x40043;
constexpr int spell_record_size = 29;
constexpr std::int64_t spell_offset = 0x21860;
constexpr int range_count = 50;
constexpr int range_record_size = 5;
constexpr std::int64_t range_offset = 0x23B44;

struct item {
    std::int32_t price;
    std::int32_t bonus_kind;
    std::int32_t bonus;
};

struct spell {
    std::int32_t mp_cost;
    std::int32_t enemy_min;
    std::int32_t enemy_max;
    std::int32_t ally_min;
    std::int32_t ally_max;
};

void unpack_item(const unsigned char *record, item *out);
// Splits a 5-byte range record into the four bounds of out.
void unpack_range(const unsigned char *record, spell *out);
// bonus_kind: which statistic the bonus raises; any other kind raises none.
constexpr int attack_bonus = 1;
constexpr int agility_bonus = 2;
constexpr int defence_bonus = 3;
constexpr int wisdom_bonus = 4;
constexpr int luck_bonus = 5;
constexpr int vitality_bonus = 6;

item *read_items();
spell *read_spells();

// ---- The run ---------------------------------------------------------------

// Every table of a run, built before the first report is written.
struct tables {
    monster *monsters;
    encounter_group *groups;
    encounter_map *map;
    item *items;
    spell *spells;
};

// Builds the tables in the order the driver reads them, and frees them.
tables read_tables();
void free_tables(tables &t);

// The reports in the order written, as text (the analyser; vlexport
// writes them as CSV and JSON through `data`).
extern const std::span<const framework::report_entry<names, tables>> reports;
// The game as data: its reports and a run over the open image.
extern const framework::game_data data;

}  // namespace game3
