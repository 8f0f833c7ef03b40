// The frame of a report that has one row or one block per record of a
// table: the file, the text before the first record, every record's lines
// in table order, and the result of writing it all; and the rows that
// several games' reports print alike, each game in its own format.
#pragma once

#include "literal.h"
#include "report.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace framework {

// Writes the report at path: the heading (column headings, or "" for a
// report of blocks), then each(out, k, table[k]) for every record k from 0
// up to count, which prints that record's lines in the game's own formats.
// Returns 0 when the file cannot be created, else as report_close.
template <typename Record, typename Each>
int write_records(const char *path, const char *heading, const Record *table, int count, Each each) {
    report *out = report_create(path);
    if (out == nullptr)
        return 0;
    report_text(out, heading);
    for (int k = 0; k < count; ++k)
        each(out, k, table[k]);
    return report_close(out);
}

// A row of numbered values (resistances, for one): Row takes the record's
// number twice (as decimal and as hex), its name, then every one of values
// in order.
template <literal Row, std::size_t N>
void report_values_row(report *r, int number, const char *name, const std::int32_t (&values)[N]) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        report_print<Row>(r, number, number, name, values[I]...);
    }(std::make_index_sequence<N>{});
}

// Writes a report of resistances (monregist, chrregist) of count records,
// each with an array resist: the heading, then a report_values_row of
// every record's resistances, with the name that name_of gives it.
template <literal Row, const char *(*name_of)(int), typename Record>
int write_resistances(const char *path, const char *heading, const Record *table, int count) {
    return write_records(path, heading, table, count, [](report *out, int k, const Record &record) {
        report_values_row<Row>(out, k, name_of(k), record.resist);
    });
}

// Writes a monitem report of count monsters, records with a drop_difficulty
// and a drop_item: the heading, then a row per monster that Row prints from
// its number (twice), the name monster_name gives it, its drop difficulty
// and the name item_name gives its drop item, or the absent mark of
// item_width where the drop item is no_drop.
template <literal Row, std::size_t item_width, const char *(*monster_name)(int), const char *(*item_name)(int),
          typename Monster>
int write_item_drops(const char *path, const char *heading, const Monster *table, int count, int no_drop) {
    return write_records(path, heading, table, count, [no_drop](report *out, int k, const Monster &m) {
        const char *drop = m.drop_item == no_drop ? absent_name(item_width) : item_name(m.drop_item);
        report_print<Row>(out, k, k, monster_name(k), m.drop_difficulty, drop);
    });
}

}  // namespace framework
