// Game-3 encounters: 105 encounter groups (a level and twelve monster slots)
// and six 16 x 16 maps of the encounter group of each area.
#include "game3.h"
#include "layouts.h"

#include "framework/analyzer.h"
#include "framework/encounter_map.h"
#include "framework/sjis.h"

namespace game3 {

void unpack_group(const unsigned char *b, encounter_group *g) { framework::unpack(b, g); }

encounter_group *read_encounter_groups() { return framework::read_table<encounter_group>(group_place); }

encounter_map *read_encounter_map() {
    // Map by map, row by row, one byte per cell.
    return framework::read_map<encounter_map>(map_offset, map_bytes, map_regions);
}

}  // namespace game3
