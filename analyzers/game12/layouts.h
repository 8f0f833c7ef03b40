// Games 1 and 2: where each table lies and where each stored value lies in
// its records (framework/layout.h), as data. The readers unpack the
// records from these, the reports know from them where each of their
// values is stored, and vlimport writes a changed value back into the
// same bits. The two games' records have one layout; their tables lie
// apart (game_info).
//
// Every run of bits is {byte, shift of its lowest bit in that byte, width}.
#pragma once

#include "game12.h"

#include "framework/description.h"
#include "framework/layout.h"

namespace game12 {

using framework::at;
using framework::slots_at;

// A monster in encounter data: the monster's number plus 1; 0 and 0xFF
// are none (no_monster). None is written as 0xFF, unless the slot holds 0.
std::int64_t monster_number(std::int64_t raw, std::int64_t other);
bool monster_bits(std::int64_t value, std::int64_t now, std::int64_t other, std::int64_t *raw, const char **why);
inline constexpr framework::value_code monster_code{monster_number, monster_bits, 0, 253};

// The hit points a game fixes for some of its monsters.
template <const game_info &G>
inline constexpr auto fixed_hp = [] {
    std::array<framework::fixed_value, G.fixed_hp.size()> values{};
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = {&framework::member_tag<&monster::hp>, G.fixed_hp[k].monster, G.fixed_hp[k].hp};
    return values;
}();

// The tables of each game.
template <const game_info &G>
inline constexpr framework::table_place monster_place{G.monster_offset, monster_record_size, G.monster_count, nullptr,
                                                      fixed_hp<G>};
template <const game_info &G>
inline constexpr framework::table_place group_place{G.group_offset, G.group_record_size, G.group_count};
// A byte per group: its level.
template <const game_info &G>
inline constexpr framework::table_place level_table{G.level_offset, 1, G.group_count};
inline constexpr framework::table_place sub_party_place{sub_party_offset, sub_party_slots, sub_party_count};

// ---- Monsters (18 bytes) ----------------------------------------------------

// Bytes 6-13 each hold an action code in bits 0-4; bits 5-7 of bytes 6-11
// are the six resistance levels, bits 5-6 of byte 13 the drop difficulty.
// Byte 14 packs evasion (bits 0-3), judgement (bits 4-5) and bits 8-9 of
// the gold (bits 6-7).
inline constexpr auto monster_resistances = framework::elements_at<&monster::resist>({
    {6, 5, 3}, {7, 5, 3}, {8, 5, 3}, {9, 5, 3}, {10, 5, 3}, {11, 5, 3},
});

inline constexpr auto monster_layout = framework::join(
    std::array{
        at<&monster::agility>(0, 0, 8),
        at<&monster::attack>(1, 0, 8),
        at<&monster::defence>(2, 0, 8),
        at<&monster::hp>(3, 0, 8),
        at<&monster::mp>(4, 0, 8),
        at<&monster::gold>(5, 0, 8).then({14, 6, 2}),
        slots_at<&monster::actions>(6, 0, 5, 8),
        at<&monster::drop_difficulty>(13, 5, 2),
        at<&monster::evasion>(14, 0, 4),
        at<&monster::judgement>(14, 4, 2),
        at<&monster::drop_item>(15, 0, 8),
        at<&monster::experience>(16, 0, 16),
    },
    monster_resistances);

// ---- Encounter groups (5 bytes in game 1, 8 in game 2) ----------------------

// Bytes 0-4 (game 2: 0-5) are the monster slots; byte 6 of a game-2 group
// names its sub-party, one of 20 records of four monster bytes (0xFF:
// none). The level of group g is byte g of the game's level table.
inline constexpr framework::via_record sub_party{{6, 0, 8}, &sub_party_place};
inline constexpr framework::stored<encounter_group> group_layout[] = {
    slots_at<&encounter_group::monsters>(0, 0, 8, 8).coded(monster_code),
    at<&encounter_group::sub_party, 0>(0, 0, 8).coded(monster_code).in_record_named_by(sub_party),
    at<&encounter_group::sub_party, 1>(1, 0, 8).coded(monster_code).in_record_named_by(sub_party),
    at<&encounter_group::sub_party, 2>(2, 0, 8).coded(monster_code).in_record_named_by(sub_party),
    at<&encounter_group::sub_party, 3>(3, 0, 8).coded(monster_code).in_record_named_by(sub_party),
};
template <const game_info &G>
inline constexpr framework::stored_place level_place{{0, 0, 8, &level_table<G>}};

}  // namespace game12

template <>
inline constexpr std::span<const framework::stored<game12::monster>> framework::layout_of<game12::monster> =
    game12::monster_layout;
template <>
inline constexpr std::span<const framework::stored<game12::encounter_group>>
    framework::layout_of<game12::encounter_group> = game12::group_layout;
