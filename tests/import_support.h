// What the tests of vlimport share: an image's reports as rows with the
// record and slot of each, where a column keeps its value for a row (the
// tests' own reading of the report's meta data), and data files written as
// a spreadsheet would write them.
#pragma once

#include "analyzers/data/rows.h"
#include "framework/game.h"
#include "framework/name_codes.h"
#include "framework/report_meta.h"
#include "support.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace import_support {

using romgen::bytes;

// A run of bits of an image file: from bit `first` (bit n is bit n % 8 of
// byte n / 8), `width` bits.
struct bit_span {
    std::int64_t first;
    int width;
};

std::uint64_t get_span(const bytes &image, bit_span s);
void put_span(bytes &image, bit_span s, std::uint64_t value);

// Where a column keeps its value for record k, slot s (-1: no slot): its
// runs, and the other record it lies in (-1: its own). With rules, not
// stored where the program fixes the value, where its condition does not
// hold, or where the record names no record of the table that holds it.
struct located {
    bool stored = false;
    std::vector<bit_span> runs;
    std::int64_t lies_in = -1;
    std::vector<bit_span> condition;  // the bits the condition reads
    std::vector<bit_span> index;      // the bits that name the other record
};
located locate(const bytes &image, std::int64_t base, const framework::column_meta &c, const framework::report_meta &m,
               int k, int s, bool rules);

// One report of an image: its rows, and of each its record and slot.
struct report_view {
    const framework::game_data *game;
    std::size_t k;
    const framework::report_meta *meta;
    cartridges::report_rows rows;
    std::vector<std::pair<int, int>> places;  // record, slot (-1 for none)
    const char *name() const { return game->reports[k].name; }
    int key(const std::string &key) const;  // its index in rows.keys, -1 for none
};

// Every report of an image (each once), its rom base and the place of
// every record's name that a report shows (by lookup tag and record).
struct image_view {
    std::vector<report_view> reports;
    std::int64_t base = 0;
    std::map<std::tuple<int, const void *, int>, framework::name_place> names;  // game, tag, record
    // Characters that the game of each names tag writes with one code.
    std::map<const void *, std::vector<std::string>> alphabet;
    const report_view *report(const std::string &name) const;
};
image_view view_of(const bytes &image);

// A CSV file as vlexport writes it: UTF-8 with a byte-order mark, CR LF,
// fields quoted where they hold a comma, a quote or a line break.
std::string csv_text(const std::vector<std::string> &keys, const std::vector<cartridges::row_fields> &rows);

// The CSV files of a directory that vlexport wrote, in name order.
std::vector<std::string> csv_files(const std::string &dir);

// The rows of a CSV file (read by the framework's reader).
std::vector<std::vector<std::string>> read_rows(const std::string &path);

}  // namespace import_support
