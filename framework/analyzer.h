// The run that every analyser shares: the command line, the image, the
// tables, the reports in their order, the exit status.
#pragma once

#include "cli.h"
#include "report.h"
#include "rom_image.h"
#include "view.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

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

// One report of a game: its name (the file is the name and ".txt", ".csv"
// or, inside a JSON document, a key), and the writer of its contents in
// each view from the names and tables of a run.
template <typename Names, typename Tables>
struct report_entry {
    const char *name;
    void (*write)(report *, view, Names &, const Tables &);
};

// The file of a report: the name and the extension of the view.
void report_file_name(char (&file)[path_size], const char *name, view v);

// Creates dir + file, lets fill(report) write its contents and closes it:
// true when every byte reached the file. Otherwise says "Cannot create file
// - <dir><file>:" with the system's text and returns false.
template <typename Fill>
bool write_report_file(const char *dir, const char *file, Fill fill) {
    char path[path_size];
    report *out = output_path(path, dir, file) ? report_create(path) : nullptr;
    if (out != nullptr) {
        fill(out);
        if (report_close(out))
            return true;
    }
    report_failure(dir, file);
    return false;
}

// Writes every report of the list into dir, in order, in view v; a report
// that cannot be created or written is said and the others are still
// written. Returns true when every report was written.
template <typename Names, typename Tables>
bool write_reports(const char *dir, std::span<const report_entry<Names, Tables>> reports, view v, Names &names,
                   const Tables &tables) {
    bool all_written = true;
    for (const report_entry<Names, Tables> &entry : reports) {
        char file[path_size];
        report_file_name(file, entry.name, v);
        if (!write_report_file(dir, file, [&](report *out) { entry.write(out, v, names, tables); }))
            all_written = false;
    }
    return all_written;
}

// Closes the image, frees the driver's tables and returns the exit status:
// 0 when every report was written, 1 otherwise.
template <typename... Tables>
int finish_analysis(bool all_written, Tables *...tables) {
    rom_close();
    (std::free(tables), ...);
    return all_written ? 0 : 1;
}

}  // namespace framework
