// vlimport's round trip as a property of many images of every game: each
// demo image with every stored value (and the bits beside them) drawn at
// random, exported, imported unchanged (the same bytes, empty patches),
// then imported with random changes to every kind of writable cell and
// exported again: exactly the cells changed (and what follows from them)
// read differently, and the image differs only in the changed bits and
// the header's checksum.
#include "import_support.h"
#include "framework/export.h"
#include "patch_reference.h"
#include "tools/romgen/demos.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace testing_support;
using namespace import_support;

namespace {

// The demo image of a game with every stored value of every record drawn
// at random, and every other bit of a byte that holds one too; the
// conditions that tell whether a value is stored (an item's kind, a
// slot's code) from small numbers. clean: the header's checksum then made
// to match.
bytes random_image(const romgen::demo &d, std::uint32_t seed, bool clean) {
    bytes image = d.image(romgen::header_at::ffc0);
    image_view v = view_of(image);
    std::mt19937 rng(seed);
    std::vector<bit_span> values;
    std::vector<bit_span> conditions;
    std::set<std::int64_t> covered;
    for (const report_view &r : v.reports)
        for (const framework::column_meta &c : r.meta->columns)
            for (auto [k, s] : r.places) {
                located l = locate(image, v.base, c, *r.meta, k, s, false);
                if (!l.stored)
                    continue;
                for (const bit_span &span : l.runs)
                    values.push_back(span);
                conditions.insert(conditions.end(), l.condition.begin(), l.condition.end());
                for (const std::vector<bit_span> *spans : {&l.runs, &l.condition, &l.index})
                    for (const bit_span &span : *spans)
                        for (int b = 0; b < span.width; ++b)
                            covered.insert(span.first + b);
            }
    std::set<std::int64_t> touched;
    for (const bit_span &span : values) {
        std::uint64_t all = (std::uint64_t{1} << span.width) - 1;
        unsigned pick = rng() % 4;
        put_span(image, span, pick == 0 ? 0 : pick == 1 ? all : rng() & all);
        for (std::int64_t b = span.first / 8; b * 8 < span.first + span.width; ++b)
            touched.insert(b);
    }
    for (const bit_span &span : conditions)
        put_span(image, span, rng() % 8);
    for (std::int64_t b : touched)
        for (int bit = 0; bit < 8; ++bit)
            if (covered.count(b * 8 + bit) == 0)
                put_span(image, {b * 8 + bit, 1}, rng() & 1);
    if (clean)
        romgen::complete_header(image, romgen::header_at::ffc0);
    return image;
}

// A value of the image as the test knows it: a stored value (its place,
// record and slot) or a record's name (its lookup and record).
using value_key = std::tuple<int, const void *, int, int>;

// The changes the test makes to an image's data, and what it expects.
struct plan {
    // The cells written into the data files: report, row, key, text.
    std::map<std::tuple<std::size_t, std::size_t, std::size_t>, std::string> cells;
    std::map<value_key, std::string> values;         // the text every cell of a value shows afterwards
    std::set<std::pair<const void *, int>> records;  // (table, record) whose other cells may follow
    std::vector<bit_span> written;                   // the bits that may differ
};

value_key key_of(const report_view &r, const framework::column_meta &c, int k, int s) {
    if (c.names != nullptr)
        return {r.game->number, c.names, k, -1};
    return {r.game->number, c.stored, k, c.stored->slot_bits != 0 ? s : -1};
}

struct planner {
    const bytes &image;
    const image_view &v;
    std::mt19937 &rng;
    std::set<std::string> existing_names;
    plan p;

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    // Gives row i of report n the text at key f, and the value it shows.
    bool give(std::size_t n, std::size_t i, std::size_t f, value_key id, const std::string &text,
              const std::vector<bit_span> &runs) {
        if (auto had = p.values.find(id); had != p.values.end() && had->second != text)
            return false;
        p.values[id] = text;
        p.cells[{n, i, f}] = text;
        p.records.insert({v.reports[n].meta->table, v.reports[n].places[i].first});
        p.written.insert(p.written.end(), runs.begin(), runs.end());
        return true;
    }

    // A number for a stored column: either end of its range, the absent
    // value, one between, or (for a coded one, whose code may not hold
    // every number between) one that another row holds.
    std::string number_for(const report_view &r, std::size_t f) {
        const framework::column_meta &c = *r.rows.keys[f].column;
        std::int64_t least = 0;
        std::int64_t most = 0;
        framework::export_detail::value_range(c, least, most);
        int choice = pick(c.stored->code != nullptr ? 4 : 5);
        if (choice == 0)
            return std::to_string(least);
        if (choice == 1)
            return std::to_string(most);
        if (choice == 2 && c.has_none)
            return "";
        if (c.stored->code != nullptr || choice == 2)
            return r.rows.rows[static_cast<std::size_t>(pick(static_cast<int>(r.rows.rows.size())))][f];
        return std::to_string(least + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(most - least + 1)));
    }

    // Whether another record's name lies where this one's does.
    bool shared_name(int game, const void *tag, int k) const {
        const framework::name_place &mine = v.names.at({game, tag, k});
        for (const auto &[key, place] : v.names)
            if (key != std::make_tuple(game, tag, k) && place.offset < mine.offset + mine.length &&
                mine.offset < place.offset + place.length)
                return true;
        return false;
    }

    void change_cell(std::size_t n, std::size_t i, std::size_t f);
    void change_by_name(std::size_t n, std::size_t i, std::size_t f);
};

void planner::change_cell(std::size_t n, std::size_t i, std::size_t f) {
    const report_view &r = v.reports[n];
    const cartridges::report_key &key = r.rows.keys[f];
    const framework::column_meta &c = *key.column;
    auto [k, s] = r.places[i];
    if (key.name) {
        change_by_name(n, i, f);
        return;
    }
    if (c.names != nullptr) {
        auto place = v.names.find({r.game->number, c.names, k});
        if (place == v.names.end() || place->second.offset < 0 || place->second.length == 0 ||
            shared_name(r.game->number, c.names, k) || v.alphabet.at(c.names).empty())
            return;
        const std::vector<std::string> &letters = v.alphabet.at(c.names);
        std::string text;
        int length = 1 + pick(place->second.length);
        for (int l = 0; l < length; ++l)
            text += letters[static_cast<std::size_t>(pick(static_cast<int>(letters.size())))];
        // A name no record has, so that no reference by name is in doubt.
        if (existing_names.count(text) != 0)
            return;
        for (const auto &[other, t] : p.values)
            if (t == text)
                return;
        give(n, i, f, key_of(r, c, k, s), text, {{(v.base + place->second.offset) * 8, place->second.length * 8}});
        return;
    }
    if (c.stored == nullptr || c.other != nullptr)
        return;
    // The low end of game 5's ranges, which the high end is kept from, is
    // changed in tests of its own.
    for (const report_view &o : v.reports)
        for (const framework::column_meta &d : o.meta->columns)
            if (d.other == c.stored)
                return;
    located l = locate(image, v.base, c, *r.meta, k, s, true);
    if (!l.stored)
        return;
    std::string text = number_for(r, f);
    if (text == r.rows.rows[i][f])
        return;
    // A value that lies in a record that other rows name as well changes
    // for each of them alike.
    std::vector<std::size_t> rows{i};
    if (l.lies_in >= 0)
        for (std::size_t j = 0; j < r.rows.rows.size(); ++j) {
            auto [k2, s2] = r.places[j];
            located l2 = locate(image, v.base, c, *r.meta, k2, s2, true);
            if (j != i && l2.stored && l2.lies_in == l.lies_in && key_of(r, c, k2, s2) != key_of(r, c, k, s))
                rows.push_back(j);
        }
    for (std::size_t j : rows) {
        auto [k2, s2] = r.places[j];
        if (p.values.count(key_of(r, c, k2, s2)) != 0 && p.values.at(key_of(r, c, k2, s2)) != text)
            return;
    }
    for (std::size_t j : rows) {
        auto [k2, s2] = r.places[j];
        give(n, j, f, key_of(r, c, k2, s2), text, locate(image, v.base, c, *r.meta, k2, s2, true).runs);
    }
}

// A reference given by the name of the record it is to name, its number
// left as it was: a record whose name no other record has.
void planner::change_by_name(std::size_t n, std::size_t i, std::size_t f) {
    const report_view &r = v.reports[n];
    const framework::column_meta &c = *r.rows.keys[f].column;
    auto [k, s] = r.places[i];
    const report_view *t = c.refers != nullptr ? v.report(c.refers) : nullptr;
    located l = locate(image, v.base, c, *r.meta, k, s, true);
    // (A value that lies in a record that others name as well is changed
    // by its number, for all of them.)
    if (t == nullptr || !l.stored || l.lies_in >= 0)
        return;
    int name_key = -1;
    for (std::size_t g = 0; g < t->rows.keys.size(); ++g)
        if (t->rows.keys[g].column->names != nullptr)
            name_key = static_cast<int>(g);
    std::int64_t least = 0;
    std::int64_t most = 0;
    framework::export_detail::value_range(c, least, most);
    std::map<std::string, int> count;
    for (const cartridges::row_fields &row : t->rows.rows)
        ++count[row[static_cast<std::size_t>(name_key)]];
    std::size_t j = static_cast<std::size_t>(pick(static_cast<int>(t->rows.rows.size())));
    const std::string &name = t->rows.rows[j][static_cast<std::size_t>(name_key)];
    int target = t->places[j].first;
    value_key names_of_target = key_of(*t, *t->rows.keys[static_cast<std::size_t>(name_key)].column, target, -1);
    if (name.empty() || count[name] != 1 || target < least || target > most || (c.has_none && target == c.none) ||
        std::to_string(target) == r.rows.rows[i][f - 1] || p.values.count(names_of_target) != 0)
        return;
    // The name must stay the target's: no name changes to it later.
    if (!give(n, i, f, key_of(r, c, k, s), std::to_string(target), l.runs))
        return;
    p.cells[{n, i, f}] = name;
    p.values[names_of_target] = name;
}

// The changes of a run: in each report a few rows, in each of them some of
// the cells of every kind.
plan plan_changes(const bytes &image, const image_view &v, std::mt19937 &rng) {
    planner pl{image, v, rng, {}, {}};
    for (const report_view &r : v.reports)
        for (std::size_t f = 0; f < r.rows.keys.size(); ++f)
            if (r.rows.keys[f].column->names != nullptr || r.rows.keys[f].name)
                for (const cartridges::row_fields &row : r.rows.rows)
                    pl.existing_names.insert(row[f]);
    for (std::size_t n = 0; n < v.reports.size(); ++n) {
        const report_view &r = v.reports[n];
        int rows = 1 + pl.pick(4);
        for (int m = 0; m < rows; ++m) {
            std::size_t i = static_cast<std::size_t>(pl.pick(static_cast<int>(r.rows.rows.size())));
            for (std::size_t f = 0; f < r.rows.keys.size(); ++f)
                if (!r.rows.keys[f].column->row_key && pl.pick(3) == 0)
                    pl.change_cell(n, i, f);
        }
    }
    return pl.p;
}

// The data files of a plan in dir: each report that changes as a CSV file
// (all of it, or only the rows and keys that change, the rows' keys
// among them), or, with json, a document per game of the rows and keys
// that change.
std::vector<std::string> write_plan(const image_view &v, const plan &p, const scratch &dir, bool json, bool subset) {
    std::vector<std::string> files;
    std::map<int, nlohmann::json> documents;
    for (std::size_t n = 0; n < v.reports.size(); ++n) {
        const report_view &r = v.reports[n];
        std::set<std::size_t> rows;
        std::set<std::size_t> keys;
        for (const auto &[cell, text] : p.cells)
            if (std::get<0>(cell) == n) {
                rows.insert(std::get<1>(cell));
                keys.insert(std::get<2>(cell));
            }
        if (rows.empty())
            continue;
        for (std::size_t f = 0; f < r.rows.keys.size(); ++f)
            if (r.rows.keys[f].column->row_key || !subset)
                keys.insert(f);
        auto text_of = [&](std::size_t i, std::size_t f) {
            auto given = p.cells.find({n, i, f});
            return given != p.cells.end() ? given->second : r.rows.rows[i][f];
        };
        if (json) {
            nlohmann::json &doc = documents[r.game->number];
            doc["game"] = r.game->number;
            nlohmann::json &list = doc["reports"][r.name()]["rows"];
            list = nlohmann::json::array();
            for (std::size_t i = 0; i < r.rows.rows.size(); ++i) {
                if (subset && rows.count(i) == 0)
                    continue;
                nlohmann::json row = nlohmann::json::object();
                for (std::size_t f : keys) {
                    std::string text = text_of(i, f);
                    const cartridges::report_key &key = r.rows.keys[f];
                    if (text.empty())
                        row[key.key] = nullptr;
                    else if (key.column->kind != framework::column_kind::label && !key.name)
                        row[key.key] = std::stoll(text);
                    else
                        row[key.key] = text;
                }
                list.push_back(row);
            }
            continue;
        }
        std::vector<std::string> names;
        for (std::size_t f : keys)
            names.push_back(r.rows.keys[f].key);
        std::vector<cartridges::row_fields> out;
        for (std::size_t i = 0; i < r.rows.rows.size(); ++i) {
            if (subset && rows.count(i) == 0)
                continue;
            cartridges::row_fields fields;
            for (std::size_t f : keys)
                fields.push_back(text_of(i, f));
            out.push_back(fields);
        }
        std::string file = dir / (std::string("edited-") + r.name());
        std::filesystem::create_directories(file);
        file += std::string("/") + r.name() + ".csv";
        write_file(file, csv_text(names, out));
        files.push_back(file);
    }
    for (const auto &[game, doc] : documents) {
        std::string file = dir / ("edited-" + std::to_string(game) + ".json");
        write_file(file, doc.dump());
        files.push_back(file);
    }
    return files;
}

run_result import(const std::vector<std::string> &options, const std::string &image,
                  const std::vector<std::string> &data, const std::string &out) {
    std::vector<std::string> argv{vlimport};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(image);
    argv.insert(argv.end(), data.begin(), data.end());
    argv.push_back(out);
    return run(argv);
}

bytes bytes_of(const std::string &path) {
    std::string s = read_file(path);
    return bytes(s.begin(), s.end());
}

// The patches of an import applied by the tests' own applier give the
// image that the same import writes (a BPS patch only where bps; the
// applier checks its three CRC32s), and an import that changes nothing
// gives an IPS patch of no records.
void expect_patches(const std::string &image, const std::vector<std::string> &data, const scratch &dir,
                    const bytes &expected, bool bps) {
    bytes source = bytes_of(image);
    for (const char *option : {"-i", "-b"}) {
        if (!bps && std::string(option) == "-b")
            continue;
        run_result r = import({option}, image, data, dir / "patch");
        ASSERT_EQ(r.status, 0) << option << "\n" << r.err;
        bytes patch = bytes_of(dir / "patch");
        EXPECT_NO_THROW(EXPECT_TRUE(patch_reference::apply(source, patch) == expected) << option) << option;
        if (expected == source && std::string(option) == "-i") {
            EXPECT_EQ(std::string(patch.begin(), patch.end()), "PATCHEOF");
        }
    }
}

// The export of the changed image against the plan: every cell given reads
// as given, every cell of a changed value as its new text, every name of a
// reference as the name of the record it names now, and every other cell
// as before, but for those that may follow from a change of their record
// (its labels, notes and counts).
void expect_export(const bytes &image, const image_view &before, const image_view &after, const plan &p) {
    ASSERT_EQ(before.reports.size(), after.reports.size());
    for (std::size_t n = 0; n < before.reports.size(); ++n) {
        const report_view &was = before.reports[n];
        const report_view &is = after.reports[n];
        SCOPED_TRACE(was.name());
        ASSERT_EQ(was.rows.rows.size(), is.rows.rows.size());
        for (std::size_t i = 0; i < was.rows.rows.size(); ++i) {
            auto [k, s] = was.places[i];
            bool follows = p.records.count({was.meta->table, k}) != 0;
            for (std::size_t f = 0; f < was.rows.keys.size(); ++f) {
                const cartridges::report_key &key = was.rows.keys[f];
                const framework::column_meta &c = *key.column;
                const std::string &now = is.rows.rows[i][f];
                std::string where = cartridges::row_key_of(was.rows.keys, was.rows.rows[i]) + ", " + key.key;
                if (auto given = p.cells.find({n, i, f}); given != p.cells.end()) {
                    EXPECT_EQ(now, given->second) << where << " (given)";
                    continue;
                }
                if (key.name) {
                    const report_view *t = c.refers != nullptr ? after.report(c.refers) : nullptr;
                    if (t == nullptr) {
                        if (!follows) {
                            EXPECT_EQ(now, was.rows.rows[i][f]) << where << " (unchanged)";
                        }
                        continue;
                    }
                    const std::string &number = is.rows.rows[i][f - 1];
                    std::string expected;
                    for (std::size_t j = 0; j < t->rows.rows.size(); ++j)
                        if (std::to_string(t->places[j].first) == number)
                            for (std::size_t g = 0; g < t->rows.keys.size(); ++g)
                                if (t->rows.keys[g].column->names != nullptr && !t->rows.keys[g].name)
                                    expected = t->rows.rows[j][g];
                    EXPECT_EQ(now, expected) << where << " (the name of the record referred to)";
                    continue;
                }
                bool value_cell = c.names != nullptr ||
                                  (c.stored != nullptr && locate(image, before.base, c, *was.meta, k, s, true).stored);
                if (value_cell) {
                    auto value = p.values.find(key_of(was, c, k, s));
                    EXPECT_EQ(now, value != p.values.end() ? value->second : was.rows.rows[i][f])
                        << where << (value != p.values.end() ? " (a changed value)" : " (a value not changed)");
                    continue;
                }
                if (!follows || c.row_key) {
                    EXPECT_EQ(now, was.rows.rows[i][f]) << where << " (unchanged)";
                }
            }
        }
    }
}

// The image after the changes against the image before: only the bits of
// the changed values and the header's checksum and complement differ.
void expect_bytes(const bytes &before, const bytes &after, const plan &p, std::int64_t header) {
    ASSERT_EQ(before.size(), after.size());
    std::vector<unsigned char> may(before.size(), 0);
    for (const bit_span &s : p.written)
        for (int b = 0; b < s.width; ++b)
            may[static_cast<std::size_t>((s.first + b) / 8)] |= static_cast<unsigned char>(1u << ((s.first + b) % 8));
    if (header >= 0)
        for (std::int64_t b = header + 28; b < header + 32; ++b)
            may[static_cast<std::size_t>(b)] = 0xFF;
    int reported = 0;
    for (std::size_t b = 0; b < before.size(); ++b)
        if (((before[b] ^ after[b]) & ~may[b]) != 0 && reported++ < 10)
            ADD_FAILURE() << "byte " << b << " changed outside the changed values: " << int(before[b]) << " -> "
                          << int(after[b]);
}

}  // namespace

class ImportRoundTrip : public ::testing::TestWithParam<romgen::demo> {};

// Exported, imported unchanged (every CSV file, or the JSON documents):
// the same bytes, an empty IPS patch and a BPS patch that gives the same
// bytes. Changed at random and imported (whole files or only the rows and
// keys that change, as CSV or as JSON): the export of the new image holds
// exactly the changes, its bytes differ only where they lie and in the
// header's checksum, which matches, and the patches give the same image.
TEST_P(ImportRoundTrip, ExactlyTheCellsChanged) {
    const romgen::demo &d = GetParam();
    // Fewer under emulation, where each run starts wine, and in the
    // sanitizers' build (VL_IMAGES).
    int images = under_emulation() ? 2 : VL_IMAGES;
    for (int seed = 1; seed <= images; ++seed) {
        SCOPED_TRACE("game " + std::string(d.game) + ", image " + std::to_string(seed));
        scratch dir;
        bool clean = seed % 3 != 0;
        bytes image = random_image(d, static_cast<std::uint32_t>(seed * 7919 + std::stoi(d.game)), clean);
        std::string rom = dir / "rom.smc";
        write_image(rom, image);
        std::filesystem::create_directory(dir / "export");
        run_result r = run({vlexport, "-j", rom, dir / "export"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> csvs = csv_files(dir / "export");
        std::vector<std::string> jsons;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path + "/export"))
            if (entry.path().extension() == ".json")
                jsons.push_back(entry.path().string());

        const std::vector<std::string> &unchanged = seed % 2 == 0 ? jsons : csvs;
        r = import({}, rom, unchanged, dir / "same.smc");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(bytes_of(dir / "same.smc") == image) << "imported unchanged";
        expect_patches(rom, unchanged, dir, image, seed <= 2);

        image_view before = view_of(image);
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        plan p = plan_changes(image, before, rng);
        ASSERT_FALSE(p.cells.empty());
        std::vector<std::string> data = write_plan(before, p, dir, seed % 4 == 1, seed % 2 == 1);
        // The files of the reports that do not change go along as they are.
        if (seed % 4 == 2)
            for (const std::string &csv : csvs)
                if (std::none_of(data.begin(), data.end(), [&](const std::string &f) {
                        return std::filesystem::path(f).filename() == std::filesystem::path(csv).filename();
                    }))
                    data.push_back(csv);
        r = import({}, rom, data, dir / "changed.smc");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        bytes changed = bytes_of(dir / "changed.smc");
        // The header as the facts of the export give it, and the new
        // image's checksum matching.
        auto fact = [](const std::string &dir_path, const std::string &key) {
            for (const std::string &f : csv_files(dir_path))
                if (f.find("image.csv") != std::string::npos) {
                    std::vector<std::vector<std::string>> rows = read_rows(f);
                    auto at = std::find(rows[0].begin(), rows[0].end(), key);
                    return rows[1][static_cast<std::size_t>(at - rows[0].begin())];
                }
            return std::string();
        };
        std::int64_t header = std::stoll(fact(dir / "export", "header_offset"));
        expect_bytes(image, changed, p, header);
        image_view after = view_of(changed);
        expect_export(image, before, after, p);
        std::filesystem::create_directory(dir / "again");
        r = run({vlexport, dir / "changed.smc", dir / "again"});
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(fact(dir / "again", "checksum_ok"), changed == image ? fact(dir / "export", "checksum_ok") : "1");
        expect_patches(rom, data, dir, changed, seed % 3 == 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, ImportRoundTrip, ::testing::ValuesIn(romgen::demos),
                         [](const ::testing::TestParamInfo<romgen::demo> &info) {
                             return std::string("game") + info.param.game;
                         });
