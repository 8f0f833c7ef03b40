// Effect ranges that several spells share: a table of range records apart
// from the spell records, each spell record naming one of them (a
// via_record of the spells' layout), and the reading of such spells.
#pragma once

#include "analyzer.h"
#include "description.h"
#include "layout.h"
#include "sjis.h"
#include "cli.h"
#include "rom_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace framework {

// The four bounds of a spell in the range record that `range` names: a
// range record of five bytes is one 40-bit little-endian number of four
// 10-bit bounds, enemy_min in bits 0-9, ally_min 10-19, enemy_max 20-29,
// ally_max 30-39. Spell is a game's spell record with those four fields.
template <typename Spell>
constexpr std::array<stored<Spell>, 4> range_bounds_at(const via_record &range) {
    return {
        at<&Spell::enemy_min>(0, 0, 10).in_record_named_by(range),
        at<&Spell::ally_min>(1, 2, 10).in_record_named_by(range),
        at<&Spell::enemy_max>(2, 4, 10).in_record_named_by(range),
        at<&Spell::ally_max>(3, 6, 10).in_record_named_by(range),
    };
}

// The spell table of a game whose spell records name one of its range
// records: the spells at `spells`, each unpacked by its layout, and the
// bounds of each from the range record that `range` names (all 0 for a
// number past the range records).
template <typename Spell>
Spell *read_ranged_spells(const table_place &spells, const via_record &range) {
    const table_place &ranges = *range.table;
    auto *records = static_cast<unsigned char *>(
        alloc_table(static_cast<std::size_t>(ranges.count) * static_cast<std::size_t>(ranges.record_size), 1));
    rom_read(records, ranges.offset, static_cast<std::size_t>(ranges.count) * static_cast<std::size_t>(ranges.record_size));
    auto *table = static_cast<Spell *>(alloc_table(static_cast<std::size_t>(spells.count), sizeof(Spell)));
    rom_read_records(spells.offset, static_cast<std::size_t>(spells.count), static_cast<std::size_t>(spells.record_size),
                     [&](const unsigned char *record, std::size_t s) {
                         unpack(record, &table[s]);
                         auto n = static_cast<int>(get_bits(record, range.index));
                         if (n < ranges.count)
                             unpack_via(records + n * ranges.record_size, &table[s], range);
                     });
    std::free(records);
    return table;
}

// The columns of the spellparam report of such a game: the spell's number
// and name (Width bytes; Wide: the number in three hexadecimal digits), its
// MP cost and its four bounds.
template <typename Names, typename Spell, auto Lookup, std::size_t Width, bool Wide>
constexpr auto ranged_spell_columns = join(
    numbered_names<Names, Spell, Lookup, Width, Wide>,
    std::array{
        column<Names, Spell>::value("mp_cost", u8" 消費MP"_sj, "  %5d", field<&Spell::mp_cost>),
        column<Names, Spell>::value("enemy_min", u8" 敵最小"_sj, ", %5d", field<&Spell::enemy_min>),
        column<Names, Spell>::value("enemy_max", u8" 敵最大"_sj, ", %5d", field<&Spell::enemy_max>),
        column<Names, Spell>::value("ally_min", u8" 味最小"_sj, ", %5d", field<&Spell::ally_min>),
        column<Names, Spell>::value("ally_max", u8" 味最大"_sj, ", %5d", field<&Spell::ally_max>),
    });

}  // namespace framework
