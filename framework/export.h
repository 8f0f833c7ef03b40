// The CSV and JSON views of a report description (description.h).
//
// CSV: UTF-8 with a byte-order mark, CR LF line ends, comma-separated; the
// first line holds the column keys; a field holding a comma, a double
// quote, CR or LF is quoted, its quotes doubled. Numbers are plain
// decimal; an absent value is an empty field.
//
// JSON: one object, {"columns": [...], "rows": [...]}: for every key its
// heading and its type ("number" or "text"), then every row as an object
// of the same keys, an absent value null.
//
// A reference column gives two keys: KEY, its number, and KEY_name, the
// name it refers to.
#pragma once

#include "description.h"
#include "report.h"

#include <cstddef>
#include <cstdint>

namespace framework {

namespace export_detail {

void csv_text(report *out, const char *sjis);
void csv_number(report *out, std::int64_t number);
void json_text(report *out, const char *sjis);
void json_number(report *out, std::int64_t number);
// "key": or "key_name":, with the comma before it when it is not the first.
void json_key(report *out, const char *key, bool name, bool first);
// {"key": ..., "heading": ..., "type": ...}
void json_column(report *out, const char *key, bool name, const char *heading, bool number, bool first);
// The heading of a column: its title, or its header without blanks.
const char *heading_of(const char *header, const char *title, char (&space)[256]);

template <typename Column>
constexpr bool is_text(const Column &c) {
    return c.text != nullptr;
}

template <typename Names, typename Record>
struct cell {
    std::int64_t number;
    const char *text;  // the text, or a reference's name; null when absent
};

template <typename Names, typename Record>
cell<Names, Record> evaluate(const column<Names, Record> &c, Names &names, const Record &r, int k, int s) {
    if (c.text != nullptr)
        return {absent, c.text(names, r, k, s)};
    std::int64_t number = c.number(names, r, k, s);
    if (c.name != nullptr && number != absent)
        return {number, c.name(names, number)};
    return {number, nullptr};
}

template <typename Names, typename Record>
void csv_keys(report *out, std::span<const column<Names, Record>> columns, bool &first) {
    for (const column<Names, Record> &c : columns) {
        for (int name = 0; name < (c.name != nullptr ? 2 : 1); ++name) {
            if (!first)
                report_write(out, ",", 1);
            first = false;
            report_text(out, c.key);
            if (name == 1)
                report_write(out, "_name", 5);
        }
    }
}

template <typename Names, typename Record>
void csv_cells(report *out, std::span<const column<Names, Record>> columns, Names &names, const Record *r, int k,
               int s, bool &first) {
    for (const column<Names, Record> &c : columns) {
        if (!first)
            report_write(out, ",", 1);
        first = false;
        cell<Names, Record> v = r != nullptr ? evaluate(c, names, *r, k, s) : cell<Names, Record>{absent, nullptr};
        if (is_text(c)) {
            csv_text(out, v.text);
            continue;
        }
        csv_number(out, v.number);
        if (c.name != nullptr) {
            report_write(out, ",", 1);
            csv_text(out, v.text);
        }
    }
}

template <typename Names, typename Record>
void json_columns(report *out, std::span<const column<Names, Record>> columns, bool &first) {
    for (const column<Names, Record> &c : columns) {
        char space[256];
        const char *heading = heading_of(c.header, c.title, space);
        json_column(out, c.key, false, heading, !is_text(c), first);
        first = false;
        if (c.name != nullptr)
            json_column(out, c.key, true, heading, false, false);
    }
}

template <typename Names, typename Record>
void json_cells(report *out, std::span<const column<Names, Record>> columns, Names &names, const Record *r, int k,
                int s, bool &first) {
    for (const column<Names, Record> &c : columns) {
        cell<Names, Record> v = r != nullptr ? evaluate(c, names, *r, k, s) : cell<Names, Record>{absent, nullptr};
        json_key(out, c.key, false, first);
        first = false;
        if (is_text(c)) {
            json_text(out, v.text);
            continue;
        }
        json_number(out, v.number);
        if (c.name != nullptr) {
            json_key(out, c.key, true, false);
            json_text(out, v.text);
        }
    }
}

// Calls row(record, slot) for every row of the CSV and JSON views: a row
// per record of a table; a row per slot of a block, or (-1) one for a
// block without slots.
template <typename Names, typename Record, typename Row>
void for_each_row(const description<Names, Record> &d, Names &names, const Record *records, int count, Row row) {
    for (int k = 0; k < count; ++k) {
        if (d.slots.empty()) {
            row(k, 0);
            continue;
        }
        int slots = d.slot_count(names, records[k], k);
        if (slots <= 0)
            row(k, -1);
        for (int s = 0; s < slots; ++s)
            row(k, s);
    }
}

}  // namespace export_detail

// The CSV of a description over count records.
template <typename Names, typename Record>
void write_csv(report *out, const description<Names, Record> &d, Names &names, const Record *records, int count) {
    using namespace export_detail;
    report_write(out, "\xEF\xBB\xBF", 3);
    bool first = true;
    csv_keys(out, d.fields, first);
    csv_keys(out, d.slots, first);
    report_write(out, "\r\n", 2);
    for_each_row(d, names, records, count, [&](int k, int s) {
        bool first_cell = true;
        csv_cells(out, d.fields, names, &records[k], k, 0, first_cell);
        csv_cells(out, d.slots, names, s < 0 ? nullptr : &records[k], k, s, first_cell);
        report_write(out, "\r\n", 2);
    });
}

// The JSON object of a description over count records.
template <typename Names, typename Record>
void write_json(report *out, const description<Names, Record> &d, Names &names, const Record *records, int count) {
    using namespace export_detail;
    report_text(out, "{\"columns\": [");
    bool first = true;
    json_columns(out, d.fields, first);
    json_columns(out, d.slots, first);
    report_text(out, "],\n\"rows\": [");
    bool first_row = true;
    for_each_row(d, names, records, count, [&](int k, int s) {
        report_text(out, first_row ? "\n{" : ",\n{");
        first_row = false;
        bool first_cell = true;
        json_cells(out, d.fields, names, &records[k], k, 0, first_cell);
        json_cells(out, d.slots, names, s < 0 ? nullptr : &records[k], k, s, first_cell);
        report_write(out, "}", 1);
    });
    report_text(out, "]}");
}

// One record of a table description as one JSON object of its keys.
template <typename Names, typename Record>
void write_json_object(report *out, const description<Names, Record> &d, Names &names, const Record &record) {
    using namespace export_detail;
    report_write(out, "{", 1);
    bool first = true;
    json_cells(out, d.fields, names, &record, 0, 0, first);
    report_write(out, "}", 1);
}

// The view v of description D over count records.
template <const auto &D, typename Names, typename Record>
void write_view(report *out, view v, Names &names, const Record *records, int count) {
    static_assert(well_formed(D), "a report's keys are lower-case ASCII, each once, and every column has a heading");
    switch (v) {
    case view::text:
        write_text<D>(out, names, records, count);
        break;
    case view::csv:
        write_csv(out, D, names, records, count);
        break;
    case view::json:
        write_json(out, D, names, records, count);
        break;
    }
}

// A report's writer (report_entry): description D over the Count records
// of the member Table of a run's tables.
template <const auto &D, auto Table, int Count, typename Names, typename Tables>
void records_writer(report *out, view v, Names &names, const Tables &tables) {
    write_view<D>(out, v, names, tables.*Table, Count);
}

}  // namespace framework
