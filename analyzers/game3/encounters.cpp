// Game-3 encounters: 105 encounter groups (a level and twelve monster slots)
// and six 16 x 16 maps of the encounter group of each area.
#include "game3.h"

#include "framework/analyzer.h"
#include "framework/blocks.h"
#include "framework/cli.h"
#include "framework/encounter_map.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game3 {

namespace {

// Six whole 16 x 16 maps. Maps 2 and 3 are unused in the game: their
// labels call them dummies.
constexpr framework::map_region maps[map_count] = {
    {u8"フィールド"_sj, map_side, map_side},       {u8"ベルタリオ"_sj, map_side, map_side},
    {u8"ダミー1"_sj, map_side, map_side},          {u8"ダミー2"_sj, map_side, map_side},
    {u8"フィールド(海上)"_sj, map_side, map_side}, {u8"ベルタリオ(海上)"_sj, map_side, map_side},
};

}  // namespace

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
    auto *map = static_cast<encounter_map *>(framework::alloc_table(1, sizeof(encounter_map)));
    // Map by map, row by row, one byte per cell.
    framework::read_map_regions(&map->cells[0][0][0], map_side, map_offset, map_count * map_side * map_side, maps);
    return map;
}

int write_monenc(const char *path, const encounter_group *table) {
    framework::report *out = framework::report_create(path);
    if (out == nullptr)
        return 0;
    for (int g = 0; g < group_count; ++g) {
        framework::report_group_heading(out, g, table[g].level);
        for (int k = 0; k < group_slots; ++k) {
            int number = table[g].monsters[k];
            const char *name = number == 0 ? framework::absent_name(16) : monster_name(number);
            framework::report_print<"%02d: %-16s\n">(out, k, name);
        }
    }
    return framework::report_close(out);
}

int write_monmap(const char *path, const encounter_map *map) {
    return framework::write_map_regions(path, map != nullptr ? &map->cells[0][0][0] : nullptr, map_side, maps, 0);
}

}  // namespace game3
