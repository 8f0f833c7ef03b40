// Game 3: where each table lies and where each stored value lies in its
// records (framework/layout.h), as data. The readers unpack the records
// from these, the reports know from them where each of their values is
// stored, and vlimport writes a changed value back into the same bits.
//
// Every run of bits is {byte, shift of its lowest bit in that byte, width}.
#pragma once

#include "game3.h"

#include "framework/description.h"
#include "framework/layout.h"
#include "framework/spell_ranges.h"

namespace game3 {

using framework::at;
using framework::slots_at;

inline constexpr framework::table_place monster_place{monster_offset, monster_record_size, monster_count};
inline constexpr framework::table_place group_place{group_offset, group_record_size, group_count};
inline constexpr framework::table_place item_place{item_offset, item_record_size, item_count};
inline constexpr framework::table_place spell_place{spell_offset, spell_record_size, spell_count};
inline constexpr framework::table_place range_place{range_offset, range_record_size, range_count};

// ---- Monsters (37 bytes) ----------------------------------------------------

// Byte 30: 冷気 above 炎系; bytes 31-33: four resistances each, the
// lower-numbered one in the lower bits.
inline constexpr auto monster_resistances = framework::elements_at<&monster::resist>({
    {30, 4, 2}, {30, 6, 2}, {31, 0, 2}, {31, 2, 2}, {31, 4, 2}, {31, 6, 2}, {32, 0, 2},
    {32, 2, 2}, {32, 4, 2}, {32, 6, 2}, {33, 0, 2}, {33, 2, 2}, {33, 4, 2}, {33, 6, 2},
});

inline constexpr auto monster_layout = framework::join(
    std::array{
        at<&monster::level>(2, 0, 6),
        at<&monster::dragon>(2, 6, 1),
        at<&monster::undead>(2, 7, 1),
        at<&monster::experience>(3, 0, 16),
        // Bytes 5-8 are one 32-bit value: gold in bits 0-9, attack in
        // 10-19, defence in 20-29; the top two bits are not used.
        at<&monster::gold>(5, 0, 10),
        at<&monster::attack>(6, 2, 10),
        at<&monster::defence>(7, 4, 10),
        at<&monster::agility>(10, 0, 8),
        at<&monster::mp>(11, 0, 8),
        at<&monster::drop_item>(12, 0, 8),
        // Bytes 14-22 are one 72-bit value holding the eight 9-bit actions.
        slots_at<&monster::actions>(14, 0, 9, 9),
        at<&monster::judgement>(28, 6, 2),
        at<&monster::evasion>(29, 0, 3),
        at<&monster::drop_difficulty>(29, 3, 3),
        at<&monster::action_count>(29, 6, 2),
        at<&monster::recovery>(30, 0, 2),
        at<&monster::focus>(30, 2, 1),
        at<&monster::hp>(34, 0, 16),
    },
    monster_resistances);

// ---- Encounter groups (20 bytes) --------------------------------------------

// Bytes 4-15 are the twelve slots, a monster number each; byte 18 is the
// level. The other bytes are not reported.
inline constexpr framework::stored<encounter_group> group_layout[] = {
    slots_at<&encounter_group::monsters>(4, 0, 8, 8),
    at<&encounter_group::level>(18, 0, 8),
};

// ---- Items (19 bytes) and spells (29 bytes) ---------------------------------

inline constexpr framework::stored<item> item_layout[] = {
    // Which statistic the bonus raises (attack_bonus, ...).
    at<&item::bonus_kind>(3, 0, 8),
    at<&item::bonus>(4, 0, 16),
    at<&item::price>(10, 0, 24),
};

// A spell's bounds are in one of the 50 range records, which byte 18 of
// the spell record names (a number past them names none).
inline constexpr framework::via_record spell_range{{18, 0, 8}, &range_place};
inline constexpr auto spell_layout =
    framework::join(std::array{at<&spell::mp_cost>(21, 2, 6)}, framework::range_bounds_at<spell>(spell_range));

}  // namespace game3

template <>
inline constexpr std::span<const framework::stored<game3::monster>> framework::layout_of<game3::monster> =
    game3::monster_layout;
template <>
inline constexpr std::span<const framework::stored<game3::encounter_group>>
    framework::layout_of<game3::encounter_group> = game3::group_layout;
template <>
inline constexpr std::span<const framework::stored<game3::item>> framework::layout_of<game3::item> =
    game3::item_layout;
template <>
inline constexpr std::span<const framework::stored<game3::spell>> framework::layout_of<game3::spell> =
    game3::spell_layout;
