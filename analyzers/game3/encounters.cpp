// Game-3 encounters: 105 encounter groups (a level and twelve monster slots)
// and six 16 x 16 maps of the encounter group of each area.
#include "game3.h"

#include "framework/analyzer.h"
#include "framework/encounter_map.h"
#include "framework/sjis.h"

namespace game3 {

// Six whole 16 x 16 maps. Maps 2 and 3 are unused in the game: their
// labels call them dummies.
const framework::map_region map_regions[region_count] = {
    {u8"フィールド"_sj, map_side, map_side},       {u8"ベルタリオ"_sj, map_side, map_side},
    {u8"ダミー1"_sj, map_side, map_side},          {u8"ダミー2"_sj, map_side, map_side},
    {u8"フィールド(海上)"_sj, map_side, map_side}, {u8"ベルタリオ(海上)"_sj, map_side, map_side},
};

// Bytes 4-15 are the twelve slots, a monster number each; byte 18 is the
// level. The other bytes are not reported.
void unpack_group(const unsigned char *b, encounter_group *g) {
    g->level = b[18];
    for (int k = 0; k < group_slots; ++k)
        g->monsters[k] = b[4 + k];
}

encounter_group *read_encounter_groups() {
    return framework::read_records<encounter_group, unpack_group>(group_offset, group_count, group_record_size);
}

encounter_map *read_encounter_map() {
    // Map by map, row by row, one byte per cell.
    return framework::read_map<encounter_map>(map_offset, map_block_size, map_regions);
}

}  // namespace game3
