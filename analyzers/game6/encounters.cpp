// Game-6 encounters: 117 encounter groups (a level and ten monster slots)
// and six 16 x 16 maps of the encounter group of each area.
#include "game6.h"

#include "framework/analyzer.h"
#include "framework/bits.h"
#include "framework/encounter_map.h"
#include "framework/sjis.h"

namespace game6 {

namespace {

constexpr int first_slot_bit = 29;
constexpr int slot_bits = 14;

}  // namespace

// Six whole 16 x 16 maps.
const framework::map_region map_regions[region_count] = {
    {u8"上の世界"_sj, map_side, map_side},       {u8"下の世界"_sj, map_side, map_side},
    {u8"下の世界(海底)"_sj, map_side, map_side}, {u8"はざまの世界"_sj, map_side, map_side},
    {u8"上の世界(海上)"_sj, map_side, map_side}, {u8"下の世界(海上)"_sj, map_side, map_side},
};

// The record is a little-endian bit string (bit b is bit b % 8 of byte
// b / 8). Slot k is the 14 bits from bit 29 + 14k; only their low 8 bits,
// the monster number, are used.
void unpack_group(const unsigned char *b, encounter_group *g) {
    g->level = b[0];
    for (int k = 0; k < group_slots; ++k)
        g->monsters[k] = framework::bit_field(b, first_slot_bit + slot_bits * k, 8);
}

encounter_group *read_encounter_groups() {
    return framework::read_records<encounter_group, unpack_group>(group_offset, group_count, group_record_size);
}

encounter_map *read_encounter_map() {
    // Map by map, row by row, one byte per cell.
    return framework::read_map<encounter_map>(map_offset, map_block_size, map_regions);
}

}  // namespace game6
