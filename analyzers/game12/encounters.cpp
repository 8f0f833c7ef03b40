// Games-1/2 encounters: the encounter groups of one game (monsters that
// appear together and their level; in game 2 also a sub-party of four more
// monsters) and the encounter map of both games, four regions of one-byte
// cells in one block of the ROM.
#include "game12.h"
#include "layouts.h"

#include "framework/cli.h"
#include "framework/encounter_map.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game12 {

namespace {

// Byte 6 of a game-2 group record: the sub-party, or none.
constexpr unsigned char no_sub_party = 0xFF;

void clear_group(encounter_group &g, int from_slot) {
    for (int s = from_slot; s < max_group_slots; ++s)
        g.monsters[s] = no_monster;
    for (int s = 0; s < sub_party_slots; ++s)
        g.sub_party[s] = no_monster;
}

}  // namespace

std::int64_t monster_number(std::int64_t raw, std::int64_t) { return raw == 0 || raw == 0xFF ? no_monster : raw - 1; }

bool monster_bits(std::int64_t value, std::int64_t now, std::int64_t, std::int64_t *raw, const char **why) {
    if (value == no_monster) {
        *raw = now == 0 ? 0 : 0xFF;
        return true;
    }
    if (value < 0 || value > 253) {
        *why = "a monster of an encounter is 0-253";
        return false;
    }
    *raw = value + 1;
    return true;
}

std::int32_t monster_index(unsigned char value) { return static_cast<std::int32_t>(monster_number(value, 0)); }

group_table *read_encounter_groups(const game_info &game) {
    auto *table = static_cast<group_table *>(framework::alloc_table(1, sizeof(group_table)));
    table->count = game.group_count;
    table->slots = game.group_slots;
    table->sub_parties = game.sub_parties ? 1 : 0;
    for (int g = 0; g < max_groups; ++g)
        clear_group(table->groups[g], 0);

    std::int32_t sub_parties[sub_party_count][sub_party_slots] = {};
    if (game.sub_parties) {
        unsigned char bytes[sub_party_count * sub_party_slots];
        framework::rom_read(bytes, sub_party_offset, sizeof bytes);
        for (int p = 0; p < sub_party_count; ++p)
            for (int s = 0; s < sub_party_slots; ++s)
                sub_parties[p][s] = monster_index(bytes[p * sub_party_slots + s]);
    }

    // Group by group, as the game reads them: a sub-party number beyond
    // the 20 entries ends the loading at that group. Its monster slots are
    // kept; its level (0) and sub-party (none) were never read, and the
    // groups after it stay empty.
    unsigned char record[max_group_slots + 2];
    for (int g = 0; g < game.group_count; ++g) {
        std::int64_t at = game.group_offset + static_cast<std::int64_t>(g) * game.group_record_size;
        framework::rom_read(record, at, static_cast<std::size_t>(game.group_record_size));
        encounter_group &group = table->groups[g];
        for (int s = 0; s < game.group_slots; ++s)
            group.monsters[s] = monster_index(record[s]);
        if (game.sub_parties) {
            unsigned char party = record[game.group_slots];
            if (party != no_sub_party && party >= sub_party_count)
                break;
            if (party != no_sub_party)
                for (int s = 0; s < sub_party_slots; ++s)
                    group.sub_party[s] = sub_parties[party][s];
        }
        unsigned char level = 0;
        framework::rom_read(&level, game.level_offset + g, 1);
        group.level = level;
    }
    return table;
}

encounter_map *read_encounter_map() {
    // The regions lie one after the other, each row by row.
    return framework::read_map<encounter_map>(map_offset, map_bytes, map_regions);
}

}  // namespace game12
