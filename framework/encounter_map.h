// Encounter maps: grids of one-byte cells, each the encounter group of one
// area, in regions that lie one after another in the ROM, each row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace framework {

// One region (a map of its own in some games): the label of its block in
// the monmap report and its shape.
struct map_region {
    const char *label;
    int columns;
    int rows;
};

// Reads block_size bytes at a ROM offset (the regions may take fewer) and
// puts region r's cells into grid r of cells, a grid being side x side
// cells back to back; the cells a region does not have are left as they
// are.
void read_map_regions(std::int32_t *cells, int side, std::int64_t offset, std::size_t block_size,
                      std::span<const map_region> regions);

// Writes a monmap report: for every region the heading of its block and its
// rows as grid lines, `empty` shown as "---". Returns 0 when the file
// cannot be created, else as report_close.
int write_map_regions(const char *path, const std::int32_t *cells, int side, std::span<const map_region> regions,
                      std::int32_t empty);

}  // namespace framework
