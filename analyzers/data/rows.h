// A report's rows as data, for the programs that compare them (vlimport
// with the files it is given, vldiff between two images): the report's CSV
// view of a run, read back, with each of its keys (the CSV's columns) tied
// to its column's meta data and each row known by its key (the values of
// its key columns, report_meta.h).
#pragma once

#include "framework/game.h"
#include "framework/report_meta.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace cartridges {

// A key of a report's CSV: the column it is a value of, and whether it is
// the name that a reference's number names (KEY_name).
struct report_key {
    std::string key;
    const framework::column_meta *column;
    bool name;
};

// A row's values, a field per key, as the CSV holds them (UTF-8; an absent
// value is empty).
using row_fields = std::vector<std::string>;

struct report_rows {
    std::vector<report_key> keys;
    std::vector<row_fields> rows;
    // Each row by its key (row_key_of), in the order of the rows.
    std::map<std::string, std::size_t> by_key;
};

// The keys of report k of a game, in the CSV's order.
std::vector<report_key> keys_of(const framework::report_meta &meta);

// The key of a row whose fields belong to keys: its key columns' values,
// each "key=value", joined by ", " in the order of the keys ("no=5,
// slot=2"), so that it also reads as a place in a message.
std::string row_key_of(const std::vector<report_key> &keys, const row_fields &fields);

// Report k of a run, as its CSV view reads back.
report_rows rows_of(const framework::game_data &game, framework::game_run *run, std::size_t k);

// The CSV view of report k of a run, for a program that compares the text
// before it reads any of it as rows.
std::string report_csv(const framework::game_data &game, framework::game_run *run, std::size_t k);

// The rows of a CSV view that a program wrote (csv) under the keys given;
// name names the report in the message of the fault that it cannot read.
report_rows rows_from_csv(std::vector<report_key> keys, const std::string &csv, const char *name);

}  // namespace cartridges
