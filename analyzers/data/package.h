// The reports of a game as tables that other tools load with their types,
// keys and references: each CSV column as a typed field with a title (the
// heading, told apart where two columns of a report share one), the data
// package that describes a game's CSV files (vlN.datapackage.json, a
// Frictionless Data Package with a Table Schema per file), and the same
// tables as SQL (vlN.sql). Also the UTF-8 fields of the programs that
// write rows they read back (vldiff).
#pragma once

#include "cartridges.h"
#include "rows.h"

#include "framework/image_facts.h"
#include "framework/report.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cartridges {

// A field's type: the CSV's numbers are integers, its flags 1 or 0, and
// everything else is text.
enum class field_type { integer, boolean, string };

struct field_info {
    report_key key;
    field_type type;
    std::string title;  // UTF-8
    bool ranged;        // a stored value: minimum and maximum hold its range
    std::int64_t minimum;
    std::int64_t maximum;
};

// The fields of a report (or of the image's facts), in the CSV's order.
// A title is the column's heading; where two columns of the report share
// one, it says which each is: a reference's number "(番号)" (its name keeps
// the heading), a code beside its label "(コード)", a slot's number beside
// its block's "(スロット)".
std::vector<field_info> fields_of(const framework::report_meta &meta);

// The report that a column's values are record numbers of, every one of
// them (no code that is a record's number only in part), where the game
// has that report; null otherwise.
const framework::report_info *foreign_key_of(const framework::column_meta &c, const framework::game_data &game);

// The stem of a cartridge's files: "vl6" of "vl6image.csv", "vl12".
std::string cartridge_stem(const cartridge &c);

// The facts of an image as rows (one), as vlNimage.csv reads back.
report_rows facts_rows(const framework::image_facts &facts);

// The data package of a game's CSV files: the image's facts and every
// report of the game.
void write_data_package(framework::report *out, const cartridge &c, const framework::game_data &game);

// The same tables as SQL: for each a CREATE TABLE, then its rows as
// INSERTs, all in one transaction.
void write_sql(framework::report *out, const cartridge &c, const framework::game_data &game,
               framework::game_run *run, const framework::image_facts &facts);

// A Shift-JIS text (the reports' headings) in UTF-8.
std::string utf8_of_sjis(const char *sjis);

}  // namespace cartridges
