// Effect ranges that several spells share: a table of range records apart
// from the spell records, each spell record naming one of them, and the
// reading of such spells.
#pragma once

#include "analyzer.h"
#include "bits.h"
#include "cli.h"
#include "rom_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace framework {

// A range record of five bytes, one 40-bit little-endian number of four
// 10-bit bounds: enemy_min in bits 0-9, ally_min 10-19, enemy_max 20-29,
// ally_max 30-39. Spell is a game's spell record with those four fields.
template <typename Spell>
void unpack_range_bounds(const unsigned char *b, Spell *s) {
    s->enemy_min = bit_field(b, 0, 10);
    s->ally_min = bit_field(b, 10, 10);
    s->enemy_max = bit_field(b, 20, 10);
    s->ally_max = bit_field(b, 30, 10);
}

// The spell table of a game whose spell records name one of its range
// records: range_count range records at range_offset, each unpacked by
// unpack_range, and spell_count spell records of spell_record_size bytes
// at spell_offset. Each spell starts as the range record that range_of
// gives its record (all bounds 0 for a number past the range records);
// unpack_spell then adds the fields of its own record.
template <typename Spell, void (*unpack_range)(const unsigned char *, Spell *), int (*range_of)(const unsigned char *),
          void (*unpack_spell)(const unsigned char *, Spell *)>
Spell *read_ranged_spells(std::int64_t range_offset, int range_count, int range_record_size,
                          std::int64_t spell_offset, int spell_count, int spell_record_size) {
    Spell *ranges = read_records<Spell, unpack_range>(range_offset, range_count, range_record_size);
    auto *table = static_cast<Spell *>(alloc_table(static_cast<std::size_t>(spell_count), sizeof(Spell)));
    rom_read_records(spell_offset, static_cast<std::size_t>(spell_count), static_cast<std::size_t>(spell_record_size),
                     [&](const unsigned char *record, std::size_t s) {
                         int range = range_of(record);
                         if (range >= 0 && range < range_count)
                             table[s] = ranges[range];
                         unpack_spell(record, &table[s]);
                     });
    std::free(ranges);
    return table;
}

}  // namespace framework
