// Encounter maps: grids of one-byte cells, each the encounter group of one
// area, in regions that lie one after another in the ROM, each row by row;
// and the description of their report (monmap).
#pragma once

#include "cli.h"
#include "description.h"
#include "export.h"
#include "report.h"
#include "sjis.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>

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

// The side of the grids of a game's map record, whose member cells holds a
// square grid per region: std::int32_t cells[regions][side][side].
template <typename Map>
inline constexpr int map_grid_side = static_cast<int>(std::extent_v<decltype(Map::cells), 1>);

// A game's map record, one heap block, filled by read_map_regions.
template <typename Map>
Map *read_map(std::int64_t offset, std::size_t block_size, std::span<const map_region> regions) {
    static_assert(std::extent_v<decltype(Map::cells), 1> == std::extent_v<decltype(Map::cells), 2>,
                  "a map record holds square grids");
    auto *map = static_cast<Map *>(alloc_table(1, sizeof(Map)));
    read_map_regions(&map->cells[0][0][0], map_grid_side<Map>, offset, block_size, regions);
    return map;
}

namespace map_detail {

template <typename Names, typename Grid, const auto &Regions>
const char *label(Names &, const Grid &, int region, int) {
    return Regions[region].label;
}

// Slot s of a region's block is the cell in row s / columns, column
// s % columns.
template <typename Names, typename Grid, const auto &Regions>
std::int64_t row(Names &, const Grid &, int region, int s) {
    return s / Regions[region].columns;
}
template <typename Names, typename Grid, const auto &Regions>
std::int64_t column_of(Names &, const Grid &, int region, int s) {
    return s % Regions[region].columns;
}
template <typename Names, typename Grid, const auto &Regions, std::int32_t Empty>
std::int64_t group(Names &, const Grid &grid, int region, int s) {
    int columns = Regions[region].columns;
    std::int32_t cell = grid[s / columns][s % columns];
    return cell == Empty ? absent : cell;
}
template <typename Names, typename Grid, const auto &Regions>
int cells(Names &, const Grid &, int region) {
    return Regions[region].rows * Regions[region].columns;
}
template <typename Names, typename Grid, const auto &Regions>
int columns(Names &, const Grid &, int region) {
    return Regions[region].columns;
}

}  // namespace map_detail

// Where the regions of a map lie: one after the other from the ROM offset
// Offset, each row by row, a byte per cell.
template <const auto &Regions, std::int64_t Offset>
inline constexpr auto region_starts = [] {
    std::array<std::int64_t, std::size(Regions)> starts{};
    std::int64_t at = Offset;
    for (std::size_t r = 0; r < starts.size(); ++r) {
        starts[r] = at;
        at += std::int64_t{Regions[r].rows} * Regions[r].columns;
    }
    return starts;
}();
template <const auto &Regions, std::int64_t Offset>
inline constexpr table_place map_place{Offset, 0, static_cast<int>(std::size(Regions)),
                                       region_starts<Regions, Offset>.data()};
// A cell: a byte, the next cell's the byte after it.
inline constexpr stored_place map_cell{{0, 0, 8}, {0, 0, 0}, 8};

// The monmap report of a game whose map record holds a Side x Side grid
// per region of Regions, which lie from the ROM offset Offset: a block per
// region, its heading "[No.%1d: label]" and its rows of cells, each the
// encounter group (of the report Groups, where one report holds every
// group the cells name) as "%03d", or "---" where it holds the value Empty;
// in CSV and JSON a row per cell, keyed by its row and column.
template <typename Names, int Side, const auto &Regions, std::int32_t Empty, std::int64_t Offset,
          const char *Groups = nullptr>
struct map_report {
    using grid = std::int32_t[Side][Side];
    using column_type = column<Names, grid>;
    static constexpr column_type fields[] = {
        column_type::value("no", "", "[No.%1d: ", record_number<Names, grid>).headed("No.").keyed(),
        column_type::label("name", "", "%s]\n", map_detail::label<Names, grid, Regions>).headed(u8"名前"_sj),
    };
    static constexpr column_type slots[] = {
        column_type::value("row", "", "", map_detail::row<Names, grid, Regions>).headed(u8"行"_sj).keyed(),
        column_type::value("column", "", "", map_detail::column_of<Names, grid, Regions>).headed(u8"列"_sj).keyed(),
        column_type::value("group", "", "%03d",
                           number_source<Names, grid>{map_detail::group<Names, grid, Regions, Empty>,
                                                      value_origin{nullptr, true, Empty}})
            .headed(u8"グループ"_sj)
            .stored_at(map_cell)
            .refers_to(Groups),
    };
    static constexpr description<Names, grid> value{fields, slots, map_detail::cells<Names, grid, Regions>, true,
                                                    map_detail::columns<Names, grid, Regions>};
    // A report's writer (report_entry) among the views Vs: the map record
    // that the member Map of a run's tables points to.
    template <views Vs, auto Map>
    struct writer {
        template <typename, typename Tables>
        static void write(report *out, view v, Names &names, const Tables &tables) {
            write_views<Vs, value>(out, v, names, (tables.*Map)->cells, static_cast<int>(std::size(Regions)),
                                   &meta());
        }
        static const report_meta &meta() { return meta_of<value, &map_place<Regions, Offset>>(); }
    };
};

}  // namespace framework
