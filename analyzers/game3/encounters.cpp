// Game-3 encounters: 105 encounter groups (a level and twelve monster slots)
// and six 16 x 16 maps of the encounter group of each area.
#include "game3.h"

#include "framework/analyzer.h"
#include "framework/blocks.h"
#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game3 {

namespace {

// Maps 2 and 3 are unused in the game: their labels call them dummies.
constexpr const char *map_labels[map_count] = {
    u8"フィールド"_sj, u8"ベルタリオ"_sj,       u8"ダミー1"_sj,
    u8"ダミー2"_sj,    u8"フィールド(海上)"_sj, u8"ベルタリオ(海上)"_sj,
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
    framework::read_byte_cells(&map->cells[0][0][0], map_offset, sizeof map->cells / sizeof map->cells[0][0][0]);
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
    framework::report *out = framework::report_create(path);
    if (out == nullptr)
        return 0;
    for (int m = 0; m < map_count; ++m) {
        framework::report_map_heading(out, m, map_labels[m]);
        for (int row = 0; row < map_side; ++row) {
            framework::report_grid_line(out, map->cells[m][row], map_side, 0);
        }
    }
    return framework::report_close(out);
}

}  // namespace game3
