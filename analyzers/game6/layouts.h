// Game 6: where each table lies and where each stored value lies in its
// records (framework/layout.h), as data. The readers unpack the records
// from these, the reports know from them where each of their values is
// stored, and vlimport writes a changed value back into the same bits.
//
// Every run of bits is {byte, shift of its lowest bit in that byte, width}.
#pragma once

#include "game6.h"

#include "framework/description.h"
#include "framework/layout.h"
#include "framework/spell_ranges.h"

namespace game6 {

using framework::at;
using framework::slots_at;

inline constexpr framework::table_place monster_place{monster_offset, monster_record_size, monster_count};
inline constexpr framework::table_place group_place{group_offset, group_record_size, group_count};
inline constexpr framework::table_place character_place{character_offset, character_record_size, character_count};
inline constexpr framework::table_place levelup_place{levelup_offset, levelup_record_size, levelup_count};
inline constexpr framework::table_place item_place{item_offset, item_record_size, item_count};
inline constexpr framework::table_place spell_place{spell_offset, spell_record_size, spell_count};
inline constexpr framework::table_place range_place{range_offset, range_record_size, range_count};

// ---- Monsters (42 bytes) ----------------------------------------------------

// The 22 two-bit resistances, in report column order (火炎 .. 軍隊).
inline constexpr auto monster_resistances = framework::elements_at<&monster::resist>({
    {1, 2, 2},  {3, 2, 2},  {5, 2, 2},  {7, 2, 2},  {9, 2, 2},  {11, 2, 2}, {18, 0, 2}, {18, 2, 2},
    {21, 1, 2}, {21, 3, 2}, {21, 5, 2}, {23, 1, 2}, {23, 3, 2}, {23, 5, 2}, {24, 2, 2}, {24, 4, 2},
    {24, 6, 2}, {25, 0, 2}, {25, 2, 2}, {25, 4, 2}, {25, 6, 2}, {26, 0, 2},
});

inline constexpr auto monster_layout = framework::join(
    std::array{
        // Action k (from 0): byte 2k is its low 8 bits, bit 0 of byte
        // 2k + 1 its 9th.
        slots_at<&monster::actions>(0, 0, 9, 16),
        at<&monster::agility>(12, 0, 9),
        at<&monster::level>(13, 1, 7),
        at<&monster::attack>(14, 0, 10),
        at<&monster::drop_difficulty>(15, 2, 3),
        at<&monster::defence>(16, 0, 10),
        at<&monster::evasion>(17, 2, 3),
        at<&monster::companion>(17, 5, 3),
        at<&monster::gold>(18, 4, 12),
        at<&monster::metal>(21, 7, 1),
        at<&monster::dragon>(23, 7, 1),
        at<&monster::initial_state>(28, 2, 2),
        at<&monster::undead>(28, 4, 1),
        at<&monster::airborne>(28, 5, 1),
        at<&monster::soft_body>(28, 6, 1),
        at<&monster::judgement>(29, 0, 2),
        at<&monster::action_count>(29, 2, 2),
        at<&monster::recovery>(29, 4, 2),
        at<&monster::focus>(29, 7, 1),
        at<&monster::mp>(31, 0, 8),
        at<&monster::drop_item>(32, 0, 8),
        at<&monster::status_label>(34, 2, 1),
        at<&monster::hp>(36, 0, 16),
        at<&monster::experience>(38, 0, 16),
    },
    monster_resistances);

// ---- Encounter groups (22 bytes) --------------------------------------------

// Byte 0 is the level. The record is one bit string: slot k is the 14 bits
// from bit 29 + 14k, of which only the low 8, the monster number, are used.
inline constexpr framework::stored<encounter_group> group_layout[] = {
    at<&encounter_group::level>(0, 0, 8),
    slots_at<&encounter_group::monsters>(3, 5, 8, 14),
};

// ---- Party characters (27 bytes) --------------------------------------------

// Two bits each, in report column order, from byte 7 bit 2 upward; bits
// 7-6 of byte 10 are skipped.
inline constexpr auto character_resistances = framework::elements_at<&party_character::resist>({
    {7, 2, 2},  {7, 4, 2},  {7, 6, 2},  {8, 0, 2},  {8, 2, 2},  {8, 4, 2},  {8, 6, 2},  {9, 0, 2},
    {9, 2, 2},  {9, 4, 2},  {9, 6, 2},  {10, 0, 2}, {10, 2, 2}, {10, 4, 2}, {11, 0, 2}, {11, 2, 2},
    {11, 4, 2}, {11, 6, 2}, {12, 0, 2}, {12, 2, 2}, {12, 4, 2}, {12, 6, 2},
});
// Bytes 16-20: weapon, armour, shield, helmet, accessory.
inline constexpr auto character_equipment = framework::elements_at<&party_character::equipment>({
    {16, 0, 8}, {17, 0, 8}, {18, 0, 8}, {19, 0, 8}, {20, 0, 8},
});
inline constexpr auto character_layout = framework::join(character_resistances, character_equipment);

// ---- Items (26 bytes) and spells (25 bytes) ---------------------------------

inline constexpr framework::stored<item> item_layout[] = {
    at<&item::price>(2, 0, 24),
    // Which statistic the bonus raises (attack_bonus, ...).
    at<&item::bonus_kind>(6, 0, 8),
    at<&item::bonus>(7, 0, 16),
    at<&item::style>(9, 0, 16).as_signed(),
    at<&item::value>(23, 0, 24),
};

// A spell's bounds are in one of the 64 range records, which bits 5-0 of
// byte 11 of the spell record name.
inline constexpr framework::via_record spell_range{{11, 0, 6}, &range_place};
inline constexpr auto spell_layout =
    framework::join(std::array{at<&spell::mp_cost>(3, 0, 6)}, framework::range_bounds_at<spell>(spell_range));

}  // namespace game6

template <>
inline constexpr std::span<const framework::stored<game6::monster>> framework::layout_of<game6::monster> =
    game6::monster_layout;
template <>
inline constexpr std::span<const framework::stored<game6::encounter_group>>
    framework::layout_of<game6::encounter_group> = game6::group_layout;
template <>
inline constexpr std::span<const framework::stored<game6::party_character>>
    framework::layout_of<game6::party_character> = game6::character_layout;
template <>
inline constexpr std::span<const framework::stored<game6::item>> framework::layout_of<game6::item> =
    game6::item_layout;
template <>
inline constexpr std::span<const framework::stored<game6::spell>> framework::layout_of<game6::spell> =
    game6::spell_layout;
