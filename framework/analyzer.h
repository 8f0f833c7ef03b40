// The run that every analyser shares: the command line, the image, the
// tables, the reports in their order, the exit status.
#pragma once

#include "cli.h"
#include "layout.h"
#include "report.h"
#include "rom_image.h"
#include "view.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <type_traits>

namespace framework {

// Reads the analyser command line into dst (path_size bytes) and opens the
// image named on it, looking for the game's title. Ends the process on a
// bad command line, after the help text, or with "Invalid ROM-Image file -
// %s" when the image cannot be opened. The image stays open until
// finish_analysis, so that name tables can be read from it while the
// reports are written.
void start_analysis(int argc, char **argv, const char *banner, const char *title, char *dst);

struct report_meta;

// The table of records at a place of the image, each unpacked by its
// record type's layout (layout.h).
template <typename Entry>
Entry *read_table(const table_place &place) {
    auto *table = static_cast<Entry *>(alloc_table(static_cast<std::size_t>(place.count), sizeof(Entry)));
    rom_read_records(place.offset, static_cast<std::size_t>(place.count), static_cast<std::size_t>(place.record_size),
                     [table](const unsigned char *record, std::size_t k) { unpack(record, &table[k]); });
    for (const fixed_value &f : place.fixed)
        for (const stored<Entry> &s : layout_of<Entry>)
            if (s.member == f.member && f.record >= 0 && f.record < place.count)
                *s.into(table[f.record], 0) = f.value;
    return table;
}

// A table of count records whose values lie in tables of their own, an
// entry per record each (layout.h: runs `in` a table): each such table is
// read whole, and each record's values from its entries.
template <typename Entry>
Entry *read_entries(int count) {
    auto *table = static_cast<Entry *>(alloc_table(static_cast<std::size_t>(count), sizeof(Entry)));
    auto read_whole = [count](const table_place &t) {
        auto size = static_cast<std::size_t>(count) * static_cast<std::size_t>(t.record_size);
        auto *bytes = static_cast<unsigned char *>(alloc_table(size, 1));
        rom_read(bytes, t.offset, size);
        return bytes;
    };
    for (const stored<Entry> &s : layout_of<Entry>) {
        if (s.place.low.in == nullptr)
            continue;
        unsigned char *low = read_whole(*s.place.low.in);
        unsigned char *high = s.place.high.width > 0 ? read_whole(*s.place.high.in) : nullptr;
        for (int k = 0; k < count; ++k) {
            std::uint32_t l = get_bits(low + k * s.place.low.in->record_size, s.place.low);
            std::uint32_t h = high != nullptr ? get_bits(high + k * s.place.high.in->record_size, s.place.high) : 0;
            *s.into(table[k], 0) = static_cast<std::int32_t>(
                decoded(s.place, join_runs(l, h, s.place.low.width), other_value(s, table[k], 0)));
        }
        std::free(low);
        std::free(high);
    }
    return table;
}

// One report of a game: its name (the file is the name and ".txt", ".csv"
// or, inside a JSON document, a key), the writer of its contents in each
// view from the names and tables of a run, and what it is as data
// (report_meta.h). Made of the name and a writer type (export.h) that has
// both.
template <typename Names, typename Tables>
struct report_entry {
    const char *name;
    void (*write)(report *, view, Names &, const Tables &);
    const report_meta &(*meta)();

    template <typename Writer>
    constexpr report_entry(const char *report, Writer)
        : name(report), write(&Writer::template write<Names, Tables>), meta(&Writer::meta) {}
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

// A table of a run: the member of the run's tables that holds it, and the
// function that reads it (taking the arguments of read_all, or none).
template <auto Member, auto Read>
struct table_reader {
    template <typename Tables, typename... Args>
    static void read(Tables &t, const Args &...args) {
        if constexpr (std::is_invocable_v<decltype(Read), const Args &...>)
            t.*Member = Read(args...);
        else
            t.*Member = Read();
    }
    template <typename Tables>
    static void free(Tables &t) {
        std::free(t.*Member);
        t.*Member = nullptr;
    }
};

// Every table of a run, in the order a game's driver reads them: read_all
// reads them (a read that fails ends the program), free_all frees them.
template <typename Tables, typename... Readers>
struct table_list {
    template <typename... Args>
    static Tables read_all(const Args &...args) {
        Tables t{};
        (Readers::read(t, args...), ...);
        return t;
    }
    static void free_all(Tables &t) { (Readers::free(t), ...); }
};

// Closes the image, frees the driver's tables and returns the exit status:
// 0 when every report was written, 1 otherwise.
template <typename... Tables>
int finish_analysis(bool all_written, Tables *...tables) {
    rom_close();
    (std::free(tables), ...);
    return all_written ? 0 : 1;
}

// The run of an analyser: its command line and the image; every table
// read before the first report is made, so that a read that fails leaves
// no report of this run behind; the names, which are read from the image
// (open until the end) on their first lookup; the reports in their order,
// as text. Returns the exit status.
template <typename Names, typename Tables>
int analyze(int argc, char **argv, const char *banner, const char *title,
            std::span<const report_entry<Names, Tables>> reports, Tables (*read_tables)(), Names *(*new_names)(),
            void (*free_tables)(Tables &)) {
    char dst[path_size];
    start_analysis(argc, argv, banner, title, dst);
    Tables t = read_tables();
    Names *n = new_names();
    bool all_written = write_reports<Names, Tables>(dst, reports, view::text, *n, t);
    free_tables(t);
    return finish_analysis(all_written, n);
}

}  // namespace framework
