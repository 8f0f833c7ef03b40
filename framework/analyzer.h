// The run that every analyser shares: the command line, the image, the
// tables, the reports in their order, the exit status.
#pragma once

#include "cli.h"
#include "report.h"
#include "rom_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace framework {

// Reads the analyser command line into dst (path_size bytes) and opens the
// image named on it, looking for the game's title. Ends the process on a
// bad command line, after the help text, or with "Invalid ROM-Image file -
// %s" when the image cannot be opened. The image stays open until
// finish_analysis, so that name tables can be read from it while the
// reports are written.
void start_analysis(int argc, char **argv, const char *banner, const char *title, char *dst);

// A table of count records that lie back to back at a ROM offset, each of
// record_size bytes unpacked into one entry: one heap block, filled by one
// read of the image.
template <typename Entry, void (*unpack)(const unsigned char *, Entry *)>
Entry *read_records(std::int64_t offset, int count, int record_size) {
    auto *table = static_cast<Entry *>(alloc_table(static_cast<std::size_t>(count), sizeof(Entry)));
    rom_read_records(offset, static_cast<std::size_t>(count), static_cast<std::size_t>(record_size),
                     [table](const unsigned char *record, std::size_t k) { unpack(record, &table[k]); });
    return table;
}

// Closes the image, frees the driver's tables and returns the exit status
// collected from write_report.
template <typename... Tables>
int finish_analysis(int status, Tables *...tables) {
    rom_close();
    (std::free(tables), ...);
    return status;
}

}  // namespace framework
