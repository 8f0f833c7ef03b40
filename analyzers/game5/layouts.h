// Game 5: where each table lies and where each stored value lies in its
// records (framework/layout.h), as data. The readers unpack the records
// from these, the reports know from them where each of their values is
// stored, and vlimport writes a changed value back into the same bits.
//
// Every run of bits is {byte, shift of its lowest bit in that byte, width}.
#pragma once

#include "game5.h"

#include "framework/description.h"
#include "framework/layout.h"

#include <array>

namespace game5 {

using framework::at;
using framework::slots_at;

inline constexpr framework::table_place monster_place{monster_offset, monster_record_size, monster_count};
inline constexpr framework::table_place group_place{group_offset, group_record_size, group_count};
// The items and the spells keep each of their values in a table of its
// own, a byte per item or spell.
inline constexpr framework::table_place price_base_place{price_base_offset, 1, item_count};
inline constexpr framework::table_place price_exponent_place{price_exponent_offset, 1, item_count};
inline constexpr framework::table_place rise_place{rise_offset, 1, item_count};
inline constexpr framework::table_place mp_cost_place{mp_cost_offset, 1, spell_count};
inline constexpr framework::table_place range_pair_place{range_offset, range_record_size, range_count};

// ---- Codes -----------------------------------------------------------------

// Two raw HP values stand for HP that do not fit the 11-bit field: 2045 is
// 9000 and 2046 is 4500.
std::int64_t hp_value(std::int64_t raw, std::int64_t other);
bool hp_bits(std::int64_t value, std::int64_t now, std::int64_t other, std::int64_t *raw, const char **why);
inline constexpr framework::value_code hp_code{hp_value, hp_bits, 0, 9000};

// A price is a base (a byte of the base table) times a power of ten (bits
// 1-0 of the exponent table); a base of 0 gives the exponent bits
// themselves, 0 to 3. The bits are the base, then the exponent above it.
std::int64_t price_value(std::int64_t raw, std::int64_t other);
bool price_bits(std::int64_t value, std::int64_t now, std::int64_t other, std::int64_t *raw, const char **why);
inline constexpr framework::value_code price_code{price_value, price_bits, 0, 255000};

// A range pair: byte 0 codes the low end, 254 standing for 300, which does
// not fit a byte; byte 1 is the width: the high end is the low end plus
// the width minus 1, or the low end for a width of 0.
std::int64_t low_end_value(std::int64_t raw, std::int64_t other);
bool low_end_bits(std::int64_t value, std::int64_t now, std::int64_t other, std::int64_t *raw, const char **why);
inline constexpr framework::value_code low_end_code{low_end_value, low_end_bits, 0, 300};
std::int64_t high_end_value(std::int64_t raw, std::int64_t low);
bool high_end_bits(std::int64_t value, std::int64_t now, std::int64_t low, std::int64_t *raw, const char **why);
inline constexpr framework::value_code high_end_code{high_end_value, high_end_bits, 0, 554,
                                                     &framework::member_tag<&spell::range_min>};

// ---- Monsters (25 bytes) ----------------------------------------------------

// Two bits each from byte 12 bits 5-4 on, high bits first: 火炎 in byte 12
// bits 5-4, 動封 in byte 16 bits 3-2.
inline constexpr auto monster_resistances = framework::elements_at<&monster::resist>({
    {12, 4, 2}, {12, 2, 2}, {12, 0, 2}, {13, 6, 2}, {13, 4, 2}, {13, 2, 2}, {13, 0, 2}, {14, 6, 2}, {14, 4, 2},
    {14, 2, 2}, {14, 0, 2}, {15, 6, 2}, {15, 4, 2}, {15, 2, 2}, {15, 0, 2}, {16, 6, 2}, {16, 4, 2}, {16, 2, 2},
});

// HP, attack, defence and gold have their high bits in bytes 8 and 10.
inline constexpr auto monster_layout = framework::join(
    std::array{
        at<&monster::agility>(0, 0, 8),
        at<&monster::attack>(1, 0, 8).then({8, 7, 1}),
        at<&monster::defence>(2, 0, 8).then({8, 6, 1}),
        at<&monster::hp>(3, 0, 8).then({10, 0, 3}).coded(hp_code),
        at<&monster::mp>(4, 0, 8),
        at<&monster::experience>(5, 0, 16),
        at<&monster::gold>(7, 0, 8).then({8, 2, 2}),
        at<&monster::judgement>(8, 0, 2),
        at<&monster::companion>(9, 0, 3),
        at<&monster::drop_difficulty>(9, 3, 3),
        at<&monster::initial_state>(9, 6, 2),
        at<&monster::recovery>(10, 3, 2),
        at<&monster::action_type>(10, 5, 3),
        at<&monster::action_count>(11, 6, 2),
        at<&monster::status_label>(12, 7, 1),
        slots_at<&monster::actions>(17, 0, 8, 8),
        at<&monster::drop_item>(23, 0, 8),
    },
    monster_resistances);

// ---- Encounter groups (22 bytes) --------------------------------------------

// Byte 0 is the level; slot s has its slot code in bits 2-0 of byte 1 + s
// (0: the slot is empty) and its monster number in byte 12 + s.
inline constexpr framework::stored<encounter_group> group_layout[] = {
    at<&encounter_group::level>(0, 0, 8),
    slots_at<&encounter_group::slot_codes>(1, 0, 3, 8),
    slots_at<&encounter_group::monsters>(12, 0, 8, 8),
};

// ---- Items and spells ---------------------------------------------------------

inline constexpr framework::stored<item> item_layout[] = {
    at<&item::price>({0, 0, 8, &price_base_place}).then({0, 0, 2, &price_exponent_place}).coded(price_code),
    at<&item::rise>({0, 0, 8, &rise_place}),
};

// The range pair of each spell, which the program assigns (most spells
// use pair 0); pairs 19-21, 48, 54 and 56-63 are stored but no spell uses
// them.
struct pair_run {
    int first_spell;
    int last_spell;
    int first_pair;  // the pair of first_spell; the run counts up from it
    bool counting;   // false: every spell of the run uses first_pair
};
inline constexpr pair_run pair_runs[] = {
    {1, 18, 1, true},      {28, 28, 49, false},   {39, 39, 13, false},   {40, 40, 14, false},
    {42, 42, 15, false},   {57, 71, 22, true},    {80, 80, 50, false},   {90, 91, 37, false},
    {92, 93, 38, false},   {96, 96, 39, false},   {97, 97, 40, false},   {139, 141, 51, true},
    {142, 148, 41, true},  {165, 165, 55, false}, {213, 213, 37, false}, {214, 214, 26, false},
    {216, 216, 8, false},
};
inline constexpr std::array<int, spell_count> spell_pairs = [] {
    std::array<int, spell_count> pairs{};
    for (const pair_run &r : pair_runs)
        for (int s = r.first_spell; s <= r.last_spell; ++s)
            pairs[s] = r.counting ? r.first_pair + (s - r.first_spell) : r.first_pair;
    return pairs;
}();
inline constexpr framework::via_record spell_pair{{0, 0, 0}, &range_pair_place, spell_pairs.data()};

inline constexpr framework::stored<spell> spell_layout[] = {
    at<&spell::mp_cost>({0, 0, 8, &mp_cost_place}),
    at<&spell::range_min>(0, 0, 8).coded(low_end_code).in_record_named_by(spell_pair),
    at<&spell::range_max>(1, 0, 8).coded(high_end_code).in_record_named_by(spell_pair),
};

}  // namespace game5

template <>
inline constexpr std::span<const framework::stored<game5::monster>> framework::layout_of<game5::monster> =
    game5::monster_layout;
template <>
inline constexpr std::span<const framework::stored<game5::encounter_group>>
    framework::layout_of<game5::encounter_group> = game5::group_layout;
template <>
inline constexpr std::span<const framework::stored<game5::item>> framework::layout_of<game5::item> =
    game5::item_layout;
template <>
inline constexpr std::span<const framework::stored<game5::spell>> framework::layout_of<game5::spell> =
    game5::spell_layout;
