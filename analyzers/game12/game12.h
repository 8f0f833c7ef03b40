// Games 1 and 2: the shared cartridge read by vl1analyzer and vl2analyzer.
//
// The reports of each program, in the order written (`game1_reports` and
// `game2_reports`, at the end of this header); reports.cpp describes each
// of them:
//
//   vl1analyzer       vl2analyzer       table
//   vl1monparam.txt   vl2monparam.txt   monsters
//   vl1monregist.txt  vl2monregist.txt  monsters
//                     vl2monitem.txt    monsters
//   vl1monact.txt     vl2monact.txt     monsters
//   vl1monmisc.txt    vl2monmisc.txt    monsters
//   vl1monenc.txt     vl2monenc.txt     encounter groups
//   vl12monmap.txt    vl12monmap.txt    encounter map (both games')
//
// Both games live on one cartridge and share their text encoding, so one
// module serves both programs. What differs between the two games (table
// offsets, record counts, the shape of an encounter group) is one game_info
// record per game, which the builders and the run's names are given.
//
// Every table is one heap block of plain records of 32-bit integers, built
// by its read_ function from the ROM image (monsters.cpp, encounters.cpp)
// and freed by the driver.
#pragma once

#include "framework/analyzer.h"
#include "framework/encounter_map.h"
#include "framework/game.h"
#include "framework/name_codes.h"
#include "framework/names.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace game12 {

// Internal-header title of the cartridge: "VELMORANTIS 1", the half-width
// middle dot (the single Shift-JIS byte 0xA5), "2", blank-padded to 21 bytes.
inline constexpr char title[] = "VELMORANTIS 1\xA5"
                                "2      ";
static_assert(sizeof title == 21 + 1, "the title fills the 21-byte field");

// ---- Character tables ----------------------------------------------------

// Names and system strings: the text of each one-byte code (Shift-JIS).
// Every entry is non-null; codes without a character of their own are "〓".
// Code 0x83 is the voicing mark ゛ and 0x82 the semi-voicing mark ゜.
extern const char *const charset[256];
// The voiced (゛) and semi-voiced (゜) kana of the codes that have one; the
// entry is the empty text for a code without such a form.
extern const char *const voiced_table[256];
extern const char *const semivoiced_table[256];

constexpr unsigned char voiced_mark = 0x83;
constexpr unsigned char semivoiced_mark = 0x82;
// Ends every name in the ROM; never decoded.
constexpr unsigned char terminator = 0xFF;

// Message text: one code per byte, except that the lead codes 0xD0-0xD2
// take the next byte as a second code into two_byte_table, at
// (lead - 0xD0) * 256 + second. Every entry of both tables is non-null;
// the empty text is "". The positions of two_byte_table without a known
// character hold "〓".
extern const char *const message_charset[256];
constexpr int two_byte_table_size = 768;
extern const char *const two_byte_table[two_byte_table_size];

// ---- The two games ---------------------------------------------------------

constexpr int max_monsters = 82;
constexpr int monster_record_size = 18;
constexpr int max_groups = 68;
constexpr int max_group_slots = 6;
constexpr int sub_party_slots = 4;
constexpr int sub_party_count = 20;
constexpr std::int64_t sub_party_offset = 0x5C0E5;

// The name lists are lists of 16-bit pointers to the names. An item's
// pointer leads instead to its record at item_records + pointer, whose
// bytes 3-4 are the name's offset.
constexpr int item_count = 65;
constexpr std::int64_t item_names_offset = 0x4E349;
constexpr std::int64_t item_records = 0x40000;
constexpr int item_record_size = 8;
constexpr int spell_count = 17;
constexpr std::int64_t spell_names_offset = 0x58BA0;
constexpr int first_spell_code = 6;
constexpr int action_code_count = 32;

constexpr int name_width = 14;

// A monster whose stored hit points the game replaces by a fixed value.
struct fixed_hit_points {
    int monster;
    int hp;
};

struct game_info {
    int monster_count;
    std::int64_t monster_offset;
    std::int64_t monster_names_offset;
    std::span<const fixed_hit_points> fixed_hp;
    int group_count;
    std::int64_t group_offset;
    int group_record_size;
    int group_slots;
    bool sub_parties;
    std::int64_t level_offset;
};

// Game-2 monsters whose hit points do not fit the record's byte.
inline constexpr fixed_hit_points game2_fixed_hp[] = {{79, 320}, {80, 460}, {81, 1750}};

inline constexpr game_info game1 = {
    .monster_count = 40,
    .monster_offset = 0x5DA0E,
    .monster_names_offset = 0x5B5EB,
    .fixed_hp = {},
    .group_count = 19,
    .group_offset = 0x5B52D,
    .group_record_size = 5,
    .group_slots = 5,
    .sub_parties = false,
    .level_offset = 0x5B591,
};

inline constexpr game_info game2 = {
    .monster_count = 82,
    .monster_offset = 0x5DCDE,
    .monster_names_offset = 0x5B63D,
    .fixed_hp = game2_fixed_hp,
    .group_count = 68,
    .group_offset = 0x5BEC5,
    .group_record_size = 8,
    .group_slots = 6,
    .sub_parties = true,
    .level_offset = 0x5B5A5,
};

// ---- Names ---------------------------------------------------------------

// Decodes count codes into out (capacity bytes, zero-terminated): a kana
// followed by a mark that has a voiced or semi-voiced form becomes that
// form, every other code its charset text; trailing ASCII blanks
// are dropped and the text is cut to capacity - 1 bytes on a whole
// character. With no codes or no room out stays as it was.
char *decode_string(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count);

// One kind of name, decoded whole on the first lookup in range.
template <int count>
struct name_list {
    bool loaded;
    char texts[count][framework::name_size];
};

// The names of a run of one game, each table read from the open image on
// the first lookup that needs it. One heap block (new_names), freed by the
// driver.
struct names {
    const game_info *game;
    name_list<max_monsters> monsters;
    name_list<item_count> items;
    name_list<spell_count> spells;
};

names *new_names(const game_info &game);

// Name lookups: the empty text for a number outside the table.
const char *monster_name(names &n, int number);
const char *item_name(names &n, int number);
// Spell of an action code: codes 6-22 name the 17 spells; any code 0-31
// loads the table, and the others have no spell name.
const char *spell_name(names &n, int code);

// Where the name that a lookup (its tag, framework::lookup_tag) gives a
// record lies in the ROM; a name in the game's codes (framework::
// encode_name with the game's characters), which decode_string decodes.
framework::name_place name_place_of(names &n, const void *lookup, int record);
framework::name_fit encode_name(const char *text, std::size_t length, const unsigned char *now, std::size_t now_count,
                                unsigned char *codes, std::size_t room, std::size_t *count, std::size_t *at);

// ---- Monsters ------------------------------------------------------------

constexpr int resist_count = 6;
constexpr int action_slots = 8;

struct monster {
    std::int32_t hp;
    std::int32_t mp;
    std::int32_t experience;
    std::int32_t gold;
    std::int32_t attack;
    std::int32_t defence;
    std::int32_t agility;
    std::int32_t resist[resist_count];
    std::int32_t drop_item;
    std::int32_t drop_difficulty;
    std::int32_t evasion;
    std::int32_t judgement;
    std::int32_t actions[action_slots];
};

void unpack_monster(const unsigned char *record, monster *out);
// The game's monster_count records.
monster *read_monsters(const game_info &game);

// ---- Actions -------------------------------------------------------------

// Fixed label of an action code 0-31; the empty text otherwise.
const char *action_label(int code);

// ---- Encounters ----------------------------------------------------------

// A monster in encounter data: index into the monster table, or -1.
constexpr std::int32_t no_monster = -1;

struct encounter_group {
    std::int32_t level;
    std::int32_t monsters[max_group_slots];
    std::int32_t sub_party[sub_party_slots];
};

struct group_table {
    std::int32_t count;
    std::int32_t slots;        // monster slots per group: 5 or 6
    std::int32_t sub_parties;  // 1 when the groups have sub-parties
    encounter_group groups[max_groups];
};

constexpr int region_count = 4;
// A map cell that holds no encounter.
constexpr std::int32_t empty_cell = 255;
constexpr int map_side = 16;
constexpr std::int64_t map_offset = 0x5B291;
constexpr std::size_t map_bytes = 1024;

// The label and shape of each region, in ROM order.
inline constexpr framework::map_region map_regions[region_count] = {
    {u8"ザイフェルン(II)"_sj, 7, 6},
    {u8"フィールド(I)"_sj, 10, 9},
    {u8"フィールド(II)"_sj, 16, 16},
    {u8"海上(II)"_sj, 16, 16},
};
// The game whose encounter groups the cells of each region name: the
// regions marked (I) are game 1's, those marked (II) game 2's.
inline constexpr int map_region_games[region_count] = {2, 1, 2, 2};

struct encounter_map {
    std::int32_t cells[region_count][map_side][map_side];
};

// Monster byte of encounter data to a monster index: 0 and 0xFF are none.
std::int32_t monster_index(unsigned char value);
group_table *read_encounter_groups(const game_info &game);
encounter_map *read_encounter_map();

// ---- The run ---------------------------------------------------------------

// Every table of a run of one game, built before the first report is
// written.
struct tables {
    monster *monsters;  // the game's monster_count records
    group_table *groups;
    encounter_map *map;
};

// Builds the tables in the order the driver reads them, and frees them.
tables read_tables(const game_info &game);
void free_tables(tables &t);

// The reports of each game in the order written, as text (the analysers;
// vlexport writes them as CSV and JSON through game1_data and game2_data).
extern const std::span<const framework::report_entry<names, tables>> game1_reports;
extern const std::span<const framework::report_entry<names, tables>> game2_reports;
// Each game as data: its reports and a run over the open image.
extern const framework::game_data game1_data;
extern const framework::game_data game2_data;

}  // namespace game12
