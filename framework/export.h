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
#include "report_meta.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace framework {

// UTF-8 text as one CSV field: as it is, or quoted where it holds a comma,
// a quote, a CR or an LF (a quote within doubled); and as a JSON string (a
// quote and a backslash escaped, a control character as \u00XX). The
// cells of the reports are Shift-JIS and written by the same rules
// (text_cell).
void csv_field(report *out, std::string_view utf8);
void json_string(report *out, std::string_view utf8);

namespace export_detail {

void csv_text(report *out, const char *sjis);
void csv_number(report *out, std::int64_t number);
void json_text(report *out, const char *sjis);
void json_number(report *out, std::int64_t number);
// "key": or "key_name":, with the comma before it when it is not the first.
void json_key(report *out, const char *key, bool name, bool first);

// A report in memory only, for the part of a row that the rows of a block
// share: it holds far more than a row and is never sent to a file.
report *scratch_report();

template <view V>
inline void text_cell(report *out, const char *sjis) {
    if constexpr (V == view::csv)
        csv_text(out, sjis);
    else
        json_text(out, sjis);
}

template <view V>
inline void number_cell(report *out, std::int64_t number) {
    if constexpr (V == view::csv)
        csv_number(out, number);
    else
        json_number(out, number);
}

// What comes before a value: a comma in CSV (none before a row's first),
// the key in JSON.
template <view V>
inline void before_cell(report *out, const char *key, bool name, bool first) {
    if constexpr (V == view::csv) {
        if (!first)
            report_byte(out, ',');
    } else {
        json_key(out, key, name, first);
    }
}

// The value of column I of the fields (Slot false) or slots of description
// D for the record (and slot) given, or an empty one without a record; a
// reference is its number and its name.
template <view V, const auto &D, bool Slot, std::size_t I, typename Names, typename Record>
inline void write_cell(report *out, Names &names, const Record *r, int k, int s) {
    constexpr auto c = text_detail::column_at<D, Slot, I>;
    before_cell<V>(out, c.key, false, !Slot && I == 0);
    if constexpr (c.kind == column_kind::label) {
        text_cell<V>(out, r != nullptr ? c.text(names, *r, k, s) : nullptr);
    } else {
        std::int64_t number = r != nullptr ? c.number(names, *r, k, s) : absent;
        number_cell<V>(out, number);
        if constexpr (c.kind == column_kind::reference) {
            before_cell<V>(out, c.key, true, false);
            text_cell<V>(out, number != absent ? c.name(names, number) : nullptr);
        }
    }
}

template <view V, const auto &D, bool Slot, typename Names, typename Record>
inline void write_cells(report *out, Names &names, const Record *r, int k, int s) {
    constexpr std::size_t n = text_detail::columns_of<D, Slot>().size();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (write_cell<V, D, Slot, I>(out, names, r, k, s), ...);
    }(std::make_index_sequence<n>{});
}

// Writes every row of the CSV or JSON view: a row per record of a table;
// a row per slot of a block, the block's own values written once and
// copied to each of its rows; and one row with empty slot values for a
// block without slots. Each row starts with begin (the first with
// first_begin) and ends with end, bytes as they are (line ends CR LF).
template <view V, const auto &D, typename Names, typename Record>
void write_rows(report *out, Names &names, const Record *records, int count, const char *first_begin,
                const char *begin, const char *end) {
    bool first_row = true;
    auto start_row = [&] {
        const char *start = first_row ? first_begin : begin;
        report_write(out, start, std::strlen(start));
        first_row = false;
    };
    if constexpr (D.slots.empty()) {
        for (int k = 0; k < count; ++k) {
            start_row();
            write_cells<V, D, false>(out, names, &records[k], k, 0);
            report_write(out, end, std::strlen(end));
        }
    } else {
        report *shared = scratch_report();
        for (int k = 0; k < count; ++k) {
            shared->used = 0;
            write_cells<V, D, false>(shared, names, &records[k], k, 0);
            int slots = D.slot_count(names, records[k], k);
            for (int s = 0; s < slots || (s == 0 && slots <= 0); ++s) {
                start_row();
                report_write(out, shared->data, shared->used);
                write_cells<V, D, true>(out, names, s < slots ? &records[k] : nullptr, k, s);
                report_write(out, end, std::strlen(end));
            }
        }
        std::free(shared);
    }
}

template <typename Names, typename Record>
void csv_keys(report *out, std::span<const column<Names, Record>> columns, bool &first) {
    for (const column<Names, Record> &c : columns) {
        for (int name = 0; name < (has_name(c) ? 2 : 1); ++name) {
            if (!first)
                report_byte(out, ',');
            first = false;
            report_text(out, c.key);
            if (name == 1)
                report_write(out, "_name", 5);
        }
    }
}

// The values that a stored value can take (c.stored not null), its absent
// value left out.
void value_range(const column_meta &c, std::int64_t &least, std::int64_t &most);

// Every column of a report as data: its key, heading and type, the report
// it refers to, where it is stored; then the key of a row and where the
// records lie (where the report has a place).
void json_columns(report *out, const report_meta &meta);

}  // namespace export_detail

// The CSV of description D over count records.
template <const auto &D, typename Names, typename Record>
void write_csv(report *out, Names &names, const Record *records, int count) {
    using namespace export_detail;
    report_write(out, "\xEF\xBB\xBF", 3);
    bool first = true;
    csv_keys(out, D.fields, first);
    csv_keys(out, D.slots, first);
    report_write(out, "\r\n", 2);
    write_rows<view::csv, D>(out, names, records, count, "", "", "\r\n");
}

// The JSON object of description D over count records; meta tells where
// they lie in the image (without it, nowhere).
template <const auto &D, typename Names, typename Record>
void write_json(report *out, Names &names, const Record *records, int count, const report_meta *meta = nullptr) {
    using namespace export_detail;
    json_columns(out, meta != nullptr ? *meta : meta_of<D, nullptr>());
    report_text(out, "\n\"rows\": [");
    write_rows<view::json, D>(out, names, records, count, "\r\n{", ",\r\n{", "}");
    report_text(out, "]}");
}

// One record of table description D as one JSON object of its keys.
template <const auto &D, typename Names, typename Record>
void write_json_object(report *out, Names &names, const Record &record) {
    report_write(out, "{", 1);
    export_detail::write_cells<view::json, D, false>(out, names, &record, 0, 0);
    report_write(out, "}", 1);
}

// The view v of description D over count records (meta: where they lie
// in the image), among the views Vs.
template <views Vs, const auto &D, typename Names, typename Record>
void write_views(report *out, view v, Names &names, const Record *records, int count,
                 const report_meta *meta = nullptr) {
    // A description whose columns could not be made has been refused where
    // they are, and one that breaks a rule of its own is refused here; no
    // writer is made of either, so the build says only that.
    if constexpr (!constant_description<D>) {
        return;
    } else if constexpr (!description_rules::keeps_the_rules(D)) {
        description_rules::refuse<D>();
    } else if constexpr (Vs == views::text) {
        write_text<D>(out, names, records, count);
    } else {
        if (v == view::json)
            write_json<D>(out, names, records, count, meta);
        else
            write_csv<D>(out, names, records, count);
    }
}

// A report's writer (report_entry) among the views Vs: description D over
// the records of the member Table of a run's tables, which lie at Place
// in the image (and are as many as the table there has).
template <views Vs, const auto &D, auto Table, const table_place &Where>
struct records_writer {
    static constexpr const table_place *Place = &Where;
    template <typename Names, typename Tables>
    static void write(report *out, view v, Names &names, const Tables &tables) {
        write_views<Vs, D>(out, v, names, tables.*Table, Place->count, &meta());
    }
    static const report_meta &meta() { return meta_of<D, Place>(); }
};

}  // namespace framework
