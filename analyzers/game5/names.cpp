// Game-5 names: the monster, item and spell lists and their lookups.
//
// Each list is a run of entries of one length byte n and n game codes, with
// no index and no terminator, so entry k is found by walking the list. A
// list is decoded whole, on the first lookup of its kind, into 256-byte
// texts of the run's names.
#include "game5.h"

#include "framework/cli.h"
#include "framework/description.h"
#include "framework/names.h"
#include "framework/rom_image.h"
#include "framework/voicing.h"

namespace game5 {

namespace {

constexpr std::size_t text_size = framework::name_size;

constexpr framework::voicing_rule voicing{
    .voiced_mark = voiced_mark,
    .semivoiced_mark = semivoiced_mark,
    .mark_first = true,  // the prefix stands before the kana it voices
    .voiced = &voiced_table,
    .semivoiced = &semivoiced_table,
};

void load(name_list &list) {
    for (int k = 0; k < list.count; ++k)
        list.texts[k][0] = '\0';
    framework::rom_stream reader;
    framework::rom_stream_start(reader, list.offset, rom_size);
    unsigned char codes[255];
    for (int k = 0; k < list.stored; ++k) {
        std::size_t n = framework::rom_stream_get(reader);
        for (std::size_t i = 0; i < n; ++i)
            codes[i] = framework::rom_stream_get(reader);
        decode_string(list.texts[k], text_size, codes, n);
    }
    list.loaded = true;
}

const char *lookup(name_list &list, int number) {
    if (number < 0 || number >= list.count)
        return "";
    if (!list.loaded)
        load(list);
    return list.texts[number];
}

}  // namespace

char *decode_string(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count) {
    return framework::decode_voiced_codes(out, capacity, codes, count, charset, voicing);
}

names *new_names() {
    auto *n = static_cast<names *>(framework::alloc_table(1, sizeof(names)));
    n->monsters = {monster_names_offset, monster_count, monster_count, n->monster_texts, false};
    n->items = {item_names_offset, item_count, item_count, n->item_texts, false};
    n->spells = {spell_names_offset, spell_names_stored, spell_count, n->spell_texts, false};
    return n;
}

// Entry k of a list: walked to from entry 0, its codes after its length
// byte.
framework::name_place entry_place(const name_list &list, int number) {
    if (number < 0 || number >= list.stored)
        return {-1, 0};
    framework::rom_stream reader;
    framework::rom_stream_start(reader, list.offset, rom_size);
    for (int k = 0; k < number; ++k) {
        std::size_t n = framework::rom_stream_get(reader);
        for (std::size_t i = 0; i < n; ++i)
            framework::rom_stream_get(reader);
    }
    int length = framework::rom_stream_get(reader);
    return {reader.next - static_cast<std::int64_t>(reader.have) + static_cast<std::int64_t>(reader.at), length};
}

framework::name_place name_place_of(names &n, const void *lookup, int record) {
    name_list *list = lookup == &framework::lookup_tag<monster_name> ? &n.monsters
                      : lookup == &framework::lookup_tag<item_name>  ? &n.items
                      : lookup == &framework::lookup_tag<spell_name> ? &n.spells
                                                                     : nullptr;
    return list != nullptr ? entry_place(*list, record) : framework::name_place{-1, 0};
}

framework::name_fit encode_name(const char *text, std::size_t length, const unsigned char *now, std::size_t now_count,
                                unsigned char *codes, std::size_t room, std::size_t *count, std::size_t *at) {
    return framework::encode_name(text, length, charset, &voicing, now, now_count, codes, room, count, at);
}

const char *monster_name(names &n, int number) { return lookup(n.monsters, number); }
const char *item_name(names &n, int number) { return lookup(n.items, number); }
const char *spell_name(names &n, int number) { return lookup(n.spells, number); }

}  // namespace game5
