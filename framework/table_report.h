// The frame of a report that has one row or one block per record of a
// table: the file, the text before the first record, every record's lines
// in table order, and the result of writing it all.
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

}  // namespace framework
