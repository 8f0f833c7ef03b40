// The games as data (framework/game.h): one list of reports per game, which
// the documentation follows; every name where the game's name places say
// it lies, and written back in the game's codes.
#include "analyzers/data/cartridges.h"
#include "analyzers/data/rows.h"
#include "framework/cp932.h"
#include "framework/csv.h"
#include "framework/name_codes.h"
#include "framework/names.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"
#include "tools/romgen/demos.h"
#include "support.h"

#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

std::string source(const std::string &path) {
    std::ifstream in(std::string(VL_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The analyser of a game and the game's report names, in order.
std::vector<std::string> report_names(const framework::game_data &g) {
    std::vector<std::string> names;
    for (const framework::report_info &r : g.reports)
        names.push_back(r.name);
    return names;
}

// Whether the names occur in text in their order.
::testing::AssertionResult in_order(const std::string &text, const std::vector<std::string> &names,
                                    const std::string &suffix) {
    std::size_t at = 0;
    for (const std::string &n : names) {
        std::size_t found = text.find(n + suffix, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << n << suffix << " is missing or out of order";
        at = found + n.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Every place that lists a game's reports by hand lists the game's own
// list, in its order: the analyser's row of the README's table (nothing
// else on it), its manual page, and the table that opens the game's header.
TEST(GameData, TheReportListsAreDocumentedAsTheyAre) {
    const std::string readme = source("README.md");
    for (const cartridges::cartridge &c : cartridges::all)
        for (const framework::game_data *g : c.games) {
            std::vector<std::string> names = report_names(*g);
            std::string analyser = "vl" + std::to_string(g->number) + "analyzer";
            SCOPED_TRACE(analyser);
            std::smatch row;
            ASSERT_TRUE(std::regex_search(readme, row, std::regex("\\| `" + analyser + "` \\| [0-9]+ \\| ([^\n]*) \\|\n")));
            std::string listed;
            for (const std::string &n : names)
                listed += (listed.empty() ? "`" : ", `") + n + ".txt`";
            EXPECT_EQ(row[1].str(), listed);
            EXPECT_TRUE(in_order(source("man/" + analyser + ".1"), names, ".txt"));
            std::string header = g->number <= 2 ? "analyzers/game12/game12.h"
                                                : "analyzers/game" + std::to_string(g->number) + "/game" +
                                                      std::to_string(g->number) + ".h";
            EXPECT_TRUE(in_order(source(header), names, ".txt"));
        }
}

namespace {

struct names_case {
    const framework::game_data *game;
    std::size_t report;
    std::size_t column;
};

// The CSV view of report k of a run, read back.
framework::csv_table csv_of(const framework::game_data &g, framework::game_run *run, std::size_t k) {
    scratch dir;
    framework::report *out = framework::report_create((dir / "r.csv").c_str());
    g.write(run, k, out, framework::view::csv);
    EXPECT_TRUE(framework::report_close(out));
    framework::csv_table table;
    framework::csv_error error;
    EXPECT_TRUE(framework::read_csv(read_file(dir / "r.csv"), table, error)) << error.message;
    return table;
}

}  // namespace

// On every demo image: the name of every record of every report that shows
// one lies where its place says, its codes there decode to it, and written
// in the game's codes it fits that room and decodes to itself again.
TEST(GameData, EveryNameLiesWhereItsPlaceSaysAndIsWrittenBack) {
    for (const romgen::demo &d : romgen::demos) {
        scratch dir;
        romgen::bytes image = d.image(romgen::header_at::ffc0);
        write_image(dir / "rom.smc", image);
        cartridges::opened o = cartridges::open_image((dir / "rom.smc").c_str(), 0);
        ASSERT_NE(o.which, nullptr) << d.game;
        int names_checked = 0;
        for (const framework::game_data *g : o.which->games) {
            framework::game_run *run = g->start();
            for (std::size_t k = 0; k < g->reports.size(); ++k) {
                const framework::report_meta &meta = g->reports[k].meta();
                if (meta.blocks)
                    continue;
                for (std::size_t c = 0; c < meta.columns.size(); ++c) {
                    if (meta.columns[c].names == nullptr)
                        continue;
                    framework::csv_table table = csv_of(*g, run, k);
                    ASSERT_GT(table.records.size(), 1u);
                    for (std::size_t r = 1; r < table.records.size(); ++r) {
                        const std::vector<std::string> &row = table.records[r].fields;
                        SCOPED_TRACE(std::string(g->reports[k].name) + " no " + row[0]);
                        int record = std::stoi(row[0]);
                        std::string name;
                        framework::sjis_stop stop;
                        ASSERT_TRUE(framework::utf8_to_sjis(row[c], name, stop));
                        framework::name_place place = g->name_at(run, meta.columns[c].names, record);
                        if (place.offset < 0) {
                            EXPECT_EQ(name, "");  // a number past a shorter list of names (game 5's spells)
                            continue;
                        }
                        auto *stored = image.data() + framework::rom_base() + place.offset;
                        char decoded[framework::name_size] = {};
                        g->decode_name(decoded, sizeof decoded, stored, static_cast<std::size_t>(place.length));
                        EXPECT_EQ(std::string(decoded), name);
                        unsigned char codes[512];
                        std::size_t count = 0;
                        std::size_t at = 0;
                        ASSERT_EQ(g->encode_name(name.data(), name.size(), stored, static_cast<std::size_t>(place.length),
                                                 codes, static_cast<std::size_t>(place.length), &count, &at),
                                  framework::name_fit::fits);
                        char again[framework::name_size] = {};
                        g->decode_name(again, sizeof again, codes, count);
                        EXPECT_EQ(std::string(again), name);
                        ++names_checked;
                    }
                }
            }
            g->finish(run);
        }
        framework::rom_close();
        EXPECT_GT(names_checked, 100) << d.game;
    }
}

namespace {

// A made-up character table: a blank, letters (two codes give "A"), a code
// of two letters, kana (か and き, whose voiced forms が and ぎ a mark code
// makes; が also has a code of its own) and codes whose character is not
// known; and the voiced forms. Every entry is a text, as in the games.
struct made_up_tables {
    const char *characters[256];
    const char *voiced[256];
    const char *semivoiced[256];
    made_up_tables() {
        const char *first[] = {" ", "A", "B", "Ex", "E", "x", u8"か"_sj, u8"゛"_sj, u8"が"_sj, u8"き"_sj, "A"};
        for (int c = 0; c < 256; ++c) {
            characters[c] = c < 11 ? first[c] : u8"〓"_sj;
            voiced[c] = semivoiced[c] = "";
        }
        voiced[6] = u8"が"_sj;
        voiced[9] = u8"ぎ"_sj;
    }
};

}  // namespace

// The fewest codes; a code the name holds now where two give a character;
// a kana and its mark where the game joins them (and the table has no
// code of its own for the kana); every character that no code gives, and a
// name longer than its room, refused with where and how long.
TEST(NameCodes, FewestCodesThatDecodeToTheText) {
    static const made_up_tables tables;
    const char *const(&t)[256] = tables.characters;
    framework::voicing_rule after{7, 200, false, &tables.voiced, &tables.semivoiced};
    unsigned char codes[16];
    std::size_t count = 0;
    std::size_t at = 0;
    auto write = [&](const std::string &text, const framework::voicing_rule *rule, std::vector<unsigned char> now = {},
                     std::size_t room = 16) {
        return framework::encode_name(text.data(), text.size(), t, rule, now.data(), now.size(), codes, room, &count,
                                      &at);
    };
    auto written = [&] { return std::vector<unsigned char>(codes, codes + count); };

    ASSERT_EQ(write("ExA", nullptr), framework::name_fit::fits);
    EXPECT_EQ(written(), (std::vector<unsigned char>{3, 1}));  // "Ex" is one code
    ASSERT_EQ(write("ExA", nullptr, {10}), framework::name_fit::fits);
    EXPECT_EQ(written(), (std::vector<unsigned char>{3, 10}));  // the name's own code for "A"
    ASSERT_EQ(write(sj("がぎ"), &after), framework::name_fit::fits);
    EXPECT_EQ(written(), (std::vector<unsigned char>{8, 9, 7}));  // が has a code; ぎ is き and its mark
    EXPECT_EQ(write("AxZ", nullptr), framework::name_fit::no_code);
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(write(sj("A〓"), nullptr), framework::name_fit::no_code);
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(write("ABAB", nullptr, {}, 3), framework::name_fit::too_long);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(framework::blank_code(t), 0);
}

// Every row of every report of every demo image is told apart by its key
// (its key columns' values), and the rows read back as many as written.
TEST(GameData, EveryRowIsKnownByItsKey) {
    for (const romgen::demo &d : romgen::demos) {
        scratch dir;
        romgen::bytes image = d.image(romgen::header_at::ffc0);
        cartridges::opened o = cartridges::open_bytes(image.data(), image.size(), 0);
        ASSERT_NE(o.which, nullptr) << d.game;
        for (const framework::game_data *g : o.which->games) {
            framework::game_run *run = g->start();
            for (std::size_t k = 0; k < g->reports.size(); ++k) {
                SCOPED_TRACE(g->reports[k].name);
                cartridges::report_rows rows = cartridges::rows_of(*g, run, k);
                EXPECT_GT(rows.rows.size(), 0u);
                EXPECT_EQ(rows.by_key.size(), rows.rows.size());
                EXPECT_EQ(rows.keys.front().key, "no");
            }
            g->finish(run);
        }
        framework::rom_close();
    }
}

// Every column of every report takes at least two values over the demo
// images (with a copier header and the header at 0x7FC0 too): a column
// whose values the image builder never varies would let any fault in its
// place, its coding or its format pass every test, so it fails here,
// naming the builder as what to teach.
TEST(GameData, EveryColumnTakesTwoValuesOverTheImagesTheTestsMake) {
    std::map<std::string, std::map<std::string, std::set<std::string>>> seen;  // report -> key -> values
    for (const romgen::demo &d : romgen::demos)
        for (romgen::header_at where : {romgen::header_at::ffc0, romgen::header_at::x7fc0}) {
            romgen::bytes image = d.image(where);
            cartridges::opened o = cartridges::open_bytes(image.data(), image.size(), 0);
            ASSERT_NE(o.which, nullptr) << d.game;
            for (const framework::game_data *g : o.which->games) {
                framework::game_run *run = g->start();
                for (std::size_t k = 0; k < g->reports.size(); ++k) {
                    cartridges::report_rows rows = cartridges::rows_of(*g, run, k);
                    for (const cartridges::row_fields &row : rows.rows)
                        for (std::size_t i = 0; i < rows.keys.size(); ++i)
                            seen[g->reports[k].name][rows.keys[i].key].insert(row[i]);
                }
                g->finish(run);
            }
            framework::rom_close();
        }
    // Every game has a demo image: its reports are among those seen.
    for (const cartridges::cartridge &c : cartridges::all)
        for (const framework::game_data *g : c.games)
            for (const framework::report_info &r : g->reports)
                EXPECT_TRUE(seen.contains(r.name)) << r.name << ": no demo image of game " << g->number
                                                   << " (tools/romgen/demos.h)";
    for (const auto &[report, keys] : seen)
        for (const auto &[key, values] : keys)
            EXPECT_GE(values.size(), 2u) << report << " " << key << " is always \"" << *values.begin()
                                         << "\" in the images the tests make: teach tools/romgen to vary it";
}
