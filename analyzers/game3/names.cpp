// Game-3 system strings and the name lookups of the report writers.
//
// The game keeps no name lists of its own: monster, item and spell records
// hold the number of a string in one list of short texts, each a run of game
// codes ended by 0xAC. The list is decoded once, on the first lookup, into
// 256-byte texts of the run's names; so is the name field of each kind of
// record.
#include "game3.h"

#include "framework/cli.h"
#include "framework/description.h"
#include "framework/names.h"

namespace game3 {

// Name fields: the string number in bytes 0-1 of each record.
names *new_names() {
    auto *n = static_cast<names *>(framework::alloc_table(1, sizeof(names)));
    n->list = {string_list_offset, rom_size, terminator, system_string_count, &charset, n->strings, false};
    n->monsters = {monster_count, monster_offset, monster_record_size, 0, n->monster_numbers, false};
    n->items = {item_count, item_offset, item_record_size, 0, n->item_numbers, false};
    n->spells = {spell_count, spell_offset, spell_record_size, 0, n->spell_numbers, false};
    return n;
}

const char *monster_name(names &n, int number) { return framework::indexed_string(n.list, n.monsters, number); }
const char *item_name(names &n, int number) { return framework::indexed_string(n.list, n.items, number); }
const char *spell_name(names &n, int number) { return framework::indexed_string(n.list, n.spells, number); }

char *decode_string(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count) {
    return framework::decode_codes(out, capacity, codes, count, charset);
}

framework::name_place name_place_of(names &n, const void *lookup, int record) {
    const framework::indexed_names kinds[] = {
        {&framework::lookup_tag<monster_name>, &n.monsters},
        {&framework::lookup_tag<item_name>, &n.items},
        {&framework::lookup_tag<spell_name>, &n.spells},
    };
    return framework::indexed_name_place(n.list, kinds, lookup, record);
}

framework::name_fit encode_name(const char *text, std::size_t length, const unsigned char *now, std::size_t now_count,
                                unsigned char *codes, std::size_t room, std::size_t *count, std::size_t *at) {
    return framework::encode_name(text, length, charset, nullptr, now, now_count, codes, room, count, at);
}

}  // namespace game3
