// The frame of a report that has one row or one block per record of a
// table: the file, the text before the first record, every record's lines
// in table order, and the result of writing it all.
#pragma once

#include "report.h"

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

}  // namespace framework
