// Game-3 system strings and the name lookups of the report writers.
//
// The game keeps no name lists of its own: monster, item and spell records
// hold the number of a string in one list of short texts, each a run of game
// codes ended by 0xAC. The list is decoded once, on the first lookup, into
// 256-byte slots; so is the name field of each kind of record.
#include "game3.h"

#include "framework/bits.h"
#include "framework/names.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

#include <algorithm>

namespace game3 {

namespace {

constexpr std::size_t slot_size = framework::name_slot_size;
// Codes kept per string; a longer run is skipped up to its terminator so
// that the strings after it keep their numbers.
constexpr std::size_t max_codes = 256;

char strings[system_string_count][slot_size];
bool strings_loaded = false;

void load_strings() {
    framework::rom_stream reader;
    framework::rom_stream_start(reader, string_list_offset);
    unsigned char codes[max_codes];
    for (int n = 0; n < system_string_count; ++n) {
        std::size_t count = framework::rom_stream_string(reader, string_end, codes, max_codes);
        strings[n][0] = '\0';
        if (count > 0)
            decode_string(strings[n], codes, slot_size, count);
    }
    strings_loaded = true;
}

// Name-index array: the string number in bytes 0-1 of each record of one
// ROM table, read on the first lookup of that kind.
struct name_index {
    int count;
    std::int64_t offset;
    int record_size;
    bool loaded;
    int numbers[spell_count];
};

name_index monster_names{monster_count, monster_offset, monster_record_size, false, {}};
name_index item_names{item_count, item_offset, item_record_size, false, {}};
name_index spell_names{spell_count, spell_offset, spell_record_size, false, {}};

// Room for the records of the largest of the three tables.
unsigned char index_records[std::max({monster_count * monster_record_size, item_count * item_record_size,
                                      spell_count * spell_record_size})];

const char *lookup(name_index &index, int number) {
    if (number < 0 || number >= index.count)
        return "";
    if (!index.loaded) {
        std::size_t size = static_cast<std::size_t>(index.count) * index.record_size;
        framework::rom_read(index_records, index.offset, size);
        for (int k = 0; k < index.count; ++k)
            index.numbers[k] = framework::le16(index_records + k * index.record_size);
        index.loaded = true;
    }
    return system_string(index.numbers[number]);
}

}  // namespace

char *decode_string(char *out, const unsigned char *codes, std::size_t capacity, std::size_t count) {
    return framework::decode_codes(out, capacity, codes, count, charset);
}

const char *system_string(int number) {
    if (number < 0 || number >= system_string_count)
        return "";
    if (!strings_loaded)
        load_strings();
    return strings[number];
}

const char *monster_name(int number) { return lookup(monster_names, number); }
const char *item_name(int number) { return lookup(item_names, number); }
const char *spell_name(int number) { return lookup(spell_names, number); }

const char *mark(int flag) { return flag != 0 ? u8"○"_sj : u8"×"_sj; }

void reset_names() {
    strings_loaded = false;
    monster_names.loaded = false;
    item_names.loaded = false;
    spell_names.loaded = false;
}

}  // namespace game3
