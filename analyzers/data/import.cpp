#include "import.h"

#include "cartridges.h"
#include "rows.h"

#include "framework/cli.h"
#include "framework/cp932.h"
#include "framework/csv.h"
#include "framework/export.h"
#include "framework/image_facts.h"
#include "framework/json.h"
#include "framework/layout.h"
#include "framework/report.h"
#include "framework/rom_image.h"

#include <algorithm>
#include <compare>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace importer {

void faults::add(std::string line) {
    if (listed.size() < limit)
        listed.push_back(std::move(line));
    ++count;
}

namespace {

using framework::column_kind;
using framework::column_meta;
using framework::report_meta;
using framework::stored_place;

// A message from its pieces, texts and whole numbers (in decimal), one
// after the other: no printf, whose conversions of sizes and 64-bit
// numbers mingw's C library reads otherwise.
void append(std::string &out, std::string_view piece) { out += piece; }
template <typename Number>
requires std::is_integral_v<Number>
void append(std::string &out, Number n) { out += std::to_string(n); }
template <typename... Pieces>
std::string text(const Pieces &...pieces) {
    std::string out;
    (append(out, pieces), ...);
    return out;
}

// A code point in hexadecimal, four digits at least (U+FF7D).
std::string hex4(char32_t code_point) {
    std::string digits;
    for (int shift = 20; shift >= 0; shift -= 4) {
        unsigned d = (code_point >> shift) & 0xF;
        if (d != 0 || !digits.empty() || shift < 16)
            digits += "0123456789ABCDEF"[d];
    }
    return digits;
}

// ---- Values as the data files hold them --------------------------------------

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A name as the game decodes it: trailing blanks are not part of it.
std::string_view name_text(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// A field of a number column: a whole number in decimal (blanks around it
// and a sign allowed, as hand-edited files have them), or empty for an
// absent value. A number too large for any place is `huge`.
enum class number_form { number, empty, huge, bad };
number_form parse_number(std::string_view text, std::int64_t &value) {
    std::string_view s = trimmed(text);
    if (s.empty())
        return number_form::empty;
    bool negative = false;
    if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return number_form::bad;
    std::int64_t v = 0;
    bool huge = false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return number_form::bad;
        if (v > (std::int64_t{1} << 53))
            huge = true;
        else
            v = v * 10 + (c - '0');
    }
    if (huge)
        return number_form::huge;
    value = negative ? -v : v;
    return number_form::number;
}

// A cell's text in a message; "empty" for none.
const char *shown(const std::string &text) { return text.empty() ? "empty" : text.c_str(); }

// A range of values: "0-255", or "-32768 to 32767" where a minus sign
// would make a dash ambiguous.
std::string range_text(std::int64_t least, std::int64_t most) {
    return std::to_string(least) + (least < 0 ? " to " : "-") + std::to_string(most);
}

// The text of a number as the CSV holds it; empty for none.
std::string number_text(std::int64_t v, bool absent) { return absent ? std::string() : std::to_string(v); }

// Whether two texts are one name or label: the same characters once
// trailing blanks are left out, also where one of them spells a character
// in another of the Unicode forms that code page 932 writes alike.
bool same_text(std::string_view a, std::string_view b) {
    a = name_text(a);
    b = name_text(b);
    if (a == b)
        return true;
    std::string sa;
    std::string sb;
    framework::sjis_stop stop;
    return framework::utf8_to_sjis(a, sa, stop) && framework::utf8_to_sjis(b, sb, stop) && sa == sb;
}

// The character at byte offset `at` of a UTF-8 text, and its code point.
std::string character_at(std::string_view text, std::size_t at, char32_t &code_point) {
    std::size_t n = 1;
    auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    n = std::min(n, text.size() - at);
    code_point = n == 1 ? lead : lead & (0x3F >> (n - 1));
    for (std::size_t i = 1; i < n; ++i)
        code_point = code_point << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return std::string(text.substr(at, n));
}

// ---- Where a value lies in the image --------------------------------------------

// A run of bits of the image file: from bit `first` (bit n is bit n % 8 of
// byte n / 8), `width` bits.
struct bit_run {
    std::int64_t first;
    int width;
};

// Where a stored value lies: its low run and, where it has one, its high
// run; or why it is not stored for the record (and slot) at hand.
enum class absence { stored, no_slot, no_record, fixed, condition, past_table, outside };
struct storage {
    absence why = absence::stored;
    bit_run runs[2] = {};
    int count = 0;
    std::int64_t detail = 0;   // the value fixed, the bits of the condition, the record named
    std::int64_t lies_in = -1;  // the record of another table it lies in, or -1 for its own
};

// The place of a record in its report's table, and its slot (-1 for a
// table's record, or a block without slots).
struct row_place {
    int record;
    int slot;
};

// An image in memory; where the changes have been written into it, the
// bytes they wrote as they were (`before`), which it then reads as.
struct image_bytes {
    const unsigned char *bytes;
    std::size_t size;
    std::int64_t base;  // rom base
    const original_bytes *before = nullptr;
};

std::uint32_t read_run(const image_bytes &im, bit_run r) {
    const unsigned char *from = im.bytes + r.first / 8;
    if (im.before == nullptr)
        return framework::get_bits(from, {0, static_cast<int>(r.first % 8), r.width});
    unsigned char was[8] = {};
    auto n = static_cast<std::size_t>((r.first % 8 + r.width + 7) / 8);
    std::memcpy(was, from, n);
    const std::vector<std::int64_t> &at = im.before->at;
    for (auto b = std::lower_bound(at.begin(), at.end(), r.first / 8);
         b != at.end() && *b < r.first / 8 + std::int64_t(n); ++b)
        was[*b - r.first / 8] = im.before->was[static_cast<std::size_t>(b - at.begin())];
    return framework::get_bits(was, {0, static_cast<int>(r.first % 8), r.width});
}
void write_run(unsigned char *bytes, bit_run r, std::uint32_t value) {
    framework::put_bits(bytes + r.first / 8, {0, static_cast<int>(r.first % 8), r.width}, value);
}
bool inside(const image_bytes &im, bit_run r) {
    return r.first >= 0 && static_cast<std::uint64_t>((r.first + r.width + 7) / 8) <= im.size;
}
std::int64_t raw_of(const image_bytes &im, const storage &s) {
    std::uint32_t low = read_run(im, s.runs[0]);
    std::uint32_t high = s.count > 1 ? read_run(im, s.runs[1]) : 0;
    return framework::join_runs(low, high, s.runs[0].width);
}

// Where place holds the value of record k (whose bytes begin at ROM offset
// record) in slot s.
storage place_storage(const image_bytes &im, const stored_place &place, int k, std::int64_t record, int s) {
    storage out;
    std::int64_t lies_in = record;
    if (place.via != nullptr) {
        const framework::via_record &v = *place.via;
        std::int64_t index = 0;
        if (v.fixed != nullptr) {
            index = v.fixed[k];
        } else {
            bit_run r{(im.base + record) * 8 + v.index.first_bit(), v.index.width};
            if (!inside(im, r)) {
                out.why = absence::outside;
                return out;
            }
            index = read_run(im, r);
        }
        if (index < 0 || index >= v.table->count) {
            out.why = absence::past_table;
            out.detail = index;
            return out;
        }
        lies_in = v.table->record(static_cast<int>(index));
        out.lies_in = index;
    }
    auto run_of = [&](const framework::bits &b, int slot) {
        std::int64_t at = b.in != nullptr ? b.in->record(k) : lies_in;
        return bit_run{(im.base + at) * 8 + b.first_bit() + std::int64_t{slot} * place.slot_bits, b.width};
    };
    out.runs[0] = run_of(place.low, s);
    out.count = 1;
    if (place.high.width > 0)
        out.runs[out.count++] = run_of(place.high, 0);
    for (int i = 0; i < out.count; ++i)
        if (!inside(im, out.runs[i])) {
            out.why = absence::outside;
            return out;
        }
    return out;
}

// Where column c of report m holds its value for the row at p.
storage column_storage(const image_bytes &im, const column_meta &c, const report_meta &m, row_place p) {
    storage out;
    if (c.slot && p.slot < 0) {
        out.why = absence::no_slot;
        return out;
    }
    int k = p.record;
    if (m.table == nullptr || k < 0 || k >= m.table->count) {
        out.why = absence::no_record;
        return out;
    }
    for (const framework::fixed_value &f : c.fixed)
        if (f.record == k) {
            out.why = absence::fixed;
            out.detail = f.value;
            return out;
        }
    std::int64_t record = m.table->record(k);
    int s = c.slot ? p.slot : 0;
    if (c.condition != nullptr) {
        storage cond = place_storage(im, *c.condition, k, record, s);
        if (cond.why != absence::stored)
            return cond;
        std::int64_t bits = raw_of(im, cond);
        if ((bits == c.wanted) == c.wanted_not) {
            out.why = absence::condition;
            out.detail = bits;
            return out;
        }
    }
    return place_storage(im, *c.stored, k, record, s);
}

// Why column c is not stored for the row, in words.
std::string not_stored(const column_meta &c, const storage &s) {
    switch (s.why) {
        case absence::no_slot:
            return "is not stored: this record has no slots";
        case absence::no_record:
            return "is not stored: no record of the image's table holds it";
        case absence::fixed:
            return text("is not stored for this record: the program fixes it at ", s.detail);
        case absence::condition: {
            const framework::bits &b = c.condition->low;
            std::string where = text("bits ", b.shift, "-", b.shift + b.width - 1, " of byte ", b.byte,
                                     c.condition->slot_bits != 0 ? " of its slot" : "");
            return text("is not stored for this record: it is stored only where ", where, " ",
                        c.wanted_not ? "are not" : "are", " ", c.wanted, ", and they hold ", s.detail);
        }
        case absence::past_table:
            return text("is not stored: the record names record ", s.detail, " of a table of ",
                        c.stored->via->table->count, ", which holds none");
        case absence::outside:
            return "is not stored: its place lies past the end of the image";
        case absence::stored:
            break;
    }
    return "is stored";
}

// Why a column that has no stored place cannot change.
std::string read_only(const column_meta &c, const report_meta &m) {
    if (c.kind == column_kind::label)
        return "is a text that follows from stored values (a label, a note or a name); it is not stored and "
               "cannot be changed";
    bool any_stored = false;
    for (const column_meta &o : m.columns)
        any_stored = any_stored || o.stored != nullptr;
    if (!any_stored)
        return "is read-only: the report's values are worked out from packed tables, which are not changed here";
    return "is not stored as such (a count, a code's label or a number that follows from other values); it "
           "cannot be changed";
}

// ---- The image's reports -------------------------------------------------------

struct report_state {
    const framework::game_data *game;
    framework::game_run *run;
    std::size_t k;  // in the game's list
    const report_meta *meta;
    std::string csv;  // the image's own CSV view of it
    std::vector<cartridges::report_key> keys;
    std::size_t slot_key = 0;  // the first key of a block's slots (keys.size() for none)
    // The rows' lines of the CSV, and of each row the record it shows and
    // its place among the rows of that record.
    bool split = false;
    std::vector<std::string_view> lines;
    std::vector<int> records;
    std::vector<int> positions;
    // The rows as fields, each known by its key.
    bool parsed = false;
    cartridges::report_rows rows;
};

const char *report_name(const report_state &r) { return r.game->reports[r.k].name; }

// The lines of a report's CSV after its key line, and the record of each:
// the program's own CSV has a row per line but where a quoted field holds
// a line break, and every row begins with the record's number (`no`). A
// block report's rows follow each other a block at a time.
void split(report_state &r) {
    if (r.split)
        return;
    r.split = true;
    std::string_view text = r.csv;
    std::size_t start = 0;  // of the line
    std::size_t from = 0;   // where the search for its end goes on
    bool quoted = false;    // the quotes up to `from` leave a field open
    bool header = true;
    for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1)) {
        quoted ^= (std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                              text.begin() + static_cast<std::ptrdiff_t>(cr), '"') &
                   1) != 0;
        from = cr;
        if (quoted || cr + 1 >= text.size() || text[cr + 1] != '\n')
            continue;
        if (!header)
            r.lines.push_back(text.substr(start, cr - start));
        header = false;
        start = cr + 2;
    }
    int last = -1;
    int position = 0;
    for (std::string_view line : r.lines) {
        std::int64_t k = -1;
        if (parse_number(line.substr(0, line.find(',')), k) != number_form::number || k > (1 << 30))
            k = -1;
        int record = static_cast<int>(k);
        position = record == last ? position + 1 : 0;
        last = record;
        r.records.push_back(record);
        r.positions.push_back(position);
    }
}

// The rows of a report as fields.
void parse(report_state &r) {
    if (r.parsed)
        return;
    split(r);
    r.rows = cartridges::rows_from_csv(r.keys, r.csv, report_name(r));
    r.parsed = true;
    if (r.rows.rows.size() != r.lines.size())
        framework::error_exit("Fatal error in the data of %s: its rows are not its lines", report_name(r));
}

// The fields of one line of a report's CSV, a field for each key.
cartridges::row_fields fields_of(const report_state &r, std::string_view line) {
    framework::csv_table table;
    framework::csv_error error;
    framework::read_csv(line, table, error);
    cartridges::row_fields fields =
        table.records.empty() ? cartridges::row_fields{} : std::move(table.records.front().fields);
    fields.resize(r.keys.size());
    return fields;
}

// Where row i of a report (its fields given) lies: its record, and its
// slot where it is a slot's row; a block without slots has one row whose
// slot keys are empty.
row_place place_of(const report_state &r, std::size_t i, const cartridges::row_fields &fields) {
    bool has_slot = r.meta->blocks && r.slot_key < fields.size() && !fields[r.slot_key].empty();
    return {r.records[i], has_slot ? r.positions[i] : -1};
}

// The key index of key in a report's keys; -1 for none.
int key_index(const std::vector<cartridges::report_key> &keys, std::string_view key) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].key == key)
            return static_cast<int>(i);
    return -1;
}

// ---- Changes ---------------------------------------------------------------------

// A value of the image: a stored value (its place) or a record's name (its
// lookup), of a record of a game, in a slot (-1 where the place has no
// slots). Two rows that show one value (a block's value on each of its
// rows, a monster's name in each monster report) are one value; two
// records that keep their values in one place (a shared range record) are
// two values that lie in the same bits.
struct value_id {
    int game;
    const void *what;
    int record;
    int slot;
    auto operator<=>(const value_id &) const = default;
};

// A cell of a data file that asks for a change: where it is, its key and
// the text given.
struct asked {
    std::string where;  // "vl6monparam.csv line 7 (no=5)"
    std::string key;
    std::string given;
    std::size_t report;
    std::size_t row;  // of the image's rows of the report
    std::string row_key;
};

struct change {
    value_id id;
    std::size_t report;  // a report that shows it
    const column_meta *column;
    row_place at;
    bool name = false;
    std::int64_t value = 0;  // a number: the value (`none` for an absent one)
    bool absent = false;
    std::string text;  // a name: as given, without trailing blanks (UTF-8)
    std::vector<asked> origins;
    std::ptrdiff_t implied_by = -1;  // a value kept as it is where the change it depends on is made
    storage where;
    std::int64_t raw = 0;
    std::vector<unsigned char> codes;  // a name's codes, filled to its room
};

// A reference given by its name alone (the cell of its name), resolved
// once every change is known (a name changed in the same run counts with
// its new text).
struct by_name {
    const column_meta *column;
    asked cell;
};

// A reference whose number and name both changed: the name must be the new
// number's.
struct name_check {
    const column_meta *column;
    std::int64_t value;
    bool absent;
    asked cell;
};

std::string described(const asked &a) { return a.where + ", " + a.key; }

struct importer_run {
    image_bytes image;
    cartridges::opened opened;
    std::vector<report_state> reports;
    framework::image_facts facts;
    std::string facts_csv;
    faults *found;

    std::vector<change> changes;
    std::map<value_id, std::size_t> change_of;
    std::vector<by_name> names_given;
    std::vector<name_check> name_checks;

    void fault(std::string line) { found->add(std::move(line)); }
};

// The report of a run by its name; -1 for none.
int report_named(const importer_run &run, std::string_view name) {
    for (std::size_t i = 0; i < run.reports.size(); ++i)
        if (name == report_name(run.reports[i]))
            return static_cast<int>(i);
    return -1;
}

value_id id_of(const report_state &r, const column_meta &c, row_place p) {
    if (c.names != nullptr)
        return {r.game->number, c.names, p.record, -1};
    return {r.game->number, c.stored, p.record, c.stored->slot_bits != 0 ? p.slot : -1};
}

// Records change, or the cell that asks for it as well where the value is
// changed already: to the same value, or a fault.
void add_change(importer_run &run, change c) {
    auto found = run.change_of.find(c.id);
    if (found == run.change_of.end()) {
        run.change_of.emplace(c.id, run.changes.size());
        run.changes.push_back(std::move(c));
        return;
    }
    change &had = run.changes[found->second];
    bool same = c.name ? same_text(had.text, c.text) : had.value == c.value && had.absent == c.absent;
    if (!same) {
        const asked &now = c.origins.front();
        const asked &before = had.origins.front();
        run.fault(text(described(now), ": ", now.given, ", but ", described(before), " gives ", before.given));
        return;
    }
    had.origins.push_back(std::move(c.origins.front()));
}

// The change of the value that a cell of column c shows in the row at p
// of a report, which the cell asks for.
change change_of_cell(const importer_run &run, std::size_t report, const column_meta &c, row_place p, asked cell) {
    change ch;
    ch.id = id_of(run.reports[report], c, p);
    ch.report = report;
    ch.column = &c;
    ch.at = p;
    ch.origins.push_back(std::move(cell));
    return ch;
}

// A changed number of a stored column, checked against its place.
void number_change(importer_run &run, std::size_t report, row_place p, const column_meta &c, std::int64_t value,
                   bool absent, asked cell) {
    report_state &r = run.reports[report];
    storage where = column_storage(run.image, c, *r.meta, p);
    if (where.why != absence::stored) {
        run.fault(described(cell) + ": " + not_stored(c, where));
        return;
    }
    std::int64_t least = 0;
    std::int64_t most = 0;
    framework::export_detail::value_range(c, least, most);
    if (absent) {
        if (!c.has_none) {
            run.fault(described(cell) + ": is empty; a value in " + range_text(least, most) + " is needed");
            return;
        }
        value = c.none;
    } else if (value < least || value > most) {
        run.fault(described(cell) + ": " + cell.given + " is not in " + range_text(least, most));
        return;
    }
    change ch = change_of_cell(run, report, c, p, std::move(cell));
    ch.value = value;
    ch.absent = absent;
    ch.where = where;
    add_change(run, std::move(ch));
}

// The blank of a game's codes: the code the game's encoder writes a blank
// with; -1 where it has none.
int blank_of(const framework::game_data &g) {
    unsigned char code = 0;
    std::size_t count = 0;
    std::size_t at = 0;
    if (g.encode_name(" ", 1, nullptr, 0, &code, 1, &count, &at) != framework::name_fit::fits || count != 1)
        return -1;
    return code;
}

// A changed record name, written in the game's codes within its room.
void name_change(importer_run &run, std::size_t report, row_place p, const column_meta &c, asked cell) {
    report_state &r = run.reports[report];
    const framework::game_data &g = *r.game;
    framework::name_place place = g.name_at(r.run, c.names, p.record);
    std::string_view name = name_text(cell.given);
    if (place.offset < 0 || p.record < 0) {
        run.fault(described(cell) + ": is not stored: the game keeps no name for this record");
        return;
    }
    bit_run bytes{(run.image.base + place.offset) * 8, place.length * 8};
    if (!inside(run.image, bytes)) {
        run.fault(described(cell) + ": is not stored: its place lies past the end of the image");
        return;
    }
    std::string sjis;
    framework::sjis_stop stop;
    std::size_t bad = 0;
    bool no_code = false;
    if (!framework::utf8_to_sjis(name, sjis, stop)) {
        no_code = true;
        bad = stop.offset;
    }
    const unsigned char *now = run.image.bytes + bytes.first / 8;
    auto room = static_cast<std::size_t>(place.length);
    std::vector<unsigned char> codes(room + 1);
    std::size_t count = 0;
    std::size_t at = 0;
    framework::name_fit fit = framework::name_fit::fits;
    if (!no_code) {
        fit = g.encode_name(sjis.data(), sjis.size(), now, room, codes.data(), room, &count, &at);
        if (fit == framework::name_fit::no_code) {
            // The byte offset in the Shift-JIS text, as one in the text given.
            std::string head;
            std::size_t bad_offset = 0;
            framework::sjis_to_utf8_strict(std::string_view(sjis).substr(0, at), head, bad_offset);
            no_code = true;
            bad = head.size();
        }
    }
    if (no_code) {
        char32_t code_point = 0;
        std::string character = character_at(name, bad, code_point);
        run.fault(text(described(cell), ": the game has no code for the character ", character, " (U+",
                       hex4(static_cast<unsigned>(code_point)), ") of ", cell.given));
        return;
    }
    if (fit == framework::name_fit::too_long) {
        run.fault(text(described(cell), ": ", cell.given, " does not fit: it takes ", count,
                       " codes, and the name's room holds ", room));
        return;
    }
    if (count < room) {
        int blank = blank_of(g);
        if (blank < 0) {
            run.fault(text(described(cell), ": ", cell.given, " is shorter than its room of ", room,
                           " codes, and the game has no blank to fill it with"));
            return;
        }
        std::fill(codes.begin() + static_cast<std::ptrdiff_t>(count), codes.end(), static_cast<unsigned char>(blank));
    }
    codes.resize(room);
    std::string given_name(name);  // name views the cell's text, which moves
    change ch = change_of_cell(run, report, c, p, std::move(cell));
    ch.name = true;
    ch.text = std::move(given_name);
    ch.where.runs[0] = bytes;
    ch.where.count = place.length > 0 ? 1 : 0;
    ch.codes = std::move(codes);
    add_change(run, std::move(ch));
}

// ---- The data files ------------------------------------------------------------------

// A row of a data file: where it is and its fields, one for each key of
// the report (none where the file does not give that key).
struct given_row {
    std::string where;
    std::vector<std::optional<std::string>> fields;
};

// The changes of one row of report r: its key names a row of the image,
// and each field that differs from the image's is a change.
void take_row(importer_run &run, std::size_t report, given_row &row, std::map<std::string, std::string> &seen) {
    report_state &r = run.reports[report];
    const std::vector<cartridges::report_key> &keys = r.rows.keys;
    // The key, its numbers written as the image's rows write them.
    cartridges::row_fields key_fields(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].column->row_key || keys[i].name)
            continue;
        if (!row.fields[i]) {
            run.fault(row.where + ": the key " + keys[i].key + " is missing");
            return;
        }
        std::int64_t v = 0;
        number_form form = parse_number(*row.fields[i], v);
        if (form == number_form::empty) {
            key_fields[i] = "";
        } else if (form != number_form::number) {
            run.fault(row.where + ", " + keys[i].key + ": " + *row.fields[i] + " is not a whole number");
            return;
        } else {
            key_fields[i] = std::to_string(v);
        }
    }
    std::string key = cartridges::row_key_of(keys, key_fields);
    std::string where = row.where + " (" + key + ")";
    auto found = r.rows.by_key.find(key);
    if (found == r.rows.by_key.end()) {
        run.fault(where + ": no row of " + report_name(r) + " in the image has this key");
        return;
    }
    if (auto [it, fresh] = seen.emplace(key, row.where); !fresh) {
        run.fault(where + ": the same row as " + it->second);
        return;
    }
    std::size_t i = found->second;
    const cartridges::row_fields &image_row = r.rows.rows[i];
    row_place p = place_of(r, i, image_row);

    // The number of a reference, where it changed: its name must then be
    // the new number's, if the name changed too.
    const column_meta *changed_reference = nullptr;
    std::int64_t changed_value = 0;
    bool changed_absent = false;
    for (std::size_t f = 0; f < keys.size(); ++f) {
        if (!row.fields[f] || (keys[f].column->row_key && !keys[f].name))
            continue;
        const cartridges::report_key &rk = keys[f];
        const column_meta &c = *rk.column;
        const std::string &given = *row.fields[f];
        const std::string &now = image_row[f];
        // The cell, where it asks for a change.
        auto cell_of = [&](std::string_view text) { return asked{where, rk.key, std::string(text), report, i, key}; };
        if (rk.name) {
            if (same_text(given, now))
                continue;
            asked cell = cell_of(given);
            if (changed_reference == &c)
                run.name_checks.push_back({&c, changed_value, changed_absent, std::move(cell)});
            else
                run.names_given.push_back({&c, std::move(cell)});
            continue;
        }
        if (c.kind == column_kind::label) {
            if (same_text(given, now))
                continue;
            asked cell = cell_of(given);
            if (c.names != nullptr)
                name_change(run, report, p, c, std::move(cell));
            else
                run.fault(described(cell) + ": " + read_only(c, *r.meta));
            continue;
        }
        std::int64_t value = 0;
        number_form form = parse_number(given, value);
        if (form == number_form::bad) {
            run.fault(described(cell_of(given)) + ": " + given + " is not a whole number");
            continue;
        }
        std::int64_t had = 0;
        number_form had_form = parse_number(now, had);
        bool absent = form == number_form::empty;
        if (form != number_form::huge && absent == (had_form == number_form::empty) && (absent || value == had))
            continue;
        asked cell = cell_of(trimmed(given));
        if (c.kind == column_kind::reference) {
            changed_reference = &c;
            changed_value = value;
            changed_absent = absent;
        }
        if (c.stored == nullptr) {
            run.fault(described(cell) + ": " + read_only(c, *r.meta));
            continue;
        }
        if (form == number_form::huge) {
            std::int64_t least = 0;
            std::int64_t most = 0;
            framework::export_detail::value_range(c, least, most);
            run.fault(described(cell) + ": " + cell.given + " is not in " + range_text(least, most));
            continue;
        }
        number_change(run, report, p, c, value, absent, std::move(cell));
    }
}

// The report of a file name ("vl6monparam.csv", any case), the facts file,
// or neither: for a report of the cartridge that this run does not read,
// its game's number in other_game.
enum class file_kind { report, facts, unknown, other_game };
file_kind kind_of_csv(const importer_run &run, const std::string &path, int &report, int &other_game) {
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    for (char &ch : name)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".csv") != 0)
        return file_kind::unknown;
    std::string stem = name.substr(0, name.size() - 4);
    if (name == run.opened.which->facts_file)
        return file_kind::facts;
    report = report_named(run, stem);
    if (report >= 0)
        return file_kind::report;
    for (const cartridges::cartridge &c : cartridges::all)
        for (const framework::game_data *g : c.games)
            for (const framework::report_info &info : g->reports)
                if (stem == info.name) {
                    other_game = g->number;
                    return file_kind::other_game;
                }
    return file_kind::unknown;
}

// The facts given (a key and its text each) against the image's own.
void check_facts(importer_run &run, const std::string &where,
                 const std::vector<std::pair<std::string, std::string>> &given) {
    framework::csv_table table;
    framework::csv_error error;
    framework::read_csv(run.facts_csv, table, error);
    const std::vector<std::string> &keys = table.records[0].fields;
    const std::vector<std::string> &values = table.records[1].fields;
    for (const auto &[key, text] : given) {
        auto k = std::find(keys.begin(), keys.end(), key);
        if (k == keys.end()) {
            run.fault(where + ": " + key + " is not a fact of the image");
            continue;
        }
        const std::string &own_value = values[static_cast<std::size_t>(k - keys.begin())];
        std::int64_t a = 0;
        std::int64_t b = 0;
        bool same =
            same_text(trimmed(text), own_value) || (parse_number(text, a) == number_form::number &&
                                                    parse_number(own_value, b) == number_form::number && a == b);
        if (!same)
            run.fault(where + ", " + key + ": " + std::string(trimmed(text)) + " is not this image's (" +
                      (own_value.empty() ? std::string("none") : own_value) +
                      "); the facts of the image are checked, not changed");
    }
}

void take_csv(importer_run &run, const data_file &file) {
    int report = -1;
    int other_game = 0;
    file_kind kind = kind_of_csv(run, file.path, report, other_game);
    if (kind == file_kind::unknown) {
        run.fault(file.path + ": not a data file of this image: a CSV file is known by its name (" +
                  report_name(run.reports.front()) + ".csv, " + run.opened.which->facts_file +
                  ", ...), a JSON document by its content");
        return;
    }
    if (kind == file_kind::other_game) {
        run.fault(text(file.path, ": a report of game ", other_game, ", which this run does not read"));
        return;
    }
    // A file as vlexport wrote it changes nothing.
    if ((kind == file_kind::report && file.bytes == run.reports[static_cast<std::size_t>(report)].csv) ||
        (kind == file_kind::facts && file.bytes == run.facts_csv))
        return;
    framework::csv_table table;
    framework::csv_error error;
    if (!framework::read_csv(file.bytes, table, error)) {
        run.fault(text(file.path, " line ", error.line, ": ", error.message));
        return;
    }
    if (table.records.empty()) {
        run.fault(file.path + ": no key line: the file is empty");
        return;
    }
    const std::vector<std::string> &header = table.records.front().fields;
    std::string line1 = file.path + " line " + std::to_string(table.records.front().line);
    if (kind == file_kind::facts) {
        if (table.records.size() > 2)
            run.fault(text(file.path, " line ", table.records[2].line, ": the facts of an image are one row"));
        for (std::size_t r = 1; r < table.records.size() && r < 2; ++r) {
            std::vector<std::pair<std::string, std::string>> given;
            for (std::size_t i = 0; i < header.size(); ++i)
                given.emplace_back(std::string(trimmed(header[i])),
                                   i < table.records[r].fields.size() ? table.records[r].fields[i] : "");
            check_facts(run, file.path + " line " + std::to_string(table.records[r].line), given);
        }
        return;
    }
    report_state &r = run.reports[static_cast<std::size_t>(report)];
    parse(r);
    // The key line: keys of the report, each once, its row keys among them.
    std::vector<int> index(header.size(), -1);
    bool good = true;
    for (std::size_t i = 0; i < header.size(); ++i) {
        std::string key(trimmed(header[i]));
        int k = key_index(r.rows.keys, key);
        if (k < 0) {
            run.fault(line1 + ": " + key + " is not a key of " + report_name(r));
            good = false;
            continue;
        }
        if (std::find(index.begin(), index.end(), k) != index.end()) {
            run.fault(line1 + ": the key " + key + " is given twice");
            good = false;
        }
        index[i] = k;
    }
    for (std::size_t k = 0; k < r.rows.keys.size(); ++k)
        if (r.rows.keys[k].column->row_key && !r.rows.keys[k].name &&
            std::find(index.begin(), index.end(), static_cast<int>(k)) == index.end()) {
            run.fault(line1 + ": the key column " + r.rows.keys[k].key + " is missing");
            good = false;
        }
    if (!good)
        return;
    std::map<std::string, std::string> seen;
    for (std::size_t n = 1; n < table.records.size(); ++n) {
        framework::csv_record &record = table.records[n];
        given_row row;
        row.where = file.path + " line " + std::to_string(record.line);
        if (record.fields.size() > header.size()) {
            run.fault(text(row.where, ": ", record.fields.size(), " fields, and the key line has ", header.size()));
            continue;
        }
        // Fields missing at the end of a row are not given.
        row.fields.resize(r.rows.keys.size());
        for (std::size_t i = 0; i < record.fields.size(); ++i)
            row.fields[static_cast<std::size_t>(index[i])] = std::move(record.fields[i]);
        take_row(run, static_cast<std::size_t>(report), row, seen);
    }
}

// A JSON value as the text of a CSV field: a whole number in decimal, a
// text as it is, null as empty; false for anything else.
bool field_of(const nlohmann::json &v, bool number_column, std::string &out) {
    if (v.is_null()) {
        out.clear();
        return true;
    }
    if (v.is_number_unsigned()) {
        out = std::to_string(v.get<std::uint64_t>());
        return number_column;
    }
    if (v.is_number_integer()) {
        out = std::to_string(v.get<std::int64_t>());
        return number_column;
    }
    if (v.is_string()) {
        out = v.get_ref<const std::string &>();
        return true;
    }
    return false;
}

void take_json(importer_run &run, const data_file &file) {
    nlohmann::json doc;
    framework::json_error error;
    if (!framework::parse_json(file.bytes, doc, error)) {
        run.fault(text(file.path, " line ", error.line, ", column ", error.column, ": ", error.message));
        return;
    }
    auto game = doc.is_object() ? doc.find("game") : doc.end();
    auto reports = doc.is_object() ? doc.find("reports") : doc.end();
    // A data package (vlN.datapackage.json) describes the CSV files and
    // holds no values: it says nothing.
    if (auto resources = doc.is_object() ? doc.find("resources") : doc.end();
        game == doc.end() && resources != doc.end() && resources->is_array())
        return;
    if (!doc.is_object() || game == doc.end() || !game->is_number_integer() ||
        (reports != doc.end() && !reports->is_object())) {
        run.fault(file.path +
                  ": not a document as vlexport -j writes it: an object with the game's number "
                  "(\"game\") and its reports (\"reports\")");
        return;
    }
    std::int64_t number = game->get<std::int64_t>();
    const framework::game_data *g = nullptr;
    for (const framework::game_data *candidate : run.opened.which->games)
        if (candidate->number == number && cartridges::is_read(run.opened, *candidate))
            g = candidate;
    if (g == nullptr) {
        run.fault(text(file.path, ": a document of game ", number, ", which this run does not read"));
        return;
    }
    if (auto facts = doc.find("image"); facts != doc.end()) {
        if (!facts->is_object()) {
            run.fault(file.path + ": \"image\" is not an object of the image's facts");
        } else {
            std::vector<std::pair<std::string, std::string>> given;
            for (const auto &[key, value] : facts->items()) {
                std::string text;
                if (!field_of(value, true, text)) {
                    run.fault(file.path + " image, " + key + ": not a number or a text");
                    continue;
                }
                given.emplace_back(key, text);
            }
            check_facts(run, file.path + " image", given);
        }
    }
    if (reports == doc.end())
        return;
    for (const auto &[name, body] : reports->items()) {
        int report = -1;
        for (const framework::report_info &info : g->reports)
            if (name == info.name)
                report = report_named(run, name);
        std::string at = file.path + " " + name;
        if (report < 0) {
            run.fault(text(at, ": not a report of game ", g->number));
            continue;
        }
        auto rows = body.is_object() ? body.find("rows") : body.end();
        if (!body.is_object() || rows == body.end() || !rows->is_array()) {
            run.fault(at + ": not a report as vlexport -j writes it: an object with its rows (\"rows\")");
            continue;
        }
        report_state &r = run.reports[static_cast<std::size_t>(report)];
        parse(r);
        std::map<std::string, std::string> seen;
        std::size_t n = 0;
        for (const nlohmann::json &object : *rows) {
            ++n;
            given_row row;
            row.where = at + " row " + std::to_string(n);
            if (!object.is_object()) {
                run.fault(row.where + ": not an object of keys and values");
                continue;
            }
            row.fields.resize(r.rows.keys.size());
            bool good = true;
            for (const auto &[key, value] : object.items()) {
                int k = key_index(r.rows.keys, key);
                if (k < 0) {
                    run.fault(row.where + ": " + key + " is not a key of " + name);
                    good = false;
                    continue;
                }
                const cartridges::report_key &rk = r.rows.keys[static_cast<std::size_t>(k)];
                bool number_column = rk.column->kind != column_kind::label && !rk.name;
                std::string text;
                if (!field_of(value, number_column, text)) {
                    run.fault(row.where + ", " + key + ": " +
                              (number_column ? "is not a whole number" : "is not a text"));
                    good = false;
                    continue;
                }
                row.fields[static_cast<std::size_t>(k)] = std::move(text);
            }
            if (good)
                take_row(run, static_cast<std::size_t>(report), row, seen);
        }
    }
}

bool is_json(const std::string &bytes) {
    std::size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '{';
}

// ---- References by name, and values a change carries along ----------------------------

// The name of record k of report r as it will be: changed in this run, or
// as the image has it.
std::string_view name_after(const importer_run &run, const report_state &r, std::size_t row, std::size_t name_key) {
    const column_meta &c = *r.rows.keys[name_key].column;
    auto found = run.change_of.find({r.game->number, c.names, r.records[row], -1});
    if (found != run.change_of.end())
        return run.changes[found->second].text;
    return r.rows.rows[row][name_key];
}

// The report a reference refers to, parsed, and the key of its records'
// names; false where either is missing.
bool referred(importer_run &run, const column_meta &c, int &report, std::size_t &name_key) {
    report = c.refers != nullptr ? report_named(run, c.refers) : -1;
    if (report < 0)
        return false;
    report_state &r = run.reports[static_cast<std::size_t>(report)];
    parse(r);
    for (std::size_t i = 0; i < r.rows.keys.size(); ++i)
        if (r.rows.keys[i].column->names != nullptr && !r.rows.keys[i].name) {
            name_key = i;
            return true;
        }
    return false;
}

void resolve_names(importer_run &run) {
    for (by_name &b : run.names_given) {
        std::size_t report = b.cell.report;
        report_state &r = run.reports[report];
        row_place p = place_of(r, b.cell.row, r.rows.rows[b.cell.row]);
        const column_meta &c = *b.column;
        std::string key(b.cell.key.substr(0, b.cell.key.size() - 5));
        if (c.stored == nullptr) {
            run.fault(described(b.cell) + ": names the record that " + key + " refers to, which " +
                      read_only(c, *r.meta));
            continue;
        }
        std::string_view name = name_text(b.cell.given);
        if (name.empty() && c.has_none) {
            number_change(run, report, p, c, 0, true, b.cell);
            continue;
        }
        int target = -1;
        std::size_t name_key = 0;
        if (!referred(run, c, target, name_key)) {
            run.fault(described(b.cell) +
                      ": a name of a record that has no report of its own, which cannot be "
                      "looked up: give " +
                      key + " instead");
            continue;
        }
        report_state &t = run.reports[static_cast<std::size_t>(target)];
        std::int64_t least = 0;
        std::int64_t most = 0;
        framework::export_detail::value_range(c, least, most);
        std::vector<int> matches;
        for (std::size_t row = 0; row < t.rows.rows.size(); ++row) {
            int k = t.records[row];
            if (k < least || k > most || (c.has_none && k == c.none))
                continue;
            if (same_text(name_after(run, t, row, name_key), name))
                matches.push_back(k);
        }
        if (matches.empty()) {
            run.fault(described(b.cell) + ": no record of " + report_name(t) + " is named " + b.cell.given);
        } else if (matches.size() > 1) {
            std::string list;
            for (int k : matches)
                list += (list.empty() ? "" : ", ") + std::to_string(k);
            run.fault(described(b.cell) + ": " + b.cell.given + " is the name of more than one record of " +
                      report_name(t) + " (" + list + "): give " + key + " instead");
        } else {
            number_change(run, report, p, c, matches.front(), false, b.cell);
        }
    }
    for (name_check &check : run.name_checks) {
        int target = -1;
        std::size_t name_key = 0;
        if (!referred(run, *check.column, target, name_key))
            continue;  // read back after writing, as every value is
        std::string key(check.cell.key.substr(0, check.cell.key.size() - 5));
        report_state &t = run.reports[static_cast<std::size_t>(target)];
        std::string expected;
        if (!check.absent)
            for (std::size_t row = 0; row < t.rows.rows.size(); ++row)
                if (t.records[row] == check.value)
                    expected = name_after(run, t, row, name_key);
        if (!same_text(expected, check.cell.given))
            run.fault(text(described(check.cell), ": ", check.cell.given, " is not the name of ", key, " ",
                           number_text(check.value, check.absent), " (", expected.empty() ? "no name" : expected, ")"));
    }
}

// The value stored at a place for a record, as it is now.
std::int64_t value_now(const importer_run &run, const stored_place &place, const storage &s, std::int64_t other) {
    return framework::decoded(place, raw_of(run.image, s), other);
}

// The other value that a change's code reads, as it will be.
std::int64_t other_of(const importer_run &run, const change &ch) {
    const column_meta &c = *ch.column;
    if (c.other == nullptr)
        return 0;
    const report_state &r = run.reports[ch.report];
    value_id other{r.game->number, c.other, ch.at.record, c.other->slot_bits != 0 ? ch.at.slot : -1};
    if (auto found = run.change_of.find(other); found != run.change_of.end())
        return run.changes[found->second].value;
    storage s =
        place_storage(run.image, *c.other, ch.at.record, r.meta->table->record(ch.at.record), c.slot ? ch.at.slot : 0);
    return s.why == absence::stored ? value_now(run, *c.other, s, 0) : 0;
}

// A value whose code reads another value that changes is written again,
// as it is, in the code of the other's new value (game 5's high end of a
// range, when its low end moves).
void carry_dependents(importer_run &run) {
    std::size_t count = run.changes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (run.changes[i].name)
            continue;
        for (std::size_t report = 0; report < run.reports.size(); ++report) {
            report_state &r = run.reports[report];
            if (r.game->number != run.changes[i].id.game)
                continue;
            for (const column_meta &c : r.meta->columns) {
                if (c.other == nullptr || c.other != run.changes[i].column->stored)
                    continue;
                row_place p = run.changes[i].at;
                value_id id{r.game->number, c.stored, p.record, c.stored->slot_bits != 0 ? p.slot : -1};
                if (run.change_of.count(id) != 0)
                    continue;
                storage s = column_storage(run.image, c, *r.meta, p);
                if (s.why != absence::stored)
                    continue;
                change kept;
                kept.id = id;
                kept.report = report;
                kept.column = &c;
                kept.at = p;
                kept.where = s;
                kept.implied_by = static_cast<std::ptrdiff_t>(i);
                storage other =
                    place_storage(run.image, *c.other, p.record, r.meta->table->record(p.record), c.slot ? p.slot : 0);
                kept.value =
                    value_now(run, *c.stored, s, other.why == absence::stored ? value_now(run, *c.other, other, 0) : 0);
                kept.absent = c.has_none && kept.value == c.none;
                const asked &cause = run.changes[i].origins.front();
                kept.origins.push_back({text(report_name(r), " (", cause.row_key, ")"), c.key,
                                        std::to_string(kept.value), report, cause.row, cause.row_key});
                run.change_of.emplace(id, run.changes.size());
                run.changes.push_back(std::move(kept));
            }
        }
    }
}

// The stored bits of every number changed, in its code.
void encode(importer_run &run) {
    for (change &ch : run.changes) {
        if (ch.name)
            continue;
        const stored_place &place = *ch.column->stored;
        std::int64_t now = raw_of(run.image, ch.where);
        if (place.code != nullptr) {
            const char *why = "";
            if (!place.code->encode(ch.value, now, other_of(run, ch), &ch.raw, &why)) {
                if (ch.implied_by >= 0) {
                    const asked &cause = run.changes[static_cast<std::size_t>(ch.implied_by)].origins.front();
                    run.fault(text(described(cause), ": ", cause.given, " would change ", ch.column->key, ", ",
                                   ch.value, " now, which then cannot be stored (", why, "): give ", ch.column->key,
                                   " as well"));
                } else {
                    const asked &a = ch.origins.front();
                    run.fault(text(described(a), ": ", a.given, " cannot be stored: ", why));
                }
            }
        } else {
            ch.raw = ch.value & ((std::int64_t{1} << place.width()) - 1);
        }
    }
}

// Two cells that lie in one place: how, in words.
std::string shared_place(const change &a, const change &b) {
    if (a.name && b.name)
        return "the same stored name";
    if (a.where.lies_in >= 0 && a.where.lies_in == b.where.lies_in && a.column->stored->via == b.column->stored->via)
        return text("record ", a.where.lies_in, " of the records they name");
    return "the same bits";
}

// Which bit of the image which change sets, and to what: two changes that
// set one bit differently are a fault.
using bit_owners = std::unordered_map<std::int64_t, std::pair<std::size_t, bool>>;

bool bit_of(const change &ch, int run_index, int bit) {
    if (ch.name)
        return (ch.codes[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1;
    int offset = run_index == 0 ? 0 : ch.where.runs[0].width;
    return (ch.raw >> (offset + bit)) & 1;
}

void claim_bits(importer_run &run, bit_owners &owners) {
    std::set<std::pair<std::size_t, std::size_t>> said;
    for (std::size_t i = 0; i < run.changes.size(); ++i) {
        const change &ch = run.changes[i];
        for (int r = 0; r < ch.where.count; ++r)
            for (int bit = 0; bit < ch.where.runs[r].width; ++bit) {
                bool value = bit_of(ch, r, bit);
                auto [it, fresh] = owners.emplace(ch.where.runs[r].first + bit, std::make_pair(i, value));
                if (fresh || it->second.second == value || !said.emplace(it->second.first, i).second)
                    continue;
                const change &other = run.changes[it->second.first];
                const asked &a = other.origins.front();
                const asked &b = ch.origins.front();
                run.fault(text(described(a), ": ", a.given, " and ", described(b), ": ", b.given,
                               " are stored in one place (", shared_place(other, ch), ")"));
            }
    }
}

void write_changes(const importer_run &run, unsigned char *image) {
    for (const change &ch : run.changes) {
        if (ch.name) {
            if (!ch.codes.empty())
                std::memcpy(image + ch.where.runs[0].first / 8, ch.codes.data(), ch.codes.size());
            continue;
        }
        int low = ch.where.runs[0].width;
        write_run(image, ch.where.runs[0], static_cast<std::uint32_t>(ch.raw & ((std::int64_t{1} << low) - 1)));
        if (ch.where.count > 1)
            write_run(image, ch.where.runs[1], static_cast<std::uint32_t>(ch.raw >> low));
    }
}

// ---- Opening an image --------------------------------------------------------------------

// Opens bytes as the run's image, its games' runs started, and every
// report of them (each once: the map of games 1 and 2 is in both lists)
// with its CSV view.
void open_reports(const unsigned char *bytes, std::size_t size, char choice, const char *path, importer_run &run,
                  bool facts = true) {
    run.opened = cartridges::open_bytes(bytes, size, choice);
    if (run.opened.which == nullptr)
        cartridges::no_title(path);
    run.image = {bytes, size, framework::rom_base()};
    std::vector<std::pair<const framework::game_data *, framework::game_run *>> games;
    for (const framework::game_data *g : run.opened.which->games)
        if (cartridges::is_read(run.opened, *g))
            games.emplace_back(g, g->start());
    if (facts) {
        run.facts = framework::read_image_facts();
        framework::report *out = framework::report_into(run.facts_csv);
        framework::write_image_facts(out, framework::view::csv, run.facts);
        framework::report_end(out);
    } else {
        std::int64_t at = 0;
        run.facts.header_offset = framework::rom_header(&at) != nullptr ? at : framework::absent;
    }
    for (auto [g, r] : games)
        for (std::size_t k = 0; k < g->reports.size(); ++k) {
            if (report_named(run, g->reports[k].name) >= 0)
                continue;
            report_state state;
            state.game = g;
            state.run = r;
            state.k = k;
            state.meta = &g->reports[k].meta();
            state.csv = cartridges::report_csv(*g, r, k);
            state.keys = cartridges::keys_of(*state.meta);
            state.slot_key = state.keys.size();
            for (std::size_t i = 0; i < state.keys.size(); ++i)
                if (state.keys[i].column->row_key && state.keys[i].column->slot && state.slot_key == state.keys.size())
                    state.slot_key = i;
            run.reports.push_back(std::move(state));
        }
}

void close_reports(importer_run &run) {
    std::vector<std::pair<const framework::game_data *, framework::game_run *>> done;
    for (report_state &r : run.reports) {
        if (std::find(done.begin(), done.end(), std::make_pair(r.game, r.run)) == done.end()) {
            done.emplace_back(r.game, r.run);
        }
        r.run = nullptr;
    }
    for (auto [g, r] : done)
        g->finish(r);
    framework::rom_close();
}

// ---- Reading the copy back -------------------------------------------------------------------

// The change that sets a bit of a place, or -1 for none.
std::ptrdiff_t change_in(const bit_owners &owners, const storage &s) {
    for (int r = 0; r < s.count; ++r)
        for (int bit = 0; bit < s.runs[r].width; ++bit)
            if (auto found = owners.find(s.runs[r].first + bit); found != owners.end())
                return static_cast<std::ptrdiff_t>(found->second.first);
    return -1;
}

// Whether a cell of the copy's reports reads as the text given.
bool reads_as(const cartridges::report_key &key, const std::string &is, const std::string &given) {
    if (key.name || key.column->kind == column_kind::label)
        return same_text(is, given);
    std::int64_t a = 0;
    std::int64_t b = 0;
    number_form fa = parse_number(is, a);
    number_form fb = parse_number(given, b);
    return fa == fb && (fa == number_form::empty || (fa == number_form::number && a == b));
}

struct verifier {
    importer_run &run;
    importer_run &copy;
    const bit_owners &owners;
    std::set<value_id> said;  // each value said once, not on every row that shows it

    // Row i of report n, as the source has it (was) and the copy (is).
    void check_row(std::size_t n, std::size_t i, const cartridges::row_fields &was, const cartridges::row_fields &is);
    void check_report(std::size_t n, const std::vector<std::pair<std::size_t, std::size_t>> &origins);
};

// Every stored value and name of the row: as a change gives it, or as it
// was; one that changed without being given is named with the change it
// shares its place with.
void verifier::check_row(std::size_t n, std::size_t i, const cartridges::row_fields &was,
                         const cartridges::row_fields &is) {
    report_state &before = run.reports[n];
    report_state &after = copy.reports[n];
    const char *name = report_name(before);
    row_place p = place_of(before, i, was);
    const std::vector<cartridges::report_key> &keys = before.keys;
    for (std::size_t f = 0; f < keys.size(); ++f) {
        const column_meta &c = *keys[f].column;
        if (keys[f].name || c.row_key || (c.names == nullptr && c.stored == nullptr))
            continue;
        storage s;
        if (c.names == nullptr) {
            s = column_storage(run.image, c, *before.meta, p);
            if (s.why != absence::stored)
                continue;
        }
        value_id id = id_of(before, c, p);
        if (said.count(id) != 0)
            continue;
        if (auto own = run.change_of.find(id); own != run.change_of.end()) {
            const change &ch = run.changes[own->second];
            std::string expected = ch.name ? ch.text : number_text(ch.value, ch.absent);
            if (!reads_as(keys[f], is[f], expected) && said.insert(id).second)
                run.fault(text(name, " (", cartridges::row_key_of(keys, was), "), ", keys[f].key, ": reads back as ",
                               shown(is[f]), ", not ", shown(expected), " as ", described(ch.origins.front()),
                               " gives it"));
            continue;
        }
        if (is[f] == was[f])
            continue;
        said.insert(id);
        if (c.names != nullptr) {
            framework::name_place place = before.game->name_at(after.run, c.names, p.record);
            s.runs[0] = {(run.image.base + place.offset) * 8, place.offset >= 0 ? place.length * 8 : 0};
            s.count = 1;
        }
        std::ptrdiff_t by = change_in(owners, s);
        std::string what =
            text(name, " (", cartridges::row_key_of(keys, was), "), ", keys[f].key, ": would change from ",
                 shown(was[f]), " to ", shown(is[f]), ", which no data file asks for");
        if (by < 0) {
            run.fault(what);
            continue;
        }
        const change &cause = run.changes[static_cast<std::size_t>(by)];
        change here;
        here.name = c.names != nullptr;
        here.column = &c;
        here.where = s;
        run.fault(
            text(what, ": it is stored with ", described(cause.origins.front()), " (", shared_place(cause, here), ")"));
    }
}

// Report n of the copy against the source's: the rows that differ, and
// those that asked for a change (origins: the change and its cell).
void verifier::check_report(std::size_t n, const std::vector<std::pair<std::size_t, std::size_t>> &origins) {
    report_state &before = run.reports[n];
    report_state &after = copy.reports[n];
    if (after.csv == before.csv && origins.empty())
        return;
    split(before);
    split(after);
    if (before.lines.size() != after.lines.size()) {
        parse(before);
        parse(after);
        const char *name = report_name(before);
        for (const auto &[key, row] : before.rows.by_key)
            if (after.rows.by_key.count(key) == 0)
                run.fault(text(name, " (", key, "): would no longer be read"));
        for (const auto &[key, row] : after.rows.by_key)
            if (before.rows.by_key.count(key) == 0)
                run.fault(text(name, " (", key, "): would be read as a new row"));
        return;
    }
    std::vector<bool> asked_row(before.lines.size(), false);
    for (auto [c, o] : origins)
        asked_row[run.changes[c].origins[o].row] = true;
    for (std::size_t i = 0; i < before.lines.size(); ++i) {
        if (before.lines[i] == after.lines[i] && !asked_row[i])
            continue;
        cartridges::row_fields was = fields_of(before, before.lines[i]);
        cartridges::row_fields is = fields_of(after, after.lines[i]);
        if (cartridges::row_key_of(before.keys, was) != cartridges::row_key_of(after.keys, is)) {
            run.fault(text(report_name(before), " (", cartridges::row_key_of(before.keys, was),
                           "): would be read as another row (", cartridges::row_key_of(after.keys, is), ")"));
            continue;
        }
        check_row(n, i, was, is);
        // Every cell that asked for a change reads back as given (a
        // reference given by its name, too).
        for (auto [c, o] : origins) {
            const asked &a = run.changes[c].origins[o];
            int f = key_index(after.keys, a.key);
            if (a.row != i || f < 0)
                continue;
            const std::string &now = is[static_cast<std::size_t>(f)];
            if (!reads_as(after.keys[static_cast<std::size_t>(f)], now, a.given))
                run.fault(text(described(a), ": ", shown(a.given), " reads back as ", shown(now)));
        }
    }
}

// Reads the copy's reports against the source's and what was asked.
void verify(importer_run &run, importer_run &copy, const bit_owners &owners) {
    if (copy.opened.which != run.opened.which || copy.facts.header_offset != run.facts.header_offset ||
        copy.image.base != run.image.base) {
        run.fault("the changes would make the image read as another one: its title or header moves");
        return;
    }
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> origins(run.reports.size());
    for (std::size_t c = 0; c < run.changes.size(); ++c)
        if (run.changes[c].implied_by < 0)
            for (std::size_t o = 0; o < run.changes[c].origins.size(); ++o)
                origins[run.changes[c].origins[o].report].emplace_back(c, o);
    verifier v{run, copy, owners, {}};
    for (std::size_t n = 0; n < run.reports.size(); ++n)
        v.check_report(n, origins[n]);
}

// The bytes of the image file that the changes write (and, where the
// checksum is set, its four bytes), in order, as they are before.
void save_written(const importer_run &run, original_bytes &before) {
    std::vector<std::int64_t> &bytes = before.at;
    for (const change &ch : run.changes)
        for (int r = 0; r < ch.where.count; ++r)
            for (std::int64_t b = ch.where.runs[r].first / 8; b * 8 < ch.where.runs[r].first + ch.where.runs[r].width;
                 ++b)
                bytes.push_back(b);
    if (run.facts.header_offset != framework::absent)
        for (std::int64_t b = run.facts.header_offset + 28; b < run.facts.header_offset + 32; ++b)
            bytes.push_back(b);
    std::sort(bytes.begin(), bytes.end());
    bytes.erase(std::unique(bytes.begin(), bytes.end()), bytes.end());
    before.was.clear();
    for (std::int64_t b : bytes)
        before.was.push_back(run.image.bytes[b]);
}

// What the checksum of the contents gains where bytes change: the sum of
// the differences over a part of the contents (offsets from `begin`), as
// the checksum sums bytes, so that the sum of the source and that of the
// changes make the new image's.
struct checksum_change {
    const unsigned char *image;
    const original_bytes *before;
    std::int64_t begin;
};

std::uint64_t difference_sum(void *context, std::int64_t offset, std::int64_t n) {
    auto *c = static_cast<checksum_change *>(context);
    const std::vector<std::int64_t> &at = c->before->at;
    std::uint64_t sum = 0;
    for (auto b = std::lower_bound(at.begin(), at.end(), c->begin + offset);
         b != at.end() && *b < c->begin + offset + n; ++b)
        sum += 0x10000u + c->image[*b] - c->before->was[static_cast<std::size_t>(b - at.begin())];
    return sum & 0xFFFF;
}

// The checksum and its complement in the header, made to match the
// changed contents. With the complement's bits all set and the checksum
// 0, their four bytes sum as any matching pair does, so the sum of the
// contents then is the checksum to store: the source's sum and what the
// changed bytes (those four among them) add to it.
void set_checksum(const importer_run &run, unsigned char *image, const original_bytes &before) {
    unsigned char *h = image + run.facts.header_offset;
    h[28] = 0xFF;
    h[29] = 0xFF;
    h[30] = 0;
    h[31] = 0;
    // The contents as read_image_facts sums them.
    std::int64_t begin = run.facts.copier_header > 0 ? run.facts.copier_header : 0;
    std::int64_t size = run.facts.image_size > begin ? run.facts.image_size - begin : 0;
    checksum_change change{image, &before, begin};
    std::uint32_t sum = (static_cast<std::uint32_t>(run.facts.checksum_computed) +
                         framework::cartridge_checksum(size, difference_sum, &change)) &
                        0xFFFF;
    h[30] = static_cast<unsigned char>(sum & 0xFF);
    h[31] = static_cast<unsigned char>(sum >> 8);
    h[28] = static_cast<unsigned char>(~sum & 0xFF);
    h[29] = static_cast<unsigned char>((~sum >> 8) & 0xFF);
}

}  // namespace

bool import_data(const char *source_path, unsigned char *image, std::size_t size, char choice,
                 const std::vector<data_file> &files, bool &changed, original_bytes &before, faults &found) {
    importer_run run;
    run.found = &found;
    open_reports(image, size, choice, source_path, run);

    for (const data_file &file : files) {
        if (is_json(file.bytes))
            take_json(run, file);
        else
            take_csv(run, file);
    }
    resolve_names(run);
    carry_dependents(run);
    encode(run);
    bit_owners owners;
    claim_bits(run, owners);
    close_reports(run);
    changed = !run.changes.empty();
    if (found.count > 0 || !changed)
        return found.count == 0;

    // The changes written into the image itself; it reads as it was where
    // the source is asked for.
    save_written(run, before);
    write_changes(run, image);
    run.image.before = &before;
    bool any = false;
    for (std::size_t i = 0; i < before.at.size() && !any; ++i)
        any = image[before.at[i]] != before.was[i];
    if (run.facts.header_offset != framework::absent && any)
        set_checksum(run, image, before);

    importer_run copy;
    copy.found = &found;
    // The copy's checksum is the one set_checksum made (the facts of the
    // copy are not read again).
    open_reports(image, size, choice, source_path, copy, false);
    verify(run, copy, owners);
    close_reports(copy);
    return found.count == 0;
}

void original_bytes::restore(unsigned char *image) const {
    for (std::size_t i = 0; i < at.size(); ++i)
        image[at[i]] = was[i];
}

}  // namespace importer
