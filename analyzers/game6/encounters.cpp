// Game-6 encounters: 117 encounter groups (a level and ten monster slots)
// and six 16 x 16 maps of the encounter group of each area.
#include "game6.h"

#include "framework/analyzer.h"
#include "framework/blocks.h"
#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game6 {

namespace {

constexpr int first_slot_bit = 29;
constexpr int slot_bits = 14;

constexpr const char *map_labels[map_count] = {
    u8"上の世界"_sj,       u8"下の世界"_sj,       u8"下の世界(海底)"_sj,
    u8"はざまの世界"_sj,   u8"上の世界(海上)"_sj, u8"下の世界(海上)"_sj,
};

}  // namespace

// The record is a little-endian bit string (bit b is bit b % 8 of byte
// b / 8). Slot k is the 14 bits from bit 29 + 14k; only their low 8 bits,
// the monster number, are used.
void unpack_group(const unsigned char *b, encounter_group *g) {
    g->level = b[0];
    for (int k = 0; k < group_slots; ++k) {
        int first = first_slot_bit + slot_bits * k;
        // The 8 bits from `first` span at most two bytes; the second one
        // exists for every slot, since slot 9 ends in the record's last byte.
        int byte = first / 8;
        int shift = first % 8;
        unsigned pair = b[byte] | (byte + 1 < group_record_size ? b[byte + 1] << 8 : 0);
        g->monsters[k] = static_cast<std::int32_t>((pair >> shift) & 0xFF);
    }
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
            const char *name = number == 0 ? framework::absent_name(18) : monster_name(number);
            framework::report_print<"%02d: %-18s\n">(out, k, name);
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
        for (int line = 0; line < map_side; ++line) {
            framework::report_grid_line(out, map->cells[m][line], map_side, 0);
        }
    }
    return framework::report_close(out);
}

}  // namespace game6
