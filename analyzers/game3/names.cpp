// Game-3 system strings and the name lookups of the report writers.
//
// The game keeps no name lists of its own: monster, item and spell records
// hold the number of a string in one list of short texts, each a run of game
// codes ended by 0xAC. The list is decoded once, on the first lookup, into
// 256-byte slots; so is the name field of each kind of record.
#include "game3.h"

#include "framework/names.h"

namespace game3 {

namespace {

char strings[system_string_count][framework::name_slot_size];
framework::string_list list{string_list_offset, string_end, system_string_count, &charset, strings, false};

// Name fields: the string number in bytes 0-1 of each record.
int monster_numbers[monster_count];
int item_numbers[item_count];
int spell_numbers[spell_count];
framework::name_index monster_names{monster_count, monster_offset, monster_record_size, 0, monster_numbers, false};
framework::name_index item_names{item_count, item_offset, item_record_size, 0, item_numbers, false};
framework::name_index spell_names{spell_count, spell_offset, spell_record_size, 0, spell_numbers, false};

// A number outside the table gives -1, which names no string.
const char *lookup(framework::name_index &index, int number) {
    return system_string(framework::indexed_name(index, number));
}

}  // namespace

char *decode_string(char *out, const unsigned char *codes, std::size_t capacity, std::size_t count) {
    return framework::decode_codes(out, capacity, codes, count, charset);
}

const char *system_string(int number) { return framework::list_string(list, number); }

const char *monster_name(int number) { return lookup(monster_names, number); }
const char *item_name(int number) { return lookup(item_names, number); }
const char *spell_name(int number) { return lookup(spell_names, number); }

void reset_names() {
    list.loaded = false;
    monster_names.loaded = false;
    item_names.loaded = false;
    spell_names.loaded = false;
}

}  // namespace game3
