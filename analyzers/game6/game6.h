// Game 6: ROM tables, names and report files of vl6analyzer.
//
// The reports of vl6analyzer, in the order written (`reports`, at the end
// of this header); reports.cpp describes each of them:
//
//   report file        table
//   vl6monparam.txt    monsters
//   vl6monregist.txt   monsters
//   vl6monitem.txt     monsters
//   vl6monact.txt      monsters
//   vl6monmisc.txt     monsters
//   vl6monenc.txt      encounter groups
//   vl6monmap.txt      encounter map
//   vl6chrregist.txt   party characters
//   vl6chrequip.txt    party characters
//   vl6chrlvup.txt     level-ups
//   vl6itemparam.txt   items
//   vl6spellparam.txt  spells
//
// Every table is one heap block of plain records of 32-bit integers, built
// by its read_ function from the ROM image (monsters.cpp, encounters.cpp,
// characters.cpp, items.cpp) and freed by the driver.
#pragma once

#include "framework/analyzer.h"
#include "framework/encounter_map.h"
#include "framework/game.h"
#include "framework/name_codes.h"
#include "framework/names.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace game6 {

// Internal-header title: "VELMORANTIS6" blank-padded to the 21-byte field.
inline constexpr char title[] = "VELMORANTIS6         ";

// ROM size of the game's largest cartridge (4 MiB): no table or list of
// the game lies beyond it, so a list of names that has not ended there is
// read as if the image ended.
constexpr std::int64_t rom_size = 0x400000;

// ---- Names ---------------------------------------------------------------

// Text of each one-byte game code (Shift-JIS).
extern const char *const charset[256];

constexpr int system_string_count = 2506;
constexpr std::int64_t string_list_offset = 0x3B8703;
constexpr unsigned char terminator = 0xAC;
constexpr int levelup_label_count = 27;


constexpr int monster_count = 256;
constexpr int item_count = 256;
constexpr int character_count = 82;
constexpr int spell_count = 410;

// The names of a run: the system strings and the string number of each
// named record, each read from the open image on the first lookup that
// needs it. One heap block (new_names), freed by the driver.
struct names {
    framework::string_list list;
    framework::name_index monsters;
    framework::name_index items;
    framework::name_index characters;
    framework::name_index spells;
    char strings[system_string_count][framework::name_size];
    int monster_numbers[monster_count];
    int item_numbers[item_count];
    int character_numbers[character_count];
    int spell_numbers[spell_count];
};

names *new_names();

// Name lookups: the empty text for a number outside the table.
const char *system_string(names &n, int number);
const char *monster_name(names &n, int number);
const char *item_name(names &n, int number);
const char *character_name(names &n, int number);
const char *spell_name(names &n, int number);
const char *levelup_label(names &n, int number);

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

constexpr int monster_record_size = 42;
constexpr std::int64_t monster_offset = 0x20154;
constexpr int resist_count = 22;
constexpr int action_slots = 6;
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
    std::int32_t metal;
    std::int32_t soft_body;
    std::int32_t airborne;
    std::int32_t focus;
    std::int32_t companion;
    std::int32_t drop_item;
    std::int32_t drop_difficulty;
    std::int32_t evasion;
    std::int32_t recovery;
    std::int32_t action_count;
    std::int32_t status_label;
    std::int32_t initial_state;
    std::int32_t judgement;
    std::int32_t actions[action_slots];
};

void unpack_monster(const unsigned char *record, monster *out);
monster *read_monsters();

// ---- Monster behaviour ---------------------------------------------------

constexpr int action_note_count = 410;

// Note of an action code 0..409; the empty text otherwise.
const char *action_note(int code);
// The labels of the 2-bit action count.
extern const char *const action_count_labels[4];
// The labels of the 1-bit status label selector.
extern const char *const status_labels[2];

// ---- Encounters ----------------------------------------------------------

constexpr int group_count = 117;
constexpr int group_record_size = 22;
constexpr std::int64_t group_offset = 0x6843C;
constexpr int group_slots = 10;
constexpr int region_count = 6;
constexpr int map_side = 16;
constexpr std::int64_t map_offset = 0x89138;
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
// Six whole 16 x 16 maps.
inline constexpr framework::map_region map_regions[region_count] = {
    {u8"上の世界"_sj, map_side, map_side},       {u8"下の世界"_sj, map_side, map_side},
    {u8"下の世界(海底)"_sj, map_side, map_side}, {u8"はざまの世界"_sj, map_side, map_side},
    {u8"上の世界(海上)"_sj, map_side, map_side}, {u8"下の世界(海上)"_sj, map_side, map_side},
};

// ---- Party characters and level-ups ---------------------------------------

constexpr int character_record_size = 27;
constexpr std::int64_t character_offset = 0x8BD12;
constexpr int equipment_slots = 5;

struct party_character {
    std::int32_t resist[resist_count];
    std::int32_t equipment[equipment_slots];
};

constexpr int levelup_count = 27;
constexpr int levelup_record_size = 177;
constexpr std::int64_t levelup_offset = 0x3FB6C2;
constexpr int max_levels = 99;
constexpr int stat_count = 7;

// One level of a level-up table; the statistics in report order:
// 最大HP, 最大MP, 力, 早, 守, 賢, 格.
struct levelup_row {
    std::int32_t stats[stat_count];
    std::int32_t experience;
};

struct levelup_block {
    std::int32_t row_count;  // levels 1.. that were expanded and are printed
    levelup_row rows[max_levels];
};

// The party character whose name heads level-up table n.
extern const int levelup_characters[levelup_count];

void unpack_character(const unsigned char *record, party_character *out);
// Expands one level-up record into out. Returns false when its level count
// is above 99: the block is left without rows and later records are not
// expanded either.
bool expand_levelup(const unsigned char *record, levelup_block *out);
party_character *read_characters();
levelup_block *read_levelups();

// ---- Items and spells ----------------------------------------------------

constexpr int item_record_size = 26;
constexpr std::int64_t item_offset = 0x4003D;
constexpr int spell_record_size = 25;
constexpr std::int64_t spell_offset = 0x8C65D;
constexpr int range_count = 64;
constexpr int range_record_size = 5;
constexpr std::int64_t range_offset = 0x8FC9B;

struct item {
    std::int32_t price;
    std::int32_t value;
    std::int32_t bonus_kind;
    std::int32_t bonus;
    std::int32_t style;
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
// bonus_kind: which of 攻撃力 (1), 素早さ (2) and 守備力 (3) the bonus raises.
constexpr int attack_bonus = 1;
constexpr int agility_bonus = 2;
constexpr int defence_bonus = 3;

item *read_items();
spell *read_spells();

// ---- The run ---------------------------------------------------------------

// Every table of a run, built before the first report is written.
struct tables {
    monster *monsters;
    encounter_group *groups;
    encounter_map *map;
    party_character *characters;
    levelup_block *levelups;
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

}  // namespace game6
