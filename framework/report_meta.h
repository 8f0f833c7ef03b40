// A report as data about itself, for the programs that read and change
// values through the reports (vlexport's JSON and data package, vlimport,
// vldiff): each column's key, heading and kind, whether it keys a row, the
// report whose records it names, and where its value is stored in the
// image; and where the report's records lie. Made from the report's
// description (description.h) and its record's layout (layout.h), so
// nothing of it is written twice; made on its first use, where the
// compilers can fold it or not (the columns are matched with the layout by
// the addresses of their members' tags, which some builds, the
// sanitizers', do not compare while compiling).
#pragma once

#include "description.h"
#include "layout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace framework {

struct column_meta {
    const char *key;
    const char *heading;  // Shift-JIS; the header without its blanks, or the title
    column_kind kind;
    bool slot;            // a column of a block's slots
    bool row_key;         // part of the key of a row
    const char *refers;   // the report whose records a reference names, or null
    bool refers_in_part;  // only where a value is below that report's count of records
    const void *names;    // a record's name: the tag of its lookup, or null
    // Where the value is stored; null for a value that is not (a label, a
    // count, a number the text derives).
    const stored_place *stored;
    bool has_none;        // the stored value `none` shows as absent
    std::int64_t none;
    // Stored only where the value at `condition` is `wanted` (an item's
    // bonus to the statistic its kind names), or with wanted_not is not.
    const stored_place *condition;
    std::int64_t wanted;
    bool wanted_not;
    // The records whose value the program fixes (not stored for them).
    std::span<const fixed_value> fixed;
    // Where the other value of the record lies that the value's code reads
    // besides its own bits (value_code::other), or null: game 5 keeps a
    // range's high end as its width from the low end.
    const stored_place *other;
};

struct report_meta {
    std::span<const column_meta> columns;
    bool blocks;               // a block report: a row per slot
    const table_place *table;  // where its records (or blocks) lie; null: nowhere
};

namespace meta_detail {

constexpr std::size_t heading_size = 64;

struct heading_text {
    char text[heading_size];
};

template <typename Names, typename Record>
constexpr heading_text heading(const column<Names, Record> &c) {
    heading_text h{};
    const char *from = c.heading[0] != '\0' ? c.heading : c.header;
    while (*from == ' ')
        ++from;
    std::size_t n = 0;
    while (from[n] != '\0' && n + 1 < heading_size)
        ++n;
    while (n > 0 && from[n - 1] == ' ')
        --n;
    for (std::size_t i = 0; i < n; ++i)
        h.text[i] = from[i];
    return h;
}

template <const auto &D>
constexpr std::size_t column_count = D.fields.size() + D.slots.size();

template <const auto &D>
constexpr const auto &column_at(std::size_t i) {
    return i < D.fields.size() ? D.fields[i] : D.slots[i - D.fields.size()];
}

template <const auto &D>
inline constexpr auto headings = [] {
    std::array<heading_text, column_count<D>> h{};
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = heading(column_at<D>(i));
    return h;
}();

// The stored value of a record type that a member tag names (none for no
// tag: no layout holds a null one).
template <typename Record>
const stored_place *place_of(const void *member) {
    for (const stored<Record> &s : layout_of<Record>)
        if (s.member == member)
            return &s.place;
    return nullptr;
}

template <typename>
struct record_of;
template <typename Names, typename Record>
struct record_of<description<Names, Record>> {
    using type = Record;
};

// The values that the table fixes for member, as a run of its list (the
// table lists them member by member).
inline std::span<const fixed_value> fixed_of(const table_place *t, const void *member) {
    if (t == nullptr || member == nullptr)
        return {};
    std::size_t first = t->fixed.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < t->fixed.size(); ++i)
        if (t->fixed[i].member == member) {
            if (first == t->fixed.size())
                first = i;
            ++n;
        }
    return n == 0 ? std::span<const fixed_value>{} : t->fixed.subspan(first, n);
}

template <const auto &D, const table_place *Table>
std::array<column_meta, column_count<D>> make_columns() {
    using Record = typename record_of<std::remove_cvref_t<decltype(D)>>::type;
    std::array<column_meta, column_count<D>> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto &c = column_at<D>(i);
        const stored_place *stored = c.stored != nullptr ? c.stored : place_of<Record>(c.origin.member);
        out[i] = {c.key,          headings<D>[i].text,
                  c.kind,         i >= D.fields.size(),
                  c.row_key,      c.refers,
                  c.refers_in_part,
                  c.names,        stored,
                  c.origin.has_none, c.origin.none,
                  place_of<Record>(c.origin.condition), c.origin.wanted, c.origin.wanted_not,
                  fixed_of(Table, c.origin.member),
                  stored != nullptr && stored->code != nullptr && stored->code->other != nullptr
                      ? place_of<Record>(stored->code->other)
                      : nullptr};
    }
    return out;
}

}  // namespace meta_detail

// The meta data of description D, its records (or blocks) lying at Table
// (null: nowhere).
template <const auto &D, const table_place *Table>
const report_meta &meta_of() {
    static const std::array<column_meta, meta_detail::column_count<D>> columns = meta_detail::make_columns<D, Table>();
    static const report_meta meta{columns, !D.slots.empty(), Table};
    return meta;
}

}  // namespace framework
