// Game 5: ROM tables, names and report files of vl5analyzer.
//
// The reports of vl5analyzer, in the order written (`reports`, at the end
// of this header); reports.cpp describes each of them:
//
//   report file        table
//   vl5monparam.txt    monsters
//   vl5monregist.txt   monsters
//   vl5monitem.txt     monsters
//   vl5monact.txt      monsters
//   vl5monmisc.txt     monsters
//   vl5monenc.txt      encounter groups
//   vl5monmap.txt      encounter map
//   vl5itemparam.txt   items
//   vl5spellparam.txt  spells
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

namespace game5 {

// Internal-header title: "VELMORANTIS5" blank-padded to the 21-byte field.
inline constexpr char title[] = "VELMORANTIS5         ";

// ROM size of the game's largest cartridge (2 MiB), the end up to which the
// name lists are read. No list can reach it: an entry is a length byte and
// at most 255 codes, so a list of n entries ends within n * 256 bytes of its
// start, which for every list lies inside the cartridge (checked while
// compiling, after the counts below). The bound therefore never takes
// effect and no image can show it; it stays as the reader's end so that a
// list that did run on would fail as at the end of the image.
constexpr std::int64_t rom_size = 0x200000;

// ---- Names ---------------------------------------------------------------

// Text of each one-byte game code (Shift-JIS); every entry is a text.
extern const char *const charset[256];
// Combined kana of the code that follows a voicing prefix: 0x84 (゛) and
// 0x83 (゜). An empty entry: that code has no such form.
extern const char *const voiced_table[256];
extern const char *const semivoiced_table[256];

constexpr unsigned char voiced_mark = 0x84;
constexpr unsigned char semivoiced_mark = 0x83;

// The three name lists: length-prefixed entries back to back, entry k found
// by walking from entry 0. The spell list holds fewer entries than there
// are spell numbers; the numbers after it have empty names.
constexpr std::int64_t monster_names_offset = 0x11C69C;
constexpr std::int64_t item_names_offset = 0x11CE0E;
constexpr std::int64_t spell_names_offset = 0x110000;
constexpr int spell_names_stored = 170;

// Decodes count game codes into out (capacity bytes, zero-terminated),
// joining a voicing prefix with the kana after it, dropping trailing blanks
// and cutting the text on a whole character to capacity - 1 bytes.
char *decode_string(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count);

constexpr int monster_count = 235;
constexpr int item_count = 216;
constexpr int spell_count = 219;

constexpr bool ends_in_cartridge(std::int64_t offset, int entries) { return offset + entries * 256 <= rom_size; }
static_assert(ends_in_cartridge(monster_names_offset, monster_count) &&
                  ends_in_cartridge(item_names_offset, item_count) &&
                  ends_in_cartridge(spell_names_offset, spell_names_stored),
              "every name list ends before rom_size, which is therefore never reached");

// One of the name lists, decoded whole into 256-byte texts on the first
// lookup of its kind.
struct name_list {
    std::int64_t offset;
    int stored;  // entries in the ROM list
    int count;   // valid name numbers; those from `stored` on are empty
    char (*texts)[framework::name_size];
    bool loaded;
};

// The names of a run, each list read from the open image on the first
// lookup that needs it. One heap block (new_names), freed by the driver.
struct names {
    name_list monsters;
    name_list items;
    name_list spells;
    char monster_texts[monster_count][framework::name_size];
    char item_texts[item_count][framework::name_size];
    char spell_texts[spell_count][framework::name_size];
};

names *new_names();

// Name lookups: the empty text for a number outside the table.
const char *monster_name(names &n, int number);
const char *item_name(names &n, int number);
const char *spell_name(names &n, int number);

// Where the name that a lookup (its tag, framework::lookup_tag) gives a
// record lies in the ROM; a name in the game's codes (framework::
// encode_name with the game's characters), which decode_string decodes.
framework::name_place name_place_of(names &n, const void *lookup, int record);
framework::name_fit encode_name(const char *text, std::size_t length, const unsigned char *now, std::size_t now_count,
                                unsigned char *codes, std::size_t room, std::size_t *count, std::size_t *at);

// ---- Monsters ------------------------------------------------------------

constexpr int monster_record_size = 25;
constexpr std::int64_t monster_offset = 0x118000;
constexpr int resist_count = 18;
constexpr int action_slots = 6;
// A drop item of 255: the monster drops nothing.
constexpr int no_drop = 255;

struct monster {
    std::int32_t hp;
    std::int32_t mp;
    std::int32_t experience;
    std::int32_t gold;
    std::int32_t attack;
    std::int32_t defence;
    std::int32_t agility;
    std::int32_t resist[resist_count];
    std::int32_t companion;
    std::int32_t drop_item;
    std::int32_t drop_difficulty;
    std::int32_t recovery;
    std::int32_t action_count;
    std::int32_t status_label;
    std::int32_t initial_state;
    std::int32_t action_type;
    std::int32_t judgement;
    std::int32_t actions[action_slots];
};

void unpack_monster(const unsigned char *record, monster *out);
monster *read_monsters();

// ---- Monster behaviour ---------------------------------------------------

constexpr int action_note_count = 219;

// Note of an action code 0..218; the empty text otherwise.
const char *action_note(int code);
// The labels of the 2-bit action count.
extern const char *const action_count_labels[4];
// The labels of the 1-bit status label selector.
extern const char *const status_labels[2];
// How the monster picks one of its actions, by the 3-bit action type.
const char *action_type_label(int type);

// ---- Encounters ----------------------------------------------------------

constexpr int group_count = 85;
constexpr int group_record_size = 22;
constexpr std::int64_t group_offset = 0x1196F3;
constexpr int group_slots = 10;
constexpr int region_count = 5;
constexpr int map_side = 17;
constexpr std::int64_t map_offset = 0x11F1FC;
constexpr std::size_t map_bytes = 1024;

struct encounter_group {
    std::int32_t level;
    std::int32_t monsters[group_slots];
    std::int32_t slot_codes[group_slots];  // 0: the slot is empty
};

// Every region in a full 17 x 17 grid; the rows a region does not have stay 0.
struct encounter_map {
    std::int32_t cells[region_count][map_side][map_side];
};

// Rows of each region's map (all have 17 columns), in ROM order.
inline constexpr int region_rows[region_count] = {7, 17, 17, 5, 4};

void unpack_group(const unsigned char *record, encounter_group *out);
encounter_group *read_encounter_groups();
encounter_map *read_encounter_map();

// The label and shape of each region, in ROM order.
// Every region is 17 columns wide; its rows are region_rows'.
inline constexpr framework::map_region map_regions[region_count] = {
    {u8"幼年時代"_sj, map_side, region_rows[0]},     {u8"青年時代前半"_sj, map_side, region_rows[1]},
    {u8"青年時代後半"_sj, map_side, region_rows[2]}, {u8"妖精の村"_sj, map_side, region_rows[3]},
    {u8"魔界"_sj, map_side, region_rows[4]},
};

// ---- Items and spells ----------------------------------------------------

constexpr std::int64_t price_base_offset = 0x11B081;
constexpr std::int64_t price_exponent_offset = 0x11B159;
constexpr std::int64_t rise_offset = 0x11B4B9;
constexpr std::int64_t mp_cost_offset = 0x109BB4;
constexpr int range_count = 64;
constexpr int range_record_size = 2;
constexpr std::int64_t range_offset = 0x138071;

struct item {
    std::int32_t price;
    std::int32_t rise;
};

struct spell {
    std::int32_t mp_cost;
    std::int32_t range_min;
    std::int32_t range_max;
};

// Price of an item from its price base and exponent byte.
std::int32_t item_price(unsigned base, unsigned exponent_byte);
// Splits a 2-byte range record (low end code, width) into the low and high
// end of out.
void unpack_range(const unsigned char *record, spell *out);
// The range pair that gives spell s its range (0 for most spells).
int spell_range_pair(int s);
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

}  // namespace game5
