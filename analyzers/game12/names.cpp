// Games-1/2 names: the voicing-mark rule and the name-string tables.
//
// Names are runs of one-byte codes ended by 0xFF. A voiced or semi-voiced
// kana is stored as the plain kana followed by a mark code, and decoding
// puts the two back together where the kana has such a form.
//
// Each kind of name has a list of 16-bit pointers in the ROM; a pointer is
// the ROM offset of the name (for game-2 items, of an 8-byte item record
// whose bytes 3-4 point to the name), so all names lie in the first 64 KiB.
// A name is read as a 256-byte window from its offset. A window without
// 0xFF ends the table: that name and all later ones stay empty.
#include "game12.h"

#include "framework/bits.h"
#include "framework/cli.h"
#include "framework/description.h"
#include "framework/names.h"
#include "framework/rom_image.h"
#include "framework/voicing.h"

#include <cstring>

namespace game12 {

namespace {

constexpr std::size_t text_size = framework::name_size;
constexpr std::size_t window_size = 256;
// Pointers of the longest list (game-2 monsters).
constexpr int max_names = max_monsters;

// Decodes the name at each of the first count offsets into the texts of
// the table, up to the first window without a terminator.
template <int size>
void fill(name_list<size> &table, const std::int64_t *offsets, int count) {
    for (int k = 0; k < size; ++k)
        table.texts[k][0] = '\0';
    unsigned char window[window_size];
    for (int k = 0; k < count && k < size; ++k) {
        framework::rom_read(window, offsets[k], window_size);
        const void *end = std::memchr(window, terminator, window_size);
        if (end == nullptr)
            break;
        std::size_t length = static_cast<std::size_t>(static_cast<const unsigned char *>(end) - window);
        decode_string(table.texts[k], text_size, window, length);
    }
    table.loaded = true;
}

// Reads a list of count 16-bit pointers.
void read_pointers(std::int64_t list, int count, std::int64_t *offsets) {
    unsigned char bytes[2 * max_names];
    framework::rom_read(bytes, list, 2 * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        offsets[k] = framework::le16(bytes + 2 * k);
}

template <int size>
void fill_direct(name_list<size> &table, std::int64_t list, int count) {
    std::int64_t offsets[max_names];
    read_pointers(list, count, offsets);
    fill(table, offsets, count);
}

// Game-2 items: every pointer leads to an item record, whose bytes 3-4
// are the name's offset. All records are read before the first name.
void fill_items(name_list<item_count> &table) {
    std::int64_t offsets[max_names];
    read_pointers(item_names_offset, item_count, offsets);
    unsigned char record[item_record_size];
    for (int k = 0; k < item_count; ++k) {
        framework::rom_read(record, item_records + offsets[k], sizeof record);
        offsets[k] = framework::le16(record + 3);
    }
    fill(table, offsets, item_count);
}

constexpr framework::voicing_rule voicing{
    .voiced_mark = voiced_mark,
    .semivoiced_mark = semivoiced_mark,
    .mark_first = false,  // the mark follows the kana it voices
    .voiced = &voiced_table,
    .semivoiced = &semivoiced_table,
};

}  // namespace

char *decode_string(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count) {
    return framework::decode_voiced_codes(out, capacity, codes, count, charset, voicing);
}

names *new_names(const game_info &game) {
    auto *n = static_cast<names *>(framework::alloc_table(1, sizeof(names)));
    n->game = &game;
    return n;
}

// The name at a ROM offset: its codes up to its terminator, within the
// 256-byte window that the game reads (a window without one: no name).
framework::name_place name_at(std::int64_t offset) {
    unsigned char window[window_size];
    framework::rom_read(window, offset, window_size);
    const void *end = std::memchr(window, terminator, window_size);
    if (end == nullptr)
        return {-1, 0};
    return {offset, static_cast<int>(static_cast<const unsigned char *>(end) - window)};
}

framework::name_place name_place_of(names &n, const void *lookup, int record) {
    std::int64_t pointer[1];
    if (lookup == &framework::lookup_tag<monster_name> && record >= 0 && record < n.game->monster_count) {
        read_pointers(n.game->monster_names_offset + 2 * record, 1, pointer);
        return name_at(pointer[0]);
    }
    if (lookup == &framework::lookup_tag<item_name> && record >= 0 && record < item_count) {
        read_pointers(item_names_offset + 2 * record, 1, pointer);
        unsigned char item[item_record_size];
        framework::rom_read(item, item_records + pointer[0], sizeof item);
        return name_at(framework::le16(item + 3));
    }
    return {-1, 0};
}

framework::name_fit encode_name(const char *text, std::size_t length, const unsigned char *now, std::size_t now_count,
                                unsigned char *codes, std::size_t room, std::size_t *count, std::size_t *at) {
    return framework::encode_name(text, length, charset, &voicing, now, now_count, codes, room, count, at);
}

const char *monster_name(names &n, int number) {
    const game_info &game = *n.game;
    if (number < 0 || number >= game.monster_count)
        return "";
    if (!n.monsters.loaded)
        fill_direct(n.monsters, game.monster_names_offset, game.monster_count);
    return n.monsters.texts[number];
}

const char *item_name(names &n, int number) {
    if (number < 0 || number >= item_count)
        return "";
    if (!n.items.loaded)
        fill_items(n.items);
    return n.items.texts[number];
}

const char *spell_name(names &n, int code) {
    if (code < 0 || code >= action_code_count)
        return "";
    if (!n.spells.loaded)
        fill_direct(n.spells, spell_names_offset, spell_count);
    int slot = code - first_spell_code;
    if (slot < 0 || slot >= spell_count)
        return "";
    return n.spells.texts[slot];
}

}  // namespace game12
