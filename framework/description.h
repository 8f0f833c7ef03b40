// Reports as data. Every report of an analyser is described once, as the
// columns of values that it shows of each record of a table; the text
// report, its CSV and its JSON are three views written from that one
// description, so a column is named, corrected or added in one place.
//
// A column has
// - a key: the name of its value in CSV and JSON (lower-case ASCII);
// - its header: its part of the text report's heading line, blanks
//   included, in Shift-JIS (the heading of the value is that text without
//   its blanks, unless the column is headed otherwise);
// - its format: its part of a line of the text report, a printf format
//   whose conversions all print the column's one value ("%03d(%02X): "
//   prints the record number twice), "" for a value that the text does not
//   show; a number takes %d, %u, %x or %X, a text %s, without a length
//   modifier;
// - its value, taken from the record: a number, a text, a number with the
//   name it refers to (two values: KEY and KEY_name), or a number that the
//   text shows as a mark. A number taken from a member of the record
//   (field, element, slot_element) names that member, so that the record's
//   layout (layout.h) tells where the value is stored in the image;
// - whether it is part of the key of a row (the record's number, a slot's
//   number, a map cell's row and column), and the report whose records a
//   reference names by number.
//
// A column is checked where it is made: its key, and its format against
// its kind; a report's description is checked where a writer is made of
// it: no key twice (a reference's KEY_name counted), a heading for every
// column. A mistake stops the build with a message that names the rule
// and the key.
//
// A table report is a heading line (every column's header) and a line per
// record (every column's format, then the line end). A block report has a
// block per record, each but the first after an empty line: the block's own
// columns, whose formats hold their line ends; the heading line of its
// slots, when they have headers; a line per slot (every slot column's
// format, then the line end), or for a grid the slots side by side, a blank
// between two, so many to a line; and the block's columns that come after
// its slots. In CSV and JSON a table report is a row per record, a block
// report a row per slot with its block's values repeated (a block without
// slots: one row with the slot values empty).
//
// An absent value (an empty slot, no drop; the number `absent` or a null
// text) shows as hyphens as wide as each conversion in the text, and is an
// empty field in CSV and null in JSON; a column that is left out when its
// text is empty or absent shows nothing at all.
#pragma once

#include "layout.h"
#include "report.h"
#include "sjis.h"
#include "view.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>

namespace framework {

// The number of a value that is not there.
inline constexpr std::int64_t absent = std::numeric_limits<std::int64_t>::min();

// What a column's value is, by the factory that makes it: a number
// (value); a text (label); a number and the name it refers to
// (reference); a number that the text shows as a mark (marked).
enum class column_kind { value, label, reference, marked };

// Which stored value of its record a number column shows: the member of
// the record it is taken from (its tag, layout.h), the value that it shows
// as absent, and the member whose value must be `wanted` (or, with
// wanted_not, anything but) for the value to be shown at all: an item's
// bonus to the statistic its kind names (0 elsewhere), a slot that its
// slot code marks as used (absent elsewhere).
struct value_origin {
    const void *member = nullptr;
    bool has_none = false;
    std::int64_t none = 0;
    const void *condition = nullptr;
    std::int64_t wanted = 0;
    bool wanted_not = false;
};

template <typename Names, typename Record>
using number_fn = std::int64_t (*)(Names &, const Record &, int record, int slot);
template <typename Names, typename Record>
using text_fn = const char *(*)(Names &, const Record &, int record, int slot);

// Where a number column takes its value: a function of the record (and
// slot), and the stored value it shows, where it shows one.
template <typename Names, typename Record>
struct number_source {
    number_fn<Names, Record> fn;
    value_origin origin = {};

    constexpr number_source(number_fn<Names, Record> f, value_origin o = {}) : fn(f), origin(o) {}
    // A lambda without captures.
    template <typename F>
        requires std::is_convertible_v<F, number_fn<Names, Record>>
    constexpr number_source(F f) : fn(f) {}
};

// Where a text column takes its text; for a record's name, the lookup that
// gives it (its tag), so that the name's place in the image can be found.
template <typename Names, typename Record>
struct text_source {
    text_fn<Names, Record> fn;
    const void *names = nullptr;

    constexpr text_source(text_fn<Names, Record> f, const void *n = nullptr) : fn(f), names(n) {}
    template <typename F>
        requires std::is_convertible_v<F, text_fn<Names, Record>>
    constexpr text_source(F f) : fn(f) {}
};

// The longest format of one column.
constexpr std::size_t column_format_capacity = 96;

// The rules a column is made by. Not defined: a column that breaks one
// stops the build, with the column's key in the message.
namespace column_rules {
void a_key_is_lower_case_ascii_letters_digits_and_underscores();
void a_number_column_takes_d_u_x_or_X();
void a_text_column_takes_s();
void a_column_format_takes_no_length_modifier();
}  // namespace column_rules

template <typename Names, typename Record>
struct column {
    // The name that a number refers to.
    using name_fn = const char *(*)(Names &, std::int64_t number);
    // What the text report shows for a number.
    using mark_fn = const char *(*)(std::int64_t number);

    const char *key;
    const char *header;
    const char *format;
    column_kind kind = column_kind::value;
    number_fn<Names, Record> number = nullptr;
    text_fn<Names, Record> text = nullptr;
    name_fn name = nullptr;
    mark_fn mark = nullptr;
    const char *heading = "";  // the heading where the header shows none
    bool omit_empty = false;
    bool after_slots = false;
    value_origin origin = {};
    const void *names = nullptr;      // a record's name: the lookup's tag
    bool row_key = false;             // part of the key of a row
    const char *refers = nullptr;     // the report whose records a reference names
    bool refers_in_part = false;      // only some of its values are such record numbers
    const stored_place *stored = nullptr;  // where the value lies, where no layout tells it

    static constexpr column value(const char *key, const char *header, const char *format,
                                  number_source<Names, Record> number) {
        column c{key, header, format, column_kind::value, number.fn};
        c.origin = number.origin;
        return checked(c);
    }
    static constexpr column label(const char *key, const char *header, const char *format,
                                  text_source<Names, Record> text) {
        column c{key, header, format, column_kind::label, nullptr, text.fn};
        c.names = text.names;
        return checked(c);
    }
    static constexpr column reference(const char *key, const char *header, const char *format,
                                      number_source<Names, Record> number, name_fn name) {
        column c{key, header, format, column_kind::reference, number.fn, nullptr, name};
        c.origin = number.origin;
        return checked(c);
    }
    static constexpr column marked(const char *key, const char *header, const char *format,
                                   number_source<Names, Record> number, mark_fn mark) {
        column c{key, header, format, column_kind::marked, number.fn, nullptr, nullptr, mark};
        c.origin = number.origin;
        return checked(c);
    }

    // The heading of a column that has no header of its own.
    constexpr column headed(const char *text) const {
        column c = *this;
        c.heading = text;
        return c;
    }
    // Left out of the text when its text is empty or absent.
    constexpr column omitted_when_empty() const {
        column c = *this;
        c.omit_empty = true;
        return c;
    }
    // A block's column that the text prints after the block's slots.
    constexpr column after_the_slots() const {
        column c = *this;
        c.after_slots = true;
        return c;
    }
    // Part of the key of a row: with the other such columns it tells the
    // row apart from every other row of the report.
    constexpr column keyed() const {
        column c = *this;
        c.row_key = true;
        return c;
    }
    // A reference to the records of the report named, by record number.
    constexpr column refers_to(const char *report) const {
        column c = *this;
        c.refers = report;
        return c;
    }
    // A code that is the number of a record of the report named where it
    // is below their count, and something else above it (a monster's
    // action: a spell, or an action of its own): no reference that every
    // value must resolve.
    constexpr column refers_in_part_to(const char *report) const {
        column c = refers_to(report);
        c.refers_in_part = report != nullptr;
        return c;
    }
    // Stored at the place given, for a value that no record layout holds
    // (a map's cells).
    constexpr column stored_at(const stored_place &place) const {
        column c = *this;
        c.stored = &place;
        return c;
    }

  private:
    // The key: a lower-case letter, then letters, digits and '_'. The
    // format's conversions: %d, %u, %x or %X for a number, %s for the text
    // of the others (a name, a label, a mark), no length modifier.
    static constexpr column checked(const column &c) {
        if (!(c.key[0] >= 'a' && c.key[0] <= 'z'))
            column_rules::a_key_is_lower_case_ascii_letters_digits_and_underscores();
        for (const char *p = c.key; *p != '\0'; ++p)
            if (!((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_'))
                column_rules::a_key_is_lower_case_ascii_letters_digits_and_underscores();
        auto f = format_detail::compile<column_format_capacity>(c.format);
        for (std::size_t i = 0; i < f.count; ++i) {
            if (f.conv[i].is_long)
                column_rules::a_column_format_takes_no_length_modifier();
            bool number = f.conv[i].type != 's' && f.conv[i].type != 'c';
            if (c.kind == column_kind::value && !number)
                column_rules::a_number_column_takes_d_u_x_or_X();
            if (c.kind != column_kind::value && f.conv[i].type != 's')
                column_rules::a_text_column_takes_s();
        }
        return c;
    }

};

template <typename Names, typename Record>
struct description {
    using column_type = column<Names, Record>;
    // A table report's columns, or a block report's own columns.
    std::span<const column_type> fields;
    // A block report's slot columns; empty for a table report.
    std::span<const column_type> slots = {};
    // The slots of block number `record`.
    int (*slot_count)(Names &, const Record &, int record) = nullptr;
    // A grid: the slots on each line of the text (grid_width); otherwise a
    // line per slot.
    bool grid = false;
    int (*grid_width)(Names &, const Record &, int record) = nullptr;
};

// Whether a column's value has a name as well: two keys, KEY and KEY_name.
template <typename Column>
constexpr bool has_name(const Column &c) {
    return c.kind == column_kind::reference;
}

// ---- The checks of a whole description ------------------------------------------

namespace description_rules {

// A key as a value while compiling, so that a check can name it.
struct key_text {
    char text[64];
    std::size_t length;
};

// Instantiated with the key that breaks the rule (its characters), or with
// none: the build stops at a key, naming it and the rule.
template <char... Key>
struct each_key_once_in_a_report {
    static_assert(sizeof...(Key) == 0, "the key named above is given twice in the report named above");
};
template <char... Key>
struct every_column_has_a_heading {
    static_assert(sizeof...(Key) == 0, "the column named above has neither a header nor a title");
};

enum class rule { key_once, heading };

consteval bool same_key(const char *a, const char *a_suffix, const char *b, const char *b_suffix) {
    for (;;) {
        char x = *a != '\0' ? *a++ : *a_suffix++;
        char y = *b != '\0' ? *b++ : *b_suffix++;
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

// The first key of description D that breaks the rule; length 0 when none
// does.
template <typename Names, typename Record>
consteval key_text fault(const description<Names, Record> &d, rule which) {
    key_text found{};
    auto take = [&found](const char *key) {
        for (found.length = 0; key[found.length] != '\0' && found.length < sizeof found.text; ++found.length)
            found.text[found.length] = key[found.length];
    };
    const column<Names, Record> *all[64] = {};
    std::size_t n = 0;
    for (auto columns : {d.fields, d.slots})
        for (const auto &c : columns)
            if (n < 64)
                all[n++] = &c;
    for (std::size_t i = 0; i < n && found.length == 0; ++i) {
        const column<Names, Record> &c = *all[i];
        if (which == rule::heading) {
            bool heading = c.heading[0] != '\0';
            for (const char *p = c.header; *p != '\0'; ++p)
                heading = heading || *p != ' ';
            if (!heading)
                take(c.key);
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) {
            const column<Names, Record> &o = *all[j];
            const char *const suffixes[2] = {"", "_name"};
            for (int cs = 0; cs < (has_name(c) ? 2 : 1); ++cs)
                for (int os = 0; os < (has_name(o) ? 2 : 1); ++os)
                    if (found.length == 0 && same_key(c.key, suffixes[cs], o.key, suffixes[os]))
                        take(c.key);
        }
        if (has_name(c) && found.length == 0 && same_key(c.key, "_name", c.key, ""))
            take(c.key);
    }
    return found;
}

template <typename Names, typename Record>
consteval bool keeps_the_rules(const description<Names, Record> &d) {
    return fault(d, rule::key_once).length == 0 && fault(d, rule::heading).length == 0;
}

template <key_text K, std::size_t... I>
constexpr bool keys_once(std::index_sequence<I...>) {
    return sizeof(each_key_once_in_a_report<K.text[I]...>) > 0;
}
template <key_text K, std::size_t... I>
constexpr bool headings(std::index_sequence<I...>) {
    return sizeof(every_column_has_a_heading<K.text[I]...>) > 0;
}

}  // namespace description_rules

// A description whose columns were all made (a column that breaks a rule
// of its own is not a constant).
namespace description_rules {
template <typename Names, typename Record>
consteval std::size_t every_key(const description<Names, Record> &d) {
    std::size_t n = 0;
    for (auto columns : {d.fields, d.slots})
        for (const auto &c : columns)
            n += c.key[0] != '\0' ? 1 : 0;
    return n;
}
}  // namespace description_rules
template <const auto &D>
concept constant_description =
    requires { typename std::integral_constant<std::size_t, description_rules::every_key(D)>; };

namespace description_rules {
// Stops the build at the key of description D that breaks a rule, naming
// the key and the rule (only for a description that breaks one).
template <const auto &D>
void refuse() {
    constexpr key_text twice = fault(D, rule::key_once);
    constexpr key_text no_heading = fault(D, rule::heading);
    keys_once<twice>(std::make_index_sequence<twice.length>{});
    headings<no_heading>(std::make_index_sequence<no_heading.length>{});
}
}  // namespace description_rules

// ---- Values taken from records ---------------------------------------------

// The record's number; the slot's number, counted from 0 or from 1.
template <typename Names, typename Record>
std::int64_t record_number(Names &, const Record &, int record, int) {
    return record;
}
template <typename Names, typename Record>
std::int64_t slot_number(Names &, const Record &, int, int slot) {
    return slot;
}
template <typename Names, typename Record>
std::int64_t slot_number_from_1(Names &, const Record &, int, int slot) {
    return slot + 1;
}

// The column a table report's rows begin with: the record's number in
// decimal and, in brackets, in hexadecimal; tables of more than 256
// records (spells of games 3 and 6) take three hexadecimal digits.
template <typename Names, typename Record>
inline constexpr column<Names, Record> number_column =
    column<Names, Record>::value("no", "No.      ", "%03d(%02X): ", record_number<Names, Record>).keyed();
template <typename Names, typename Record>
inline constexpr column<Names, Record> wide_number_column =
    column<Names, Record>::value("no", "No.       ", "%03d(%03X): ", record_number<Names, Record>).keyed();

// The name column of a table report: the name that Lookup gives the
// record's number, left-aligned in a field of Width bytes, then " :"; its
// header "名前" as wide.
namespace value_detail {
template <std::size_t Width>
inline constexpr auto name_header = [] {
    constexpr const char *name = u8"名前"_sj;
    std::array<char, Width + 3> h{};
    std::size_t n = 0;
    for (; name[n] != '\0'; ++n)
        h[n] = name[n];
    for (; n < Width + 2; ++n)
        h[n] = ' ';
    return h;
}();
template <std::size_t Width>
inline constexpr auto name_format = [] {
    std::array<char, 16> f{'%', '-'};
    std::size_t n = 2;
    char digits[8] = {};
    std::size_t d = 0;
    for (std::size_t w = Width; w > 0; w /= 10)
        digits[d++] = static_cast<char>('0' + w % 10);
    while (d > 0)
        f[n++] = digits[--d];
    for (char c : {'s', ' ', ':'})
        f[n++] = c;
    return f;
}();
}  // namespace value_detail

namespace value_detail {

template <auto Member, typename Names, typename Record>
std::int64_t member_value(Names &, const Record &r, int, int) {
    return r.*Member;
}
template <auto Member, std::size_t I, typename Names, typename Record>
std::int64_t element_value(Names &, const Record &r, int, int) {
    return (r.*Member)[I];
}
template <auto Member, typename Names, typename Record>
std::int64_t slot_value(Names &, const Record &r, int, int slot) {
    return (r.*Member)[slot];
}
template <auto Member, auto None, typename Names, typename Record>
std::int64_t member_or_absent(Names &, const Record &r, int, int) {
    return r.*Member == None ? absent : r.*Member;
}
template <auto Member, std::size_t I, auto None, typename Names, typename Record>
std::int64_t element_or_absent(Names &, const Record &r, int, int) {
    return (r.*Member)[I] == None ? absent : (r.*Member)[I];
}
template <auto Member, auto None, typename Names, typename Record>
std::int64_t slot_or_absent(Names &, const Record &r, int, int slot) {
    return (r.*Member)[slot] == None ? absent : (r.*Member)[slot];
}
template <auto Value, auto Kind, auto Wanted, typename Names, typename Record>
std::int64_t member_where(Names &, const Record &r, int, int) {
    return r.*Kind == Wanted ? r.*Value : 0;
}

}  // namespace value_detail

// A member of the record, and element I of a member array.
template <auto Member>
struct field_t {
    template <typename Names, typename Record>
    constexpr operator number_source<Names, Record>() const {
        return {value_detail::member_value<Member, Names, Record>, {&member_tag<Member>}};
    }
};
template <auto Member>
inline constexpr field_t<Member> field{};

template <auto Member, std::size_t I>
struct element_t {
    template <typename Names, typename Record>
    constexpr operator number_source<Names, Record>() const {
        return {value_detail::element_value<Member, I, Names, Record>, {&element_tag<Member, I>}};
    }
};
template <auto Member, std::size_t I>
inline constexpr element_t<Member, I> element{};

// Element `slot` of a member array: the value of a block's slot.
template <auto Member>
struct slot_element_t {
    template <typename Names, typename Record>
    constexpr operator number_source<Names, Record>() const {
        return {value_detail::slot_value<Member, Names, Record>, {&member_tag<Member>}};
    }
};
template <auto Member>
inline constexpr slot_element_t<Member> slot_element{};

// A member, and element I or element `slot` of a member array, that refer
// to something by number: None there is an absent value.
template <auto Member, auto None>
struct field_or_absent_t {
    template <typename Names, typename Record>
    constexpr operator number_source<Names, Record>() const {
        return {value_detail::member_or_absent<Member, None, Names, Record>, {&member_tag<Member>, true, None}};
    }
};
template <auto Member, auto None>
inline constexpr field_or_absent_t<Member, None> field_or_absent{};

template <auto Member, std::size_t I, auto None>
struct element_or_absent_t {
    template <typename Names, typename Record>
    constexpr operator number_source<Names, Record>() const {
        return {value_detail::element_or_absent<Member, I, None, Names, Record>,
                {&element_tag<Member, I>, true, None}};
    }
};
template <auto Member, std::size_t I, auto None>
inline constexpr element_or_absent_t<Member, I, None> element_or_absent{};

template <auto Member, auto None>
struct slot_element_or_absent_t {
    template <typename Names, typename Record>
    constexpr operator number_source<Names, Record>() const {
        return {value_detail::slot_or_absent<Member, None, Names, Record>, {&member_tag<Member>, true, None}};
    }
};
template <auto Member, auto None>
inline constexpr slot_element_or_absent_t<Member, None> slot_element_or_absent{};

// Member Value where member Kind says Wanted; 0 otherwise (an item's bonus
// to the statistic its kind names).
template <auto Value, auto Kind, auto Wanted>
struct field_where_t {
    template <typename Names, typename Record>
    constexpr operator number_source<Names, Record>() const {
        return {value_detail::member_where<Value, Kind, Wanted, Names, Record>,
                {&member_tag<Value>, false, 0, &member_tag<Kind>, Wanted}};
    }
};
template <auto Value, auto Kind, auto Wanted>
inline constexpr field_where_t<Value, Kind, Wanted> field_where{};

// The name that Lookup gives the record's number.
template <auto Lookup>
inline constexpr char lookup_tag = 0;

namespace value_detail {
template <auto Lookup, typename Names, typename Record>
const char *name_value(Names &names, const Record &, int record, int) {
    return Lookup(names, record);
}
}  // namespace value_detail

template <auto Lookup>
struct record_name_t {
    template <typename Names, typename Record>
    constexpr operator text_source<Names, Record>() const {
        return {value_detail::name_value<Lookup, Names, Record>, &lookup_tag<Lookup>};
    }
};
template <auto Lookup>
inline constexpr record_name_t<Lookup> record_name{};

// The columns a table report's rows begin with: the record's number and
// its name, the name Width bytes wide; Wide takes the number of three
// hexadecimal digits.
template <typename Names, typename Record, auto Lookup, std::size_t Width, bool Wide = false>
inline constexpr std::array<column<Names, Record>, 2> numbered_names = {
    Wide ? wide_number_column<Names, Record> : number_column<Names, Record>,
    column<Names, Record>::label("name", value_detail::name_header<Width>.data(),
                                 value_detail::name_format<Width>.data(), record_name<Lookup>),
};

// The name that Lookup gives a number that a column refers to.
template <auto Lookup, typename Names>
const char *name_of(Names &names, std::int64_t number) {
    return Lookup(names, static_cast<int>(number));
}

// ---- Columns made in runs ----------------------------------------------------

// The key and the header of one of the values that a record keeps in an
// array member (resistances, for one).
struct value_heading {
    const char *key;
    const char *header;
};

namespace value_detail {
template <typename Names, typename Record, auto Member, std::size_t N, std::size_t... I>
consteval std::array<column<Names, Record>, N> element_columns(const value_heading (&values)[N], const char *first,
                                                               const char *then, std::index_sequence<I...>) {
    return {column<Names, Record>::value(values[I].key, values[I].header, I == 0 ? first : then, element<Member, I>)...};
}
}  // namespace value_detail

// A column for each element of the array member Member, in order: the
// first formatted with `first`, the others with `then`.
template <typename Names, typename Record, auto Member, std::size_t N>
consteval std::array<column<Names, Record>, N> element_columns(const value_heading (&values)[N], const char *first,
                                                               const char *then) {
    return value_detail::element_columns<Names, Record, Member>(values, first, then, std::make_index_sequence<N>{});
}

// Runs of columns, one after the other.
template <typename T, std::size_t... N>
consteval std::array<T, (N + ...)> join(const std::array<T, N> &...parts) {
    std::array<T, (N + ...)> out{};
    std::size_t i = 0;
    (
        [&] {
            for (const T &x : parts)
                out[i++] = x;
        }(),
        ...);
    return out;
}

// ---- The text view -----------------------------------------------------------

namespace text_detail {

// The longest heading line.
constexpr std::size_t line_capacity = 1024;

template <const auto &D, bool Slot>
consteval auto columns_of() {
    if constexpr (Slot)
        return D.slots;
    else
        return D.fields;
}

template <const auto &D, bool Slot, std::size_t I>
inline constexpr auto column_at = columns_of<D, Slot>()[I];

template <const auto &D, bool Slot, std::size_t I>
inline constexpr auto part_format = format_detail::compile<column_format_capacity>(column_at<D, Slot, I>.format);

// A heading line: the headers of the columns, then the line end; nothing
// when no column has a header.
struct line {
    char text[line_capacity];
    std::size_t size;
};

// Not defined: a heading line longer than line_capacity stops the build.
[[noreturn]] void heading_line_too_long();

template <const auto &D, bool Slot>
consteval line heading_line() {
    line l{};
    for (const auto &c : columns_of<D, Slot>())
        for (const char *h = c.header; *h != '\0'; ++h) {
            if (l.size + 3 > line_capacity)
                heading_line_too_long();
            l.text[l.size++] = *h;
        }
    if (l.size > 0) {
        l.text[l.size++] = '\r';
        l.text[l.size++] = '\n';
    }
    return l;
}

template <const auto &D, bool Slot>
inline constexpr line heading_of = heading_line<D, Slot>();

inline char *copy(char *p, const char *from, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
        p[k] = from[k];
    return p + n;
}

// The literal text of the format before conversion J.
template <const auto &F, std::size_t J>
inline char *literal_before(char *p) {
    return copy(p, F.text + F.begin[J], F.end[J] - F.begin[J]);
}

// The format with every conversion replaced by a run of hyphens as wide as
// its field: an absent value.
template <const auto &F, std::size_t... J>
inline char *put_absent(char *p, std::index_sequence<J...>) {
    ((p = literal_before<F, J>(p), p = format_detail::pad(p, '-', F.conv[J].width)), ...);
    return literal_before<F, F.count>(p);
}

template <const auto &F, std::size_t... J>
inline char *put_numbers(char *p, std::index_sequence<J...>, std::int64_t value) {
    auto magnitude = [value](char type) -> unsigned long long {
        if (type == 'd')
            return value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        // As printf prints an int with %u or %X: its 32-bit pattern.
        return static_cast<std::uint32_t>(value);
    };
    ((p = literal_before<F, J>(p),
      p = format_detail::put_number<F.conv[J]>(p, magnitude(F.conv[J].type), F.conv[J].type == 'd' && value < 0)),
     ...);
    return literal_before<F, F.count>(p);
}

template <const auto &F, std::size_t... J>
inline char *put_texts(char *p, std::index_sequence<J...>, const char *text, std::size_t length) {
    ((p = literal_before<F, J>(p), p = format_detail::put_text<F.conv[J]>(p, text, length)), ...);
    return literal_before<F, F.count>(p);
}

template <const auto &F>
inline void write_absent(report *out) {
    char *p = report_room(out, F.bound);
    out->used = static_cast<std::size_t>(put_absent<F>(p, std::make_index_sequence<F.count>{}) - out->data);
}

// Column I of the fields (Slot false) or slots of description D, for the
// record (and slot) given.
template <const auto &D, bool Slot, std::size_t I, typename Names, typename Record>
inline void write_part(report *out, Names &names, const Record &r, int k, int s) {
    constexpr auto c = column_at<D, Slot, I>;
    constexpr const auto &F = part_format<D, Slot, I>;
    constexpr auto conversions = std::make_index_sequence<F.count>{};
    if constexpr (F.count == 0 && F.end[0] == 0) {
        return;  // a value that the text does not show
    } else if constexpr (c.kind != column_kind::value) {
        const char *text = nullptr;
        if constexpr (c.kind == column_kind::label) {
            text = c.text(names, r, k, s);
        } else {
            std::int64_t number = c.number(names, r, k, s);
            if (number != absent) {
                if constexpr (c.kind == column_kind::reference)
                    text = c.name(names, number);
                else
                    text = c.mark(number);
            }
        }
        if constexpr (c.omit_empty) {
            if (text == nullptr || text[0] == '\0')
                return;
        }
        if (text == nullptr)
            return write_absent<F>(out);
        std::size_t length = std::strlen(text);
        char *p = report_room(out, F.bound + 2 * length * F.count);
        out->used = static_cast<std::size_t>(put_texts<F>(p, conversions, text, length) - out->data);
    } else {
        std::int64_t number = c.number(names, r, k, s);
        if (number == absent) {
            if constexpr (!c.omit_empty)
                write_absent<F>(out);
            return;
        }
        char *p = report_room(out, F.bound);
        out->used = static_cast<std::size_t>(put_numbers<F>(p, conversions, number) - out->data);
    }
}

enum class part_place { all, before_slots, after_slots };

template <const auto &D, bool Slot, part_place Place, typename Names, typename Record>
inline void write_parts(report *out, Names &names, const Record &r, int k, int s) {
    constexpr std::size_t n = columns_of<D, Slot>().size();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                if constexpr (Place == part_place::all ||
                              column_at<D, Slot, I>.after_slots == (Place == part_place::after_slots))
                    write_part<D, Slot, I>(out, names, r, k, s);
            }(),
            ...);
    }(std::make_index_sequence<n>{});
}

template <const line &L>
inline void write_line(report *out) {
    if constexpr (L.size > 0)
        report_write(out, L.text, L.size);
}

}  // namespace text_detail

// The text report of description D over count records.
template <const auto &D, typename Names, typename Record>
void write_text(report *out, Names &names, const Record *records, int count) {
    using namespace text_detail;
    if constexpr (D.slots.empty()) {
        write_line<heading_of<D, false>>(out);
        for (int k = 0; k < count; ++k) {
            write_parts<D, false, part_place::all>(out, names, records[k], k, 0);
            report_write(out, "\r\n", 2);
        }
    } else {
        for (int k = 0; k < count; ++k) {
            const Record &r = records[k];
            if (k > 0)
                report_write(out, "\r\n", 2);
            write_parts<D, false, part_place::before_slots>(out, names, r, k, 0);
            write_line<heading_of<D, true>>(out);
            int slots = D.slot_count(names, r, k);
            if constexpr (D.grid) {
                int width = D.grid_width(names, r, k);
                for (int s = 0; s < slots; ++s) {
                    if (s % width != 0)
                        report_write(out, " ", 1);
                    write_parts<D, true, part_place::all>(out, names, r, k, s);
                    if (s % width == width - 1 || s == slots - 1)
                        report_write(out, "\r\n", 2);
                }
            } else {
                for (int s = 0; s < slots; ++s) {
                    write_parts<D, true, part_place::all>(out, names, r, k, s);
                    report_write(out, "\r\n", 2);
                }
            }
            write_parts<D, false, part_place::after_slots>(out, names, r, k, 0);
        }
    }
}

}  // namespace framework
