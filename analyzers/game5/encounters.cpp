// Game-5 encounters: 85 encounter groups (a level and ten monster slots)
// and the maps of the encounter group of each area, one per part of the
// game world.
#include "game5.h"

#include "framework/analyzer.h"
#include "framework/encounter_map.h"
#include "framework/report.h"
#include "framework/sjis.h"

namespace game5 {

// Every region is 17 columns wide; its rows are region_rows'.
const framework::map_region map_regions[region_count] = {
    {u8"幼年時代"_sj, map_side, region_rows[0]},     {u8"青年時代前半"_sj, map_side, region_rows[1]},
    {u8"青年時代後半"_sj, map_side, region_rows[2]}, {u8"妖精の村"_sj, map_side, region_rows[3]},
    {u8"魔界"_sj, map_side, region_rows[4]},
};

namespace {

constexpr int map_cells() {
    int n = 0;
    for (int rows : region_rows)
        n += rows * map_side;
    return n;
}
static_assert(map_cells() <= static_cast<int>(map_block_size), "the regions fit in the map block");

}  // namespace

// Byte 0 is the level; slot s has its slot code in bits 2-0 of byte 1 + s
// (0: empty) and its monster number in byte 12 + s.
void unpack_group(const unsigned char *b, encounter_group *g) {
    g->level = b[0];
    for (int s = 0; s < group_slots; ++s) {
        g->slots[s].monster = b[12 + s];
        g->slots[s].slot_code = b[1 + s] & 0x07;
    }
}

encounter_group *read_encounter_groups() {
    return framework::read_records<encounter_group, unpack_group>(group_offset, group_count, group_record_size);
}

// The regions lie one after another, row after row, one byte per cell; the
// game reads them as one block of 1024 bytes.
encounter_map *read_encounter_map() {
    return framework::read_map<encounter_map>(map_offset, map_block_size, map_regions);
}

}  // namespace game5
