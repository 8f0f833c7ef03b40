// Game-3 system strings and the name lookups of the report writers.
//
// The game keeps no name lists of its own: monster, item and spell records
// hold the number of a string in one list of short texts, each a run of game
// codes ended by 0xAC. The list is decoded once, on the first lookup, into
// 256-byte slots; so is the name field of each kind of record.
#include "game3.h"

#include "framework/name_table.h"
#include "framework/names.h"

namespace game3 {

namespace {

char strings[system_string_count][framework::name_slot_size];
framework::string_list list{string_list_offset, rom_size, string_end, system_string_count, &charset, strings, false};

// Name fields: the string number in bytes 0-1 of each record.
int monster_numbers[monster_count];
int item_numbers[item_count];
int spell_numbers[spell_count];
framework::name_index monster_names{monster_count, monster_offset, monster_record_size, 0, monster_numbers, false};
framework::name_index item_names{item_count, item_offset, item_record_size, 0, item_numbers, false};
framework::name_index spell_names{spell_count, spell_offset, spell_record_size, 0, spell_numbers, false};

}  // namespace

char *decode_string(char *out, const unsigned char *codes, std::size_t capacity, std::size_t count) {
    return framework::decode_codes(out, capacity, codes, count, charset);
}

const char *system_string(int number) { return framework::list_string(list, number); }

const char *monster_name(int number) { return framework::indexed_string(list, monster_names, number); }
const char *item_name(int number) { return framework::indexed_string(list, item_names, number); }
const char *spell_name(int number) { return framework::indexed_string(list, spell_names, number); }

void reset_names() { framework::forget_names(list, monster_names, item_names, spell_names); }

}  // namespace game3
