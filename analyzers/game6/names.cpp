// Game-6 system strings and the name lookups of the reports.
//
// All short texts of the game (monster, item, character and spell names,
// labels) are one list of strings in the ROM, each a run of game codes ended
// by 0xAC. Records that have a name hold the number of its string. The whole
// list is decoded on the first lookup, into 256-byte texts.
#include "game6.h"

#include "framework/cli.h"
#include "framework/description.h"
#include "framework/names.h"

namespace game6 {

namespace {

// System strings of the level-up labels, by level-up table number. 909 is
// listed twice: tables 16 and 17 share their label.
constexpr int levelup_labels[levelup_label_count] = {
    889, 891, 893, 895, 896, 898, 899, 900, 901, 902, 903, 904, 905, 906,
    907, 908, 909, 909, 910, 911, 912, 913, 914, 915, 916, 917, 918,
};

}  // namespace

// Name fields: the system-string number in bytes 40-41 of a monster record,
// 0-1 of an item or party-character record, 23-24 of a spell record.
names *new_names() {
    auto *n = static_cast<names *>(framework::alloc_table(1, sizeof(names)));
    n->list = {string_list_offset, rom_size, terminator, system_string_count, &charset, n->strings, false};
    n->monsters = {monster_count, monster_offset, monster_record_size, 40, n->monster_numbers, false};
    n->items = {item_count, item_offset, item_record_size, 0, n->item_numbers, false};
    n->characters = {character_count, character_offset, character_record_size, 0, n->character_numbers, false};
    n->spells = {spell_count, spell_offset, spell_record_size, 23, n->spell_numbers, false};
    return n;
}

const char *system_string(names &n, int number) { return framework::list_string(n.list, number); }

const char *monster_name(names &n, int number) { return framework::indexed_string(n.list, n.monsters, number); }
const char *item_name(names &n, int number) { return framework::indexed_string(n.list, n.items, number); }
const char *character_name(names &n, int number) {
    return framework::indexed_string(n.list, n.characters, number);
}
const char *spell_name(names &n, int number) { return framework::indexed_string(n.list, n.spells, number); }

char *decode_string(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count) {
    return framework::decode_codes(out, capacity, codes, count, charset);
}

framework::name_place name_place_of(names &n, const void *lookup, int record) {
    const framework::indexed_names kinds[] = {
        {&framework::lookup_tag<monster_name>, &n.monsters},
        {&framework::lookup_tag<item_name>, &n.items},
        {&framework::lookup_tag<character_name>, &n.characters},
        {&framework::lookup_tag<spell_name>, &n.spells},
    };
    return framework::indexed_name_place(n.list, kinds, lookup, record);
}

framework::name_fit encode_name(const char *text, std::size_t length, const unsigned char *now, std::size_t now_count,
                                unsigned char *codes, std::size_t room, std::size_t *count, std::size_t *at) {
    return framework::encode_name(text, length, charset, nullptr, now, now_count, codes, room, count, at);
}

const char *levelup_label(names &n, int number) {
    if (number < 0 || number >= levelup_label_count)
        return "";
    return system_string(n, levelup_labels[number]);
}

}  // namespace game6
