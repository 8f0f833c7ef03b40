// vlwebmanifest: writes manifest.js, everything the page knows of the suite,
// taken from the programs' own sources so that the page lists nothing by
// hand: the programs it carries (programs/NAME.js), the cartridges with the
// 21-byte internal-header title by which an image is told apart, the
// analysers that read each cartridge in the order the page runs them, the
// games on it and their reports in the order written, the report holding
// the encounter map and, per map block, the report of the groups its cells
// name, and per report the columns that hold a record's name as the game
// stores it; the decoders with their game; the importer's and the
// comparer's names; and the keys of vlexport's data that the page reads
// by name.
//   vlwebmanifest manifest.js PROGRAM...
//   vlwebmanifest --check EXPORT-DIR
// The second form checks those keys against the columns that vlexport
// wrote into EXPORT-DIR for an image of every cartridge (the first line of
// each NAME.csv holds its keys), so that a key renamed in a report's
// description fails a test at once instead of leaving the page blank.
//
// manifest.js is a module of the page (export const manifest = {...}); the
// object is JSON, so that the tests read it as it is.
#include "framework/files.h"
#include "analyzers/data/cartridges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct game {
    std::string number;                 // "6": the exporter reads it with option -6
    std::vector<std::string> reports;  // in the order written
    // Per report, the keys of its columns that hold a record's name (a
    // name the game stores, which a change may write back in its codes),
    // in the reports with a row per record (keyed by its number alone).
    std::vector<std::vector<std::string>> names;
};

struct cartridge {
    std::string choice;  // the page's name of the cartridge in its list of games
    const char *title;   // 21 bytes
    std::vector<std::string> analyzers;
    std::vector<game> games;
    std::string map_report;  // the encounter map of every game on the cartridge
    // The encounter groups named by map block k are those of
    // group_reports[k], or of group_reports[0] for every block.
    std::vector<std::string> group_reports;
};

// Where the page reads a key, and so where it must be a column.
enum class where {
    every_report,         // a column of every report
    each_game,            // a column of at least one report of every game
    reference_suffix,     // KEY and KEY + suffix, in at least one report of every game
    map_report,           // a column of each cartridge's map report
    group_reports,        // a column of every group report
    some_group_report,    // a prefix: PREFIX1 and PREFIX1 + the reference suffix
                          // are columns of at least one group report
    image_facts,          // a column of each cartridge's image facts (vlNimage.csv)
};

struct page_key {
    const char *part;  // manifest.keys.PART.NAME in the page
    const char *name;
    const char *key;   // the key in vlexport's data
    where in;
};

// The keys that the page reads by name. The page reads them from here
// (manifest.keys), never as literals, so that a key renamed in a report's
// description is renamed here and nowhere else.
constexpr page_key page_keys[] = {
    // Every row: its record number (a row is matched with the second image's
    // by it, and is tr[data-no]); a table report's record name, which sorts
    // by the record number in the game's order, as a reference's name
    // (KEY_name) sorts by its number (KEY).
    {"report", "record", "no", where::every_report},
    {"report", "name", "name", where::each_game},
    {"report", "reference", "_name", where::reference_suffix},
    // The map: one row per cell of a map block.
    {"map", "block", "no", where::map_report},
    {"map", "name", "name", where::map_report},
    {"map", "row", "row", where::map_report},
    {"map", "column", "column", where::map_report},
    {"map", "group", "group", where::map_report},
    // The groups a map's cells name: one row per slot of a group.
    {"groups", "group", "no", where::group_reports},
    {"groups", "level", "level", where::group_reports},
    {"groups", "monster", "monster_name", where::group_reports},
    {"groups", "subParty", "sub_party_", where::some_group_report},
    // The image's facts.
    {"image", "size", "image_size", where::image_facts},
    {"image", "title", "title", where::image_facts},
    {"image", "copierHeader", "copier_header", where::image_facts},
    {"image", "mapMode", "map_mode", where::image_facts},
    {"image", "sizeDeclared", "rom_size_declared", where::image_facts},
    {"image", "checksum", "checksum", where::image_facts},
    {"image", "checksumComputed", "checksum_computed", where::image_facts},
    {"image", "checksumOk", "checksum_ok", where::image_facts},
};

// A report of a game by its stem ("monmap": vl6monmap), empty for none.
std::string report_of(const framework::game_data &g, const char *stem) {
    for (const framework::report_info &r : g.reports)
        if (std::string(r.name).ends_with(stem))
            return r.name;
    return "";
}

// The cartridges of the table of cartridges, as the page knows them: each
// chosen by its games' numbers ("6", "12"), read by its games' analysers.
std::vector<cartridge> cartridges() {
    std::vector<cartridge> all;
    for (const cartridges::cartridge &c : cartridges::all) {
        cartridge m{"", c.title, {}, {}, "", {}};
        for (const framework::game_data *g : c.games) {
            std::string number = std::to_string(g->number);
            m.choice += number;
            m.analyzers.push_back("vl" + number + "analyzer");
            game entry{number, {}, {}};
            for (const framework::report_info &r : g->reports) {
                entry.reports.push_back(r.name);
                std::vector<std::string> names;
                const auto columns = r.meta().columns;
                bool per_record = std::count_if(columns.begin(), columns.end(),
                                                [](const framework::column_meta &c) { return c.row_key; }) == 1;
                for (const framework::column_meta &column : columns)
                    if (per_record && column.names != nullptr && column.kind == framework::column_kind::label)
                        names.push_back(column.key);
                entry.names.push_back(names);
            }
            m.games.push_back(entry);
            if (m.map_report.empty())
                m.map_report = report_of(*g, "monmap");
        }
        if (c.map_region_games.empty())
            m.group_reports.push_back(report_of(*c.games.front(), "monenc"));
        for (int number : c.map_region_games)
            for (const framework::game_data *g : c.games)
                if (g->number == number)
                    m.group_reports.push_back(report_of(*g, "monenc"));
        all.push_back(m);
    }
    return all;
}

// A JSON string of ASCII text.
std::string json_string(const std::string &text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

template <class Strings>
std::string list(const Strings &items) {
    std::string l = "[";
    for (std::size_t k = 0; k < items.size(); ++k)
        l += (k == 0 ? "" : ", ") + json_string(items[k]);
    return l + "]";
}

std::string manifest_text(const std::vector<const char *> &programs) {
    std::string m = "// Written by vlwebmanifest from the programs' sources: the programs of the\n"
                    "// page, the cartridges (title bytes of the internal header, analysers,\n"
                    "// games and their reports, the map and its groups), the decoders and the\n"
                    "// keys of vlexport's data that the page reads.\n"
                    "export const manifest = {\n  \"programs\": " +
                    list(programs) + ",\n  \"exporter\": \"vlexport\", \"importer\": \"vlimport\", \"differ\": \"vldiff\",\n  \"incompleteMark\": \"" +
                    framework::incomplete_mark + "\",\n  \"cartridges\": [";
    std::vector<cartridge> all = cartridges();
    for (std::size_t c = 0; c < all.size(); ++c) {
        const cartridge &cart = all[c];
        m += std::string(c == 0 ? "\n" : ",\n") + "    {\"choice\": " + json_string(cart.choice) +
             ", \"analyzers\": " + list(cart.analyzers) + ",\n     \"title\": [";
        for (std::size_t k = 0; k < std::strlen(cart.title); ++k)
            m += (k == 0 ? "" : ", ") + std::to_string(static_cast<unsigned char>(cart.title[k]));
        m += "],\n     \"games\": [";
        for (std::size_t g = 0; g < cart.games.size(); ++g) {
            const game &entry = cart.games[g];
            m += std::string(g == 0 ? "" : ",\n       ") + "{\"game\": " + json_string(entry.number) +
                 ", \"reports\": " + list(entry.reports) + ",\n        \"names\": {";
            bool first_name = true;
            for (std::size_t r = 0; r < entry.reports.size(); ++r) {
                if (entry.names[r].empty())
                    continue;
                m += std::string(first_name ? "" : ", ") + json_string(entry.reports[r]) + ": " + list(entry.names[r]);
                first_name = false;
            }
            m += "}}";
        }
        m += "],\n     \"mapReport\": " + json_string(cart.map_report) + ", \"groupReports\": " + list(cart.group_reports) +
             "}";
    }
    m += "\n  ],\n  \"decoders\": [";
    bool first = true;
    for (const char *p : programs) {
        // vlNdecoder decodes the text of game N (N = 12: games 1 and 2).
        std::string name = p;
        if (name.size() > 9 && name.starts_with("vl") && name.ends_with("decoder")) {
            m += std::string(first ? "" : ", ") + "{\"program\": " + json_string(name) +
                 ", \"choice\": " + json_string(name.substr(2, name.size() - 9)) + "}";
            first = false;
        }
    }
    m += "],\n  \"keys\": {";
    const char *part = nullptr;
    for (const page_key &k : page_keys) {
        if (part == nullptr || std::strcmp(part, k.part) != 0) {
            m += std::string(part == nullptr ? "\n" : "},\n") + "    " + json_string(k.part) + ": {";
            part = k.part;
        } else {
            m += ", ";
        }
        m += json_string(k.name) + ": " + json_string(k.key);
    }
    m += "}\n  }\n};\n";
    return m;
}

// ---- The check ---------------------------------------------------------------

// The keys of a CSV file that vlexport wrote: its first line, after the
// byte-order mark. Empty when the file cannot be read.
std::vector<std::string> csv_keys(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::vector<std::string> keys;
    if (!std::getline(in, line))
        return keys;
    if (line.starts_with("\xEF\xBB\xBF"))
        line.erase(0, 3);
    if (line.ends_with("\r"))
        line.pop_back();
    for (std::size_t at = 0; at <= line.size();) {
        std::size_t comma = std::min(line.find(',', at), line.size());
        keys.push_back(line.substr(at, comma - at));
        at = comma + 1;
    }
    return keys;
}

struct checker {
    std::string dir;
    int problems = 0;
    int checked = 0;
    std::map<std::string, std::vector<std::string>> read;  // report -> its keys

    const std::vector<std::string> &keys_of(const std::string &report) {
        auto known = read.find(report);
        if (known != read.end())
            return known->second;
        std::vector<std::string> keys = csv_keys(dir + "/" + report + ".csv");
        if (keys.empty()) {
            std::fprintf(stderr, "vlwebmanifest: %s/%s.csv is missing or empty\n", dir.c_str(), report.c_str());
            ++problems;
        }
        return read.emplace(report, keys).first->second;
    }

    static bool has(const std::vector<std::string> &keys, const std::string &key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    // A key that must be a column of report, and is not.
    void need(const std::string &report, const std::vector<std::string> &keys, const page_key &k) {
        ++checked;
        if (!has(keys, k.key)) {
            std::fprintf(stderr, "vlwebmanifest: %s.csv has no column \"%s\", which the page reads as keys.%s.%s\n",
                         report.c_str(), k.key, k.part, k.name);
            ++problems;
        }
    }

    void missing(const char *what, const page_key &k) {
        std::fprintf(stderr, "vlwebmanifest: %s, which the page reads as keys.%s.%s (\"%s\")\n", what, k.part, k.name,
                     k.key);
        ++problems;
    }

    static const char *suffix() {
        for (const page_key &k : page_keys)
            if (k.in == where::reference_suffix)
                return k.key;
        return "";
    }

    static bool has_reference(const std::vector<std::string> &keys, const std::string &base) {
        return has(keys, base) && has(keys, base + suffix());
    }

    void check(const page_key &k) {
        bool somewhere = false;
        for (const cartridge &c : cartridges()) {
            auto is_report = [&c](const std::string &name) {
                for (const game &g : c.games)
                    if (std::find(g.reports.begin(), g.reports.end(), name) != g.reports.end())
                        return true;
                return false;
            };
            switch (k.in) {
            case where::every_report:
            case where::each_game:
            case where::reference_suffix:
                for (const game &g : c.games) {
                    bool found = false;
                    for (const std::string &r : g.reports) {
                        const std::vector<std::string> &keys = keys_of(r);
                        if (k.in == where::every_report)
                            need(r, keys, k);
                        else if (k.in == where::each_game)
                            found = found || has(keys, k.key);
                        else
                            found = found || std::any_of(keys.begin(), keys.end(), [&keys](const std::string &key) {
                                        return has_reference(keys, key);
                                    });
                    }
                    if (k.in != where::every_report) {
                        ++checked;
                        if (!found) {
                            std::string what = "no report of game " + std::string(g.number) + " has the key";
                            missing(what.c_str(), k);
                        }
                    }
                }
                break;
            case where::map_report:
                if (!is_report(c.map_report))
                    missing(("the map report " + c.map_report + " is not a report of its cartridge").c_str(), k);
                need(c.map_report, keys_of(c.map_report), k);
                break;
            case where::group_reports:
            case where::some_group_report:
                for (const std::string &r : c.group_reports) {
                    if (!is_report(r))
                        missing(("the group report " + r + " is not a report of its cartridge").c_str(), k);
                    const std::vector<std::string> &keys = keys_of(r);
                    if (k.in == where::group_reports)
                        need(r, keys, k);
                    else
                        somewhere = somewhere || has_reference(keys, std::string(k.key) + "1");
                }
                break;
            case where::image_facts: {
                std::string facts = "vl" + std::string(c.choice) + "image";
                need(facts, keys_of(facts), k);
                break;
            }
            }
        }
        if (k.in == where::some_group_report) {
            ++checked;
            std::string first = std::string(k.key) + "1";
            if (!somewhere)
                missing(("no group report has the keys " + first + " and " + first + suffix()).c_str(), k);
        }
    }
};

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        checker c;
        c.dir = argv[2];
        for (const page_key &k : page_keys)
            c.check(k);
        if (c.problems > 0)
            return 1;
        std::printf("The %zu keys that the page reads are columns where it reads them (%d checks).\n",
                    std::size(page_keys), c.checked);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: vlwebmanifest manifest.js PROGRAM...\n"
                             "       vlwebmanifest --check EXPORT-DIR\n");
        return 1;
    }
    std::string text = manifest_text(std::vector<const char *>(argv + 2, argv + argc));
    std::FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "vlwebmanifest: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
