/*
 * Unpacks one-byte map cells from the ROM into 32-bit grids, through a temporary block freed
 * before returning.
 */
#include "encounter_map.h"

#include "cli.h"
#include "rom_image.h"

#include <cstdlib>

namespace framework {

void read_map_regions(std::int32_t *cells, int side, std::int64_t offset, std::size_t block_size,
                      std::span<const map_region> regions) {
    auto *block = static_cast<unsigned char *>(alloc_table(block_size, 1));
    rom_read(block, offset, block_size);
    const unsigned char *cell = block;
    // The pointer cell runs on from region to region, so their rows * columns must total at most
    // block_size, and neither dimension may exceed side.
    for (std::size_t r = 0; r < regions.size(); ++r) {
        std::int32_t *grid = cells + r * static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
        for (int row = 0; row < regions[r].rows; ++row)
            for (int column = 0; column < regions[r].columns; ++column)
                grid[row * side + column] = *cell++;
    }
    std::free(block);
}

}  // namespace framework
