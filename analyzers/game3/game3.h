// Game 3: ROM tables, names and report files of vl3analyzer.
//
// The reports of vl3analyzer, in the order vl3analyzer.cpp writes them:
//
//   report file        writer            source
//   vl3monparam.txt    write_monparam    monsters.cpp
//   vl3monregist.txt   write_monregist   monsters.cpp
//   vl3monitem.txt     write_monitem     monsters.cpp
//   vl3monact.txt      write_monact      behaviour.cpp
//   vl3monmisc.txt     write_monmisc     behaviour.cpp
//   vl3monenc.txt      write_monenc      encounters.cpp
//   vl3monmap.txt      write_monmap      encounters.cpp
//   vl3itemparam.txt   write_itemparam   items.cpp
//   vl3spellparam.txt  write_spellparam  items.cpp
//
// Every table is one heap block of plain records of 32-bit integers, built
// by its read_ function from the ROM image and freed by the driver; every
// report writer takes the output path and the table and returns 1 when the
// whole file was written, 0 when it could not be created or written.
#pragma once

#include <cstddef>
#include <cstdint>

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
constexpr unsigned char string_end = 0xAC;

// Decodes count game codes into out (capacity bytes, zero-terminated),
// dropping trailing blanks and cutting the text to capacity - 1 bytes.
char *decode_string(char *out, const unsigned char *codes, std::size_t capacity, std::size_t count);

// Name lookups: the empty text for a number outside the table. The first
// lookup of a kind reads its table from the open image.
const char *system_string(int number);
const char *monster_name(int number);
const char *item_name(int number);
const char *spell_name(int number);

// Forgets every loaded name table, so that a test can open another image.
void reset_names();

// ---- Monsters ------------------------------------------------------------

constexpr int monster_count = 160;
constexpr int monster_record_size = 37;
constexpr std::int64_t monster_offset = 0x20000;
constexpr int resist_count = 14;
constexpr int action_slots = 8;

struct monster {
    std::int32_t name_index;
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
int write_monparam(const char *path, const monster *table);
int write_monregist(const char *path, const monster *table);
int write_monitem(const char *path, const monster *table);

// ---- Monster behaviour ---------------------------------------------------

constexpr int action_note_count = 274;

// Note of an action code 0..273; the empty text otherwise.
const char *action_note(int code);
int write_monact(const char *path, const monster *table);
int write_monmisc(const char *path, const monster *table);

// ---- Encounters ----------------------------------------------------------

constexpr int group_count = 105;
constexpr int group_record_size = 20;
constexpr std::int64_t group_offset = 0x8ADD1;
constexpr int group_slots = 12;
constexpr int map_count = 6;
constexpr int map_side = 16;
constexpr std::int64_t map_offset = 0x8B7FD;

struct encounter_group {
    std::int32_t level;
    std::int32_t monsters[group_slots];
};

struct encounter_map {
    std::int32_t cells[map_count][map_side][map_side];
};

void unpack_group(const unsigned char *record, encounter_group *out);
encounter_group *read_encounter_groups();
encounter_map *read_encounter_map();
int write_monenc(const char *path, const encounter_group *table);
int write_monmap(const char *path, const encounter_map *map);

// ---- Items and spells ----------------------------------------------------

constexpr int item_count = 229;
constexpr int item_record_size = 19;
constexpr std::int64_t item_offset = 0x40043;
constexpr int spell_count = 274;
constexpr int spell_record_size = 29;
constexpr std::int64_t spell_offset = 0x21860;
constexpr int range_count = 50;
constexpr int range_record_size = 5;
constexpr std::int64_t range_offset = 0x23B44;

struct item {
    std::int32_t name_index;
    std::int32_t price;
    std::int32_t bonus;
    std::int32_t bonus_kind;
};

struct spell {
    std::int32_t name_index;
    std::int32_t mp_cost;
    std::int32_t enemy_min;
    std::int32_t enemy_max;
    std::int32_t ally_min;
    std::int32_t ally_max;
};

void unpack_item(const unsigned char *record, item *out);
// Splits a 5-byte range record into the four bounds of out.
void unpack_range(const unsigned char *record, spell *out);
item *read_items();
spell *read_spells();
int write_itemparam(const char *path, const item *table);
int write_spellparam(const char *path, const spell *table);

}  // namespace game3
