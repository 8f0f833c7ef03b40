// Game-6 system strings and the name lookups of the report writers.
//
// All short texts of the game (monster, item, character and spell names,
// labels) are one list of strings in the ROM, each a run of game codes ended
// by 0xAC. Records that have a name hold the number of its string. The whole
// list is decoded once, on the first lookup, into 256-byte slots.
#include "game6.h"

#include "framework/name_table.h"
#include "framework/names.h"

namespace game6 {

namespace {

char strings[system_string_count][framework::name_slot_size];
framework::string_list list{string_list_offset, rom_size, string_end, system_string_count, &charset, strings, false};

// Name fields: the system-string number in bytes 40-41 of a monster record,
// 0-1 of an item or party-character record, 23-24 of a spell record.
int monster_numbers[monster_count];
int item_numbers[item_count];
int character_numbers[character_count];
int spell_numbers[spell_count];
framework::name_index monster_names{monster_count, monster_offset, monster_record_size, 40, monster_numbers, false};
framework::name_index item_names{item_count, item_offset, item_record_size, 0, item_numbers, false};
framework::name_index character_names{character_count, character_offset, character_record_size, 0,
                                      character_numbers, false};
framework::name_index spell_names{spell_count, spell_offset, spell_record_size, 23, spell_numbers, false};

// System strings of the level-up labels, by level-up table number. 909 is
// listed twice: tables 16 and 17 share their label.
constexpr int levelup_labels[levelup_label_count] = {
    889, 891, 893, 895, 896, 898, 899, 900, 901, 902, 903, 904, 905, 906,
    907, 908, 909, 909, 910, 911, 912, 913, 914, 915, 916, 917, 918,
};

}  // namespace

char *decode_string(char *out, const unsigned char *codes, std::size_t capacity, std::size_t count) {
    return framework::decode_codes(out, capacity, codes, count, charset);
}

const char *system_string(int number) { return framework::list_string(list, number); }

const char *monster_name(int number) { return framework::indexed_string(list, monster_names, number); }
const char *item_name(int number) { return framework::indexed_string(list, item_names, number); }
const char *character_name(int number) { return framework::indexed_string(list, character_names, number); }
const char *spell_name(int number) { return framework::indexed_string(list, spell_names, number); }

const char *levelup_label(int number) {
    if (number < 0 || number >= levelup_label_count)
        return "";
    return system_string(levelup_labels[number]);
}

void reset_names() {
    framework::forget_names(list, monster_names, item_names, character_names, spell_names);
}

}  // namespace game6
