// vldiff: what changed between two images of one game, or between an image
// and a patch of it (IPS or BPS, told by its first bytes), as data: every
// value of every report that differs (vlNdiff.csv), and every run of bytes
// that differs with the report, record and field it lies in (vlNbytes.csv);
// with -j both in one JSON document (vlNdiff.json). Exit status as diff's:
// 0 identical, 1 different, 2 trouble.
//
// The run: command line; both files read whole (the second patched onto a
// copy of the first where it is a patch); each image opened in memory as
// its game, its facts and the rows of every report of the game read; the
// rows matched by their keys, the bytes compared at equal ROM offsets and
// placed by where the reports' values are stored; the files; the status.
#include "cartridges.h"
#include "package.h"
#include "rows.h"

#include "framework/analyzer.h"
#include "framework/export.h"
#include "framework/file_identity.h"
#include "framework/files.h"
#include "framework/image_facts.h"
#include "framework/patch.h"
#include "framework/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>


namespace {

using cartridges::report_rows;
using cartridges::row_fields;
using framework::column_meta;
using framework::report;
using framework::report_meta;
using framework::report_text;

constexpr int status_same = 0;
constexpr int status_different = 1;
constexpr int status_trouble = 2;

void text(report *out, std::string_view s) { framework::report_write(out, s.data(), s.size()); }

void decimal(report *out, std::int64_t n) {
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    framework::report_write(out, digits, static_cast<std::size_t>(length));
}

// ---- The inputs ------------------------------------------------------------------

struct input {
    std::FILE *fp = nullptr;  // kept open, so that no output replaces it
    framework::file_block data;
    std::size_t size = 0;
    std::span<const unsigned char> bytes() const { return {data.get(), size}; }
};

void read_whole(const char *path, input &in) {
    in.fp = framework::open_input(path);
    if (in.fp == nullptr)
        framework::error_exit("Invalid ROM-Image file - %s", path);
    std::int64_t size = framework::file_size(in.fp);
    if (size < 0)
        framework::error_exit("Fatal error in fseek():");
    in.size = static_cast<std::size_t>(size);
    in.data = framework::block_for(in.size);
    framework::read_whole(in.fp, in.size, in.data.get());
}

// ---- One image as its game's data -----------------------------------------------

// A report compared: of which game, its number in the game's list (the
// image's facts: none), its meta data.
struct compared {
    const char *name;
    const framework::game_data *game;  // null for the image's facts
    std::size_t k;
    const report_meta *meta;
};

struct side {
    const unsigned char *bytes;
    std::int64_t size;
    std::int64_t base;        // the rom base: file offset of ROM offset 0
    std::int64_t header_rom;  // ROM offset of the internal header; -1 without one
    framework::image_facts facts;
    const std::vector<compared> *reports;
    // Each report compared as its CSV view, read back into rows on first
    // use: a report whose text is the other image's has no differences,
    // and most are never read back.
    std::vector<std::string> csv;
    mutable std::vector<std::unique_ptr<report_rows>> parsed;

    // The byte at a ROM offset, and whether the image has it.
    bool has(std::int64_t rom) const { return rom + base >= 0 && rom + base < size; }
    unsigned byte_at(std::int64_t rom) const { return has(rom) ? bytes[rom + base] : 0; }

    const report_rows &rows(std::size_t r) const {
        if (parsed[r] == nullptr) {
            const compared &c = (*reports)[r];
            parsed[r] = std::make_unique<report_rows>(cartridges::rows_from_csv(
                cartridges::keys_of(*c.meta), csv[r], c.game != nullptr ? c.name : "the image's facts"));
        }
        return *parsed[r];
    }
};

// Reads the facts and every report of the games of `opened` from the image
// that is open.
void read_side(side &s, const cartridges::opened &opened, const std::vector<compared> &reports) {
    s.facts = framework::read_image_facts();
    s.base = framework::rom_base();
    std::int64_t at = 0;
    s.header_rom = framework::rom_header(&at) != nullptr ? at - s.base : -1;
    s.reports = &reports;
    s.csv.assign(reports.size(), std::string());
    s.parsed.resize(reports.size());
    report *out = framework::report_into(s.csv[0]);
    framework::write_image_facts(out, framework::view::csv, s.facts);
    framework::report_end(out);
    for (const framework::game_data *g : opened.which->games) {
        if (!cartridges::is_read(opened, *g))
            continue;
        framework::game_run *run = g->start();
        for (std::size_t r = 1; r < reports.size(); ++r)
            if (reports[r].game == g) {
                out = framework::report_into(s.csv[r]);
                g->write(run, reports[r].k, out, framework::view::csv);
                framework::report_end(out);
            }
        g->finish(run);
    }
    framework::rom_close();
}

// The reports of the games read, each once (the map of games 1 and 2 is in
// both games' lists), after the image's facts.
std::vector<compared> reports_of(const cartridges::opened &opened) {
    std::vector<compared> list{{"", nullptr, 0, &framework::image_facts_meta()}};
    for (const framework::game_data *g : opened.which->games) {
        if (!cartridges::is_read(opened, *g))
            continue;
        for (std::size_t k = 0; k < g->reports.size(); ++k) {
            bool seen = false;
            for (const compared &c : list)
                seen = seen || std::strcmp(c.name, g->reports[k].name) == 0;
            if (!seen)
                list.push_back({g->reports[k].name, g, k, &g->reports[k].meta()});
        }
    }
    return list;
}

// ---- The columns of the files ----------------------------------------------------

// The key columns of every report of every game, each once, in the order
// first met: the fixed columns that say which row a line is of.
std::vector<std::string> row_key_names() {
    std::vector<std::string> names;
    for (const cartridges::cartridge &c : cartridges::all)
        for (const framework::game_data *g : c.games)
            for (const framework::report_info &r : g->reports)
                for (const column_meta &col : r.meta().columns)
                    if (col.row_key && std::find(names.begin(), names.end(), col.key) == names.end())
                        names.emplace_back(col.key);
    return names;
}

// For each report, where each of the fixed key columns is among its keys
// (-1: the report has no such column).
std::vector<int> key_places(const std::vector<std::string> &key_names, const std::vector<cartridges::report_key> &keys) {
    std::vector<int> at(key_names.size(), -1);
    for (std::size_t n = 0; n < key_names.size(); ++n)
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i].column->row_key && !keys[i].name && keys[i].key == key_names[n])
                at[n] = static_cast<int>(i);
    return at;
}

// ---- The values that differ ------------------------------------------------------

enum class change { changed, added, removed };

const char *change_name(change c) {
    return c == change::changed ? "changed" : c == change::added ? "added" : "removed";
}

struct value_line {
    std::size_t report;
    const row_fields *row;  // the row whose key columns the line shows
    std::size_t key;        // the field that differs
    change what;
    const std::string *before;  // null where the first image has no such row
    const std::string *after;
};

std::vector<value_line> differing_values(const std::vector<compared> &reports, const side &a, const side &b) {
    std::vector<value_line> lines;
    for (std::size_t r = 0; r < reports.size(); ++r) {
        if (a.csv[r] == b.csv[r])
            continue;
        const report_rows &ra = a.rows(r);
        const report_rows &rb = b.rows(r);
        auto whole_row = [&](const row_fields &row, change what) {
            for (std::size_t i = 0; i < ra.keys.size(); ++i)
                if (!(ra.keys[i].column->row_key && !ra.keys[i].name))
                    lines.push_back({r, &row, i, what, what == change::added ? nullptr : &row[i],
                                     what == change::added ? &row[i] : nullptr});
        };
        // Rows of the same key are mostly at the same place in both.
        auto same_key = [&](const row_fields &x, const row_fields &y) {
            for (std::size_t i = 0; i < ra.keys.size(); ++i)
                if (ra.keys[i].column->row_key && !ra.keys[i].name && x[i] != y[i])
                    return false;
            return true;
        };
        bool in_step = ra.rows.size() == rb.rows.size();
        for (std::size_t n = 0; n < ra.rows.size(); ++n) {
            const row_fields &row = ra.rows[n];
            const row_fields *then = nullptr;
            if (n < rb.rows.size() && same_key(row, rb.rows[n])) {
                then = &rb.rows[n];
            } else {
                in_step = false;
                auto other = rb.by_key.find(cartridges::row_key_of(ra.keys, row));
                then = other != rb.by_key.end() ? &rb.rows[other->second] : nullptr;
            }
            if (then == nullptr) {
                whole_row(row, change::removed);
                continue;
            }
            for (std::size_t i = 0; i < ra.keys.size(); ++i)
                if (row[i] != (*then)[i])
                    lines.push_back({r, &row, i, change::changed, &row[i], &(*then)[i]});
        }
        for (std::size_t n = 0; n < rb.rows.size() && !in_step; ++n)
            if (!ra.by_key.contains(cartridges::row_key_of(rb.keys, rb.rows[n])))
                whole_row(rb.rows[n], change::added);
    }
    return lines;
}

// ---- The bytes that differ -------------------------------------------------------

// Where a byte lies: in a stored value of a row (field), in a record of a
// report but in none of its values (record), in the internal header (a
// fact's bytes, or none), in the copier header, or outside all of these.
enum class place { field, record, header, copier_header, outside };

const char *place_name(place p) {
    switch (p) {
    case place::field:
        return "field";
    case place::record:
        return "record";
    case place::header:
        return "header";
    case place::copier_header:
        return "copier_header";
    case place::outside:
        break;
    }
    return "outside";
}

struct owner {
    place where;
    int report;  // -1: none
    int record;  // the record's number; -1: none
    int row;     // the row of the report whose keys the line shows; -1: none
    int key;     // the field; -1: none
    int slot = -1;       // the slot of the record's block (0 for a table's record)
    bool other = false;  // the row is the other image's (the first has none of its key)

    // An owner is its place, report, record, slot and field; its row is
    // found from those once its lines are known.
    auto tie() const { return std::tuple(static_cast<int>(where), report, record, slot, key); }
    bool operator==(const owner &o) const { return tie() == o.tie(); }
    bool operator<(const owner &o) const { return tie() < o.tie(); }
};

// The bytes that differ, by ROM offset, from the first image's or the
// other's first byte (a copier header included) to the last byte of
// either: each with the bits that differ (all of them where only one image
// has the byte), in rising order.
struct byte_changes {
    std::vector<std::int64_t> at;
    std::vector<unsigned char> mask;

    // The first change at or after ROM offset o.
    std::size_t from(std::int64_t o) const {
        return static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), o) - at.begin());
    }
    unsigned bits(std::int64_t o) const {
        std::size_t i = from(o);
        return i < at.size() && at[i] == o ? mask[i] : 0;
    }
};

byte_changes compare_bytes(const side &a, const side &b) {
    byte_changes c;
    std::int64_t low = std::min(-a.base, -b.base);
    std::int64_t high = std::max(a.size - a.base, b.size - b.base);
    // Where both images have bytes, those that differ, found a block at a
    // time; elsewhere every byte that one of them has.
    std::int64_t both_low = std::max(-a.base, -b.base);
    std::int64_t both_high = std::min(a.size - a.base, b.size - b.base);
    auto only_one = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t o = from; o < to; ++o)
            if (a.has(o) || b.has(o)) {
                c.at.push_back(o);
                c.mask.push_back(0xFF);
            }
    };
    if (both_low >= both_high) {
        only_one(low, high);
        return c;
    }
    only_one(low, both_low);
    constexpr std::int64_t block = 4096;
    const unsigned char *pa = a.bytes + a.base;
    const unsigned char *pb = b.bytes + b.base;
    for (std::int64_t o = both_low; o < both_high; o += block) {
        std::int64_t n = std::min(block, both_high - o);
        if (std::memcmp(pa + o, pb + o, static_cast<std::size_t>(n)) == 0)
            continue;
        for (std::int64_t k = o; k < o + n; ++k)
            if (pa[k] != pb[k]) {
                c.at.push_back(k);
                c.mask.push_back(static_cast<unsigned char>(pa[k] ^ pb[k]));
            }
    }
    only_one(both_high, high);
    return c;
}

// The rows of each record of a report, in order (a table's record has
// one, a block a row per slot); a block without slots has none.
std::vector<std::vector<int>> rows_by_record(const report_rows &rows, int count) {
    std::vector<std::vector<int>> by(static_cast<std::size_t>(count > 0 ? count : 0));
    int no = -1, slot = -1;
    for (std::size_t i = 0; i < rows.keys.size(); ++i) {
        const column_meta &c = *rows.keys[i].column;
        if (c.row_key && !rows.keys[i].name && !c.slot && no < 0)
            no = static_cast<int>(i);
        if (c.row_key && c.slot && slot < 0)
            slot = static_cast<int>(i);
    }
    for (std::size_t r = 0; r < rows.rows.size() && no >= 0; ++r) {
        const row_fields &row = rows.rows[r];
        if (slot >= 0 && row[static_cast<std::size_t>(slot)].empty())
            continue;
        long k = std::strtol(row[static_cast<std::size_t>(no)].c_str(), nullptr, 10);
        if (k >= 0 && k < count)
            by[static_cast<std::size_t>(k)].push_back(static_cast<int>(r));
    }
    return by;
}

// The rows of each record of a report's CSV view, counted from its text
// (the record's number leads each row) without reading it back.
std::vector<int> rows_per_record(const std::string &csv, int count) {
    std::vector<int> rows(static_cast<std::size_t>(count > 0 ? count : 0), 0);
    std::size_t i = csv.find('\n');
    while (i != std::string::npos && i + 1 < csv.size()) {
        ++i;
        long no = 0;
        bool digits = false;
        while (i < csv.size() && csv[i] >= '0' && csv[i] <= '9') {
            no = no * 10 + (csv[i++] - '0');
            digits = true;
            if (no > count)
                break;
        }
        if (digits && no < count)
            ++rows[static_cast<std::size_t>(no)];
        // To the end of the row: a line end outside quotes.
        bool quoted = false;
        for (; i < csv.size() && (quoted || csv[i] != '\n'); ++i)
            if (csv[i] == '"')
                quoted = !quoted;
    }
    return rows;
}

// The bits of a run, from the bytes of an image at a ROM offset.
std::uint32_t bits_at(const side &s, std::int64_t rom, framework::bits run, int extra) {
    int first = run.first_bit() + extra;
    std::uint64_t v = 0;
    for (int k = 0; k * 8 < first % 8 + run.width; ++k)
        v |= std::uint64_t{s.byte_at(rom + first / 8 + k)} << (8 * k);
    return static_cast<std::uint32_t>((v >> (first % 8)) & ((std::uint64_t{1} << run.width) - 1));
}

// Every differing byte that a run of bits takes, with the owner given.
void mark_run(const byte_changes &c, std::int64_t rom, int first_bit, int width, const owner &who,
              std::vector<std::pair<std::int64_t, owner>> &owned) {
    for (int bit = first_bit; bit < first_bit + width;) {
        int in_byte = std::min(8 - bit % 8, first_bit + width - bit);
        std::int64_t o = rom + bit / 8;
        unsigned mask = ((1u << in_byte) - 1) << (bit % 8);
        if ((c.bits(o) & mask) != 0)
            owned.emplace_back(o, who);
        bit += in_byte;
    }
}

// The owners of the differing bytes that lie in the reports' records, as
// the image s places them (which record a value lies in, and whether it
// is stored at all, can depend on the record's other bits).
void mark_records(const std::vector<compared> &reports, const side &s, const byte_changes &c,
                  std::vector<std::pair<std::int64_t, owner>> &owned) {
    for (std::size_t r = 1; r < reports.size(); ++r) {
        const report_meta &meta = *reports[r].meta;
        const framework::table_place *t = meta.table;
        if (t == nullptr || t->count <= 0)
            continue;
        // A report none of whose tables holds a differing byte is left as
        // it is (a map region's extent is known from its rows alone).
        bool touched = t->record_size == 0 || c.from(t->record(0)) != c.from(t->record(t->count - 1) + t->record_size);
        for (const column_meta &col : meta.columns) {
            const framework::stored_place *sp = col.stored;
            if (sp == nullptr)
                continue;
            for (const framework::table_place *o :
                 {sp->low.in, sp->high.in, sp->via != nullptr ? sp->via->table : nullptr})
                touched = touched || (o != nullptr && o->count > 0 &&
                                      c.from(o->record(0)) != c.from(o->record(o->count - 1) + o->record_size));
        }
        if (!touched)
            continue;
        std::vector<int> rows = rows_per_record(s.csv[r], t->count);
        std::vector<cartridges::report_key> keys = cartridges::keys_of(meta);
        int ri = static_cast<int>(r);
        bool remote = false;  // values that lie in tables of their own, or in other records
        for (const column_meta &col : meta.columns)
            remote = remote || (col.stored != nullptr && (col.stored->via != nullptr || col.stored->low.in != nullptr ||
                                                          col.stored->high.in != nullptr));
        for (int k = 0; k < t->count; ++k) {
            int of = rows[static_cast<std::size_t>(k)];
            std::int64_t rec = t->record(k);
            // The record's own bytes: those of its size, or (a map region)
            // those its values take.
            std::int64_t end = rec + t->record_size;
            for (const column_meta &col : meta.columns)
                if (col.stored != nullptr && col.stored->via == nullptr && col.stored->low.in == nullptr) {
                    int slots = col.slot ? of : 1;
                    int last = col.stored->low.first_bit() + (slots - 1) * col.stored->slot_bits +
                               col.stored->low.width;
                    end = std::max(end, rec + (last + 7) / 8);
                }
            owner in_record{place::record, ri, k, -1, -1};
            for (std::size_t d = c.from(rec); d < c.at.size() && c.at[d] < end; ++d)
                owned.emplace_back(c.at[d], in_record);
            if (!remote && c.from(rec) == c.from(end))
                continue;  // nothing of the record differs, and its values lie in it

            for (std::size_t i = 0; i < keys.size(); ++i) {
                const cartridges::report_key &key = keys[i];
                const column_meta &col = *key.column;
                const framework::stored_place *sp = col.stored;
                if (sp == nullptr || key.name)
                    continue;
                bool fixed = false;
                for (const framework::fixed_value &f : col.fixed)
                    fixed = fixed || f.record == k;
                if (fixed)
                    continue;
                int slots = col.slot ? of : 1;
                for (int q = 0; q < slots; ++q) {
                    if (col.condition != nullptr) {
                        std::int64_t held = bits_at(s, rec, col.condition->low, q * col.condition->slot_bits);
                        if ((held == col.wanted) == col.wanted_not)
                            continue;
                    }
                    std::int64_t base = rec;
                    if (sp->via != nullptr) {
                        std::int64_t index = sp->via->fixed != nullptr ? sp->via->fixed[k]
                                                                       : bits_at(s, rec, sp->via->index, 0);
                        if (index < 0 || index >= sp->via->table->count)
                            continue;
                        base = sp->via->table->record(static_cast<int>(index));
                    }
                    owner who{place::field, ri, k, -1, static_cast<int>(i), q};
                    std::int64_t low_at = sp->low.in != nullptr ? sp->low.in->record(k) : base;
                    mark_run(c, low_at, sp->low.first_bit() + q * sp->slot_bits, sp->low.width, who, owned);
                    if (sp->high.width > 0) {
                        std::int64_t high_at = sp->high.in != nullptr ? sp->high.in->record(k) : base;
                        mark_run(c, high_at, sp->high.first_bit(), sp->high.width, who, owned);
                    }
                }
            }
        }
        // The records of the tables of their own that values lie in (an
        // entry per record, or records that records name): their bytes are
        // the report's too.
        for (const column_meta &col : meta.columns) {
            const framework::stored_place *sp = col.stored;
            if (sp == nullptr)
                continue;
            const framework::table_place *own[] = {sp->low.in, sp->high.in, sp->via != nullptr ? sp->via->table : nullptr};
            for (const framework::table_place *o : own) {
                if (o == nullptr)
                    continue;
                for (int k = 0; k < o->count; ++k) {
                    owner in_entry{place::record, ri, o == own[2] ? -1 : k, -1, -1};
                    std::int64_t end = o->record(k) + o->record_size;
                    for (std::size_t d = c.from(o->record(k)); d < c.at.size() && c.at[d] < end; ++d)
                        owned.emplace_back(c.at[d], in_entry);
                }
            }
        }
    }
}

// The internal header's bytes: each fact's, or the header's.
void mark_header(const side &s, const byte_changes &c, const report_rows &facts,
                 std::vector<std::pair<std::int64_t, owner>> &owned) {
    if (s.header_rom < 0)
        return;
    for (std::int64_t b = 0; b < static_cast<std::int64_t>(framework::header_size); ++b) {
        std::int64_t o = s.header_rom + b;
        if (c.bits(o) == 0)
            continue;
        owner who{place::header, 0, -1, -1, -1};
        for (const framework::header_field &f : framework::header_fields)
            if (b >= f.byte && b < f.byte + f.length)
                for (std::size_t i = 0; i < facts.keys.size(); ++i)
                    if (facts.keys[i].key == f.key)
                        who = {place::field, 0, -1, 0, static_cast<int>(i)};
        owned.emplace_back(o, who);
    }
}

struct byte_line {
    std::int64_t run;  // ROM offset of the run the part lies in
    std::int64_t offset;  // ROM offset of the part
    std::int64_t length;
    change what;
    owner who;
};

// The runs of differing bytes, each in parts of the bytes that one set of
// owners has: a line for each owner of a part. Where a field holds
// changed bits, its record and the header are not told besides it.
std::vector<byte_line> byte_lines(const std::vector<compared> &reports, const side &a, const side &b,
                                  const byte_changes &c) {
    std::vector<std::pair<std::int64_t, owner>> owned;
    mark_records(reports, a, c, owned);
    mark_records(reports, b, c, owned);
    mark_header(a, c, a.rows(0), owned);
    if (b.header_rom != a.header_rom)
        mark_header(b, c, a.rows(0), owned);
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());

    // The owners of byte o: its fields where it has any, else its record,
    // else the header, else where it lies.
    std::size_t next = 0;
    auto owners_of = [&](std::int64_t o) {
        while (next < owned.size() && owned[next].first < o)
            ++next;
        std::vector<owner> all;
        for (std::size_t i = next; i < owned.size() && owned[i].first == o; ++i)
            all.push_back(owned[i].second);
        for (place p : {place::field, place::record, place::header}) {
            std::vector<owner> these;
            for (const owner &w : all)
                if (w.where == p)
                    these.push_back(w);
            if (!these.empty())
                return these;
        }
        return std::vector<owner>{{o < 0 ? place::copier_header : place::outside, -1, -1, -1, -1}};
    };

    std::vector<byte_line> lines;
    std::int64_t run = 0;
    std::vector<owner> part;
    std::int64_t part_start = 0;
    change part_change = change::changed;
    auto close_part = [&](std::int64_t end) {
        for (const owner &w : part)
            lines.push_back({run, part_start, end - part_start, part_change, w});
        part.clear();
    };
    bool in_run = false;
    for (std::size_t d = 0; d <= c.at.size(); ++d) {
        // A run ends where the next differing byte is not the next byte.
        if (in_run && (d == c.at.size() || c.at[d] != c.at[d - 1] + 1)) {
            close_part(c.at[d - 1] + 1);
            in_run = false;
        }
        if (d == c.at.size())
            break;
        std::int64_t o = c.at[d];
        change what = a.has(o) && b.has(o) ? change::changed : a.has(o) ? change::removed : change::added;
        std::vector<owner> here = owners_of(o);
        if (!in_run) {
            run = o;
            in_run = true;
        } else if (here != part || what != part_change) {
            close_part(o);
        } else {
            continue;
        }
        part = std::move(here);
        part_start = o;
        part_change = what;
    }

    // The row of each field's line: its record's and slot's in the first
    // image, or else in the other (and then the first's row of the same
    // key, where it has one).
    std::vector<std::vector<std::vector<int>>> in_a(reports.size()), in_b(reports.size());
    for (byte_line &l : lines) {
        owner &w = l.who;
        if (w.where != place::field || w.report <= 0 || w.record < 0)
            continue;
        std::size_t r = static_cast<std::size_t>(w.report);
        int count = reports[r].meta->table->count;
        auto row_in = [&](const side &s, std::vector<std::vector<int>> &by) {
            if (by.empty())
                by = rows_by_record(s.rows(r), count);
            const std::vector<int> &of = by[static_cast<std::size_t>(w.record)];
            return w.slot < static_cast<int>(of.size()) ? of[static_cast<std::size_t>(w.slot)] : -1;
        };
        w.row = row_in(a, in_a[r]);
        if (w.row >= 0)
            continue;
        int other_row = row_in(b, in_b[r]);
        if (other_row < 0)
            continue;
        auto same = a.rows(r).by_key.find(
            cartridges::row_key_of(b.rows(r).keys, b.rows(r).rows[static_cast<std::size_t>(other_row)]));
        w.other = same == a.rows(r).by_key.end();
        w.row = w.other ? other_row : static_cast<int>(same->second);
    }
    return lines;
}

// ---- Writing ---------------------------------------------------------------------

struct results {
    const std::vector<compared> *reports;
    const std::vector<std::string> *key_names;
    std::vector<std::vector<int>> key_at;  // per report: key_places
    const side *a;
    const side *b;
    std::vector<value_line> values;
    std::vector<byte_line> bytes;
    std::int64_t bytes_differing;
};

std::string name_of(const results &res, int r, const std::string &facts_name) {
    return r == 0 ? facts_name : std::string((*res.reports)[static_cast<std::size_t>(r)].name);
}

// A value in JSON: a number as it is, a text as a string, an absent value
// (or a row that the image lacks) null.
void json_value(report *out, const std::string *v, cartridges::field_type type) {
    if (v == nullptr || v->empty())
        text(out, "null");
    else if (type == cartridges::field_type::string)
        framework::json_string(out, *v);
    else
        text(out, *v);
}

// The heading of a report's field, in UTF-8.
std::string heading_of(const report_rows &rows, std::size_t key) {
    return cartridges::utf8_of_sjis(rows.keys[key].column->heading);
}

cartridges::field_type type_of(const cartridges::report_key &k) {
    if (k.name || k.column->kind == framework::column_kind::label)
        return cartridges::field_type::string;
    return k.column->kind == framework::column_kind::marked ? cartridges::field_type::boolean
                                                            : cartridges::field_type::integer;
}

// The values of the fixed key columns of a row of report r (empty where
// it has none); a record without a row gives its number alone.
std::vector<std::string> keys_shown(const results &res, std::size_t r, const row_fields *row, int record) {
    std::vector<std::string> shown(res.key_names->size());
    for (std::size_t n = 0; n < shown.size(); ++n) {
        int at = res.key_at[r][n];
        if (row != nullptr && at >= 0)
            shown[n] = (*row)[static_cast<std::size_t>(at)];
    }
    if (row == nullptr && record >= 0 && !shown.empty())
        shown[0] = std::to_string(record);
    return shown;
}

const row_fields *row_of(const results &res, const owner &w, const side *&from) {
    from = w.other ? res.b : res.a;
    if (w.row < 0 || w.report < 0)
        return nullptr;
    const report_rows &rows = from->rows(static_cast<std::size_t>(w.report));
    return static_cast<std::size_t>(w.row) < rows.rows.size() ? &rows.rows[static_cast<std::size_t>(w.row)] : nullptr;
}

void write_values_csv(report *out, const results &res, const std::string &facts_name) {
    text(out, "\xEF\xBB\xBF" "report");
    for (const std::string &k : *res.key_names)
        text(out, "," + k);
    text(out, ",change,key,heading,before,after\r\n");
    for (const value_line &l : res.values) {
        const report_rows &rows = res.a->rows(l.report);
        framework::csv_field(out, name_of(res, static_cast<int>(l.report), facts_name));
        for (const std::string &v : keys_shown(res, l.report, l.row, -1)) {
            text(out, ",");
            framework::csv_field(out, v);
        }
        text(out, ",");
        text(out, change_name(l.what));
        text(out, ",");
        text(out, rows.keys[l.key].key);
        text(out, ",");
        framework::csv_field(out, heading_of(rows, l.key));
        text(out, ",");
        if (l.before != nullptr)
            framework::csv_field(out, *l.before);
        text(out, ",");
        if (l.after != nullptr)
            framework::csv_field(out, *l.after);
        text(out, "\r\n");
    }
}

void write_bytes_csv(report *out, const results &res, const std::string &facts_name) {
    text(out, "\xEF\xBB\xBF" "run,offset,length,change,place,report");
    for (const std::string &k : *res.key_names)
        text(out, "," + k);
    text(out, ",key,heading\r\n");
    for (const byte_line &l : res.bytes) {
        decimal(out, l.run + res.a->base);
        text(out, ",");
        decimal(out, l.offset + res.a->base);
        text(out, ",");
        decimal(out, l.length);
        text(out, ",");
        text(out, change_name(l.what));
        text(out, ",");
        text(out, place_name(l.who.where));
        text(out, ",");
        if (l.who.report >= 0)
            framework::csv_field(out, name_of(res, l.who.report, facts_name));
        const side *from = nullptr;
        const row_fields *row = row_of(res, l.who, from);
        std::size_t r = l.who.report >= 0 ? static_cast<std::size_t>(l.who.report) : 0;
        std::vector<std::string> shown =
            l.who.report >= 0 ? keys_shown(res, r, row, l.who.record) : std::vector<std::string>(res.key_names->size());
        for (const std::string &v : shown) {
            text(out, ",");
            framework::csv_field(out, v);
        }
        text(out, ",");
        if (l.who.key >= 0) {
            const report_rows &rows = from->rows(r);
            text(out, rows.keys[static_cast<std::size_t>(l.who.key)].key);
            text(out, ",");
            framework::csv_field(out, heading_of(rows, static_cast<std::size_t>(l.who.key)));
        } else {
            text(out, ",");
        }
        text(out, "\r\n");
    }
}

void json_keys(report *out, const results &res, const std::vector<std::string> &shown) {
    for (std::size_t n = 0; n < shown.size(); ++n) {
        text(out, ", \"");
        text(out, (*res.key_names)[n]);
        text(out, "\": ");
        text(out, shown[n].empty() ? "null" : shown[n]);
    }
}

void write_json(report *out, const results &res, const std::string &facts_name) {
    text(out, "{\"cartridge\": ");
    framework::json_string(out, facts_name.substr(0, facts_name.size() - std::strlen("image")));
    report_text(out, ",\n\"image\": ");
    framework::write_image_facts(out, framework::view::json, res.a->facts);
    report_text(out, ",\n\"other\": ");
    framework::write_image_facts(out, framework::view::json, res.b->facts);
    report_text(out, ",\n\"bytes_differing\": ");
    decimal(out, res.bytes_differing);
    report_text(out, ",\n\"values\": [");
    bool first = true;
    for (const value_line &l : res.values) {
        const report_rows &rows = res.a->rows(l.report);
        report_text(out, first ? "\n{\"report\": " : ",\n{\"report\": ");
        first = false;
        framework::json_string(out, name_of(res, static_cast<int>(l.report), facts_name));
        json_keys(out, res, keys_shown(res, l.report, l.row, -1));
        text(out, ", \"change\": \"");
        text(out, change_name(l.what));
        text(out, "\", \"key\": ");
        framework::json_string(out, rows.keys[l.key].key);
        text(out, ", \"heading\": ");
        framework::json_string(out, heading_of(rows, l.key));
        text(out, ", \"before\": ");
        json_value(out, l.before, type_of(rows.keys[l.key]));
        text(out, ", \"after\": ");
        json_value(out, l.after, type_of(rows.keys[l.key]));
        text(out, "}");
    }
    report_text(out, "],\n\"bytes\": [");
    first = true;
    for (const byte_line &l : res.bytes) {
        report_text(out, first ? "\n{\"run\": " : ",\n{\"run\": ");
        first = false;
        decimal(out, l.run + res.a->base);
        text(out, ", \"offset\": ");
        decimal(out, l.offset + res.a->base);
        text(out, ", \"length\": ");
        decimal(out, l.length);
        text(out, ", \"change\": \"");
        text(out, change_name(l.what));
        text(out, "\", \"place\": \"");
        text(out, place_name(l.who.where));
        text(out, "\", \"report\": ");
        if (l.who.report >= 0)
            framework::json_string(out, name_of(res, l.who.report, facts_name));
        else
            text(out, "null");
        const side *from = nullptr;
        const row_fields *row = row_of(res, l.who, from);
        std::size_t r = l.who.report >= 0 ? static_cast<std::size_t>(l.who.report) : 0;
        json_keys(out, res,
                  l.who.report >= 0 ? keys_shown(res, r, row, l.who.record)
                                    : std::vector<std::string>(res.key_names->size()));
        text(out, ", \"key\": ");
        if (l.who.key >= 0) {
            const report_rows &rows = from->rows(r);
            framework::json_string(out, rows.keys[static_cast<std::size_t>(l.who.key)].key);
            text(out, ", \"heading\": ");
            framework::json_string(out, heading_of(rows, static_cast<std::size_t>(l.who.key)));
        } else {
            text(out, "null, \"heading\": null");
        }
        text(out, "}");
    }
    report_text(out, "]}\n");
}

// Writes dir + file as write_report_file does, but never over either
// input, which are read from memory and so no open image.
template <typename Fill>
bool write_output(const char *dir, const char *file, const input &a, const input &b, Fill fill) {
    char path[framework::path_size];
    if (framework::output_path(path, dir, file) &&
        (framework::same_file(a.fp, path) || framework::same_file(b.fp, path))) {
        errno = EBUSY;
        framework::report_failure(dir, file);
        return false;
    }
    return framework::write_report_file(dir, file, fill);
}

// The help text's lines after the game options'.
const char *const own_help_lines[] = {
    "\t-j\talso write the differences as a JSON document",
};

}  // namespace

int main(int argc, char **argv) {
    framework::set_failure_status(status_trouble);
    argv = framework::program_arguments(argc, argv);
    // The options by the suite's rules; the three file names in order, a
    // name too long for its buffer skipped as the scan skips it.
    char src[framework::path_size];
    char other[framework::path_size];
    char dst[framework::path_size];
    framework::command_line cl = framework::scan_command_line(argc, argv, cartridges::choices(), "j", src, other, false);
    std::memset(dst, 0, sizeof dst);
    {
        std::memset(src, 0, sizeof src);
        std::memset(other, 0, sizeof other);
        char *paths[] = {src, other, dst};
        for (int i = 1; i < argc; ++i) {
            if (argv[i] == nullptr || argv[i][0] == '-')
                continue;
            for (int p = 0; p < 3; ++p) {
                if (paths[p][0] != '\0')
                    continue;
                if (p < 2)
                    framework::copy_path(paths[p], argv[i], framework::path_size);
                else
                    framework::copy_dirpath(paths[p], argv[i], framework::path_size);
                break;
            }
        }
    }
    if (cl.help) {
        std::printf("VELMORANTIS ROM-image comparer\n");
        framework::print_to(stdout, "%s: [option] src-filename other-filename [dst-pathname]\n", argv[0]);
        for (const char *line : cartridges::choice_help("images"))
            std::printf("%s\n", line);
        for (const char *line : own_help_lines)
            std::printf("%s\n", line);
        std::printf("\t-h\tdisplay this help and exit\n\n");
        return framework::help_status();
    }
    if (cl.invalid)
        framework::error_exit("Invalid option");
    if (src[0] == '\0' || other[0] == '\0')
        framework::error_exit("Too few arguments");
    bool json = (cl.switches & 1) != 0;

    input first, second;
    read_whole(src, first);
    read_whole(other, second);
    // A patch of the first image gives the other.
    std::vector<unsigned char> patched;
    std::span<const unsigned char> other_bytes = second.bytes();
    if (framework::patch_kind_of(other_bytes) != framework::patch_kind::none) {
        framework::patch_error error;
        if (!framework::apply_patch(first.bytes(), other_bytes, patched, error))
            framework::error_exit("Invalid patch file - %s: %s", other, error.message.c_str());
        other_bytes = patched;
    }

    cartridges::opened a_open = cartridges::open_bytes(first.data.get(), first.size, cl.choice);
    if (a_open.which == nullptr)
        cartridges::no_title(src);
    std::vector<compared> reports = reports_of(a_open);
    std::string facts_name = cartridges::cartridge_stem(*a_open.which) + "image";
    side a{first.data.get(), static_cast<std::int64_t>(first.size), 0, -1, {}, nullptr, {}, {}};
    read_side(a, a_open, reports);

    // The other image is read as the same game: by the game chosen, or by
    // the first title found; one without a title as the first image's
    // game, one with another game's title not at all.
    cartridges::opened b_open = cartridges::open_bytes(other_bytes.data(), other_bytes.size(), cl.choice);
    if (b_open.which == nullptr) {
        char game = static_cast<char>('0' + a_open.which->games[0]->number);
        b_open = cartridges::open_bytes(other_bytes.data(), other_bytes.size(), game);
    } else if (b_open.which != a_open.which) {
        framework::error_exit("Another game's title in the ROM-Image file - %s", other);
    }
    b_open.only = a_open.only;
    side b{other_bytes.data(), static_cast<std::int64_t>(other_bytes.size()), 0, -1, {}, nullptr, {}, {}};
    read_side(b, b_open, reports);

    std::vector<std::string> key_names = row_key_names();
    results res{&reports, &key_names, {}, &a, &b, {}, {}, 0};
    for (const compared &c : reports)
        res.key_at.push_back(key_places(key_names, cartridges::keys_of(*c.meta)));
    res.values = differing_values(reports, a, b);
    byte_changes changes = compare_bytes(a, b);
    res.bytes_differing = static_cast<std::int64_t>(changes.at.size());
    res.bytes = byte_lines(reports, a, b, changes);

    std::string stem = cartridges::cartridge_stem(*a_open.which);
    bool all_written = true;
    all_written = write_output(dst, (stem + "diff.csv").c_str(), first, second,
                               [&](report *out) { write_values_csv(out, res, facts_name); }) &&
                  all_written;
    all_written = write_output(dst, (stem + "bytes.csv").c_str(), first, second,
                               [&](report *out) { write_bytes_csv(out, res, facts_name); }) &&
                  all_written;
    if (json)
        all_written = write_output(dst, (stem + "diff.json").c_str(), first, second,
                                   [&](report *out) { write_json(out, res, facts_name); }) &&
                      all_written;
    std::fclose(first.fp);
    std::fclose(second.fp);
    if (!all_written)
        return status_trouble;
    return res.values.empty() && res.bytes_differing == 0 ? status_same : status_different;
}
