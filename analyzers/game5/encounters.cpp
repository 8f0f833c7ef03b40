// Game-5 encounters: 85 encounter groups (a level and ten monster slots)
// and the maps of the encounter group of each area, one per part of the
// game world.
#include "game5.h"
#include "layouts.h"

#include "framework/analyzer.h"
#include "framework/encounter_map.h"
#include "framework/report.h"
#include "framework/sjis.h"

namespace game5 {

namespace {

constexpr int map_cells() {
    int n = 0;
    for (int rows : region_rows)
        n += rows * map_side;
    return n;
}
static_assert(map_cells() <= static_cast<int>(map_bytes), "the regions fit in the map block");

}  // namespace

void unpack_group(const unsigned char *b, encounter_group *g) { framework::unpack(b, g); }

encounter_group *read_encounter_groups() { return framework::read_table<encounter_group>(group_place); }

// The regions lie one after another, row after row, one byte per cell; the
// game reads them as one block of 1024 bytes.
encounter_map *read_encounter_map() {
    return framework::read_map<encounter_map>(map_offset, map_bytes, map_regions);
}

}  // namespace game5
