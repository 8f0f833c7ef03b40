// Message-string mode of vl3decoder, vl5decoder and vl6decoder: the shape
// of the carried code trees, the data files they come from, and decoding
// through the real programs.
#include "decoder_support.h"

#include "framework/names.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace testing_support;
using namespace decoder_testing;

namespace {

// ---- What is known of each tree ----------------------------------------------

struct tree_facts {
    const tree_case *tree;
    int longest;
    decoders::branch root_one, root_zero, node0_one, node0_zero;
    std::int32_t blank;
    std::string blank_code;
    std::int32_t line_end;
    std::string line_end_code;
};

const tree_facts facts[] = {
    {&game3_case, 17, {0, 1000}, {0, 999}, {1, 607}, {1, 219}, 512, "010", 173, "0010"},
    {&game5_case, 17, {0, 988}, {0, 987}, {1, 516}, {1, 256}, 0, "1000", 0x1000, "0001"},
    {&game6_case, 19, {0, 1062}, {0, 1061}, {1, 1006}, {1, 1004}, 512, "1100", 173, "0101"},
};

std::set<int> values_between(int lo, int hi) {
    std::set<int> s;
    for (int v = lo; v <= hi; ++v)
        s.insert(v);
    return s;
}

std::set<int> join(std::set<int> a, const std::set<int> &b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Control values of games 3 and 6 that the trees hold: those that write a
// text and those that write nothing.
const std::set<int> game3_controls = join(
    {172, 173, 174, 175, 178, 181, 187, 192, 193, 195, 196, 197, 199, 201, 202, 203, 204, 216, 217, 218, 219, 220, 221},
    join({176, 180, 214}, values_between(205, 212)));
const std::set<int> game6_controls = join(
    join({172, 173, 174, 175, 178, 179, 181, 187, 192, 193, 195, 196, 197, 199, 216, 223, 224}, values_between(201, 211)),
    join({176, 222, 225}, join(values_between(212, 214), values_between(217, 220))));

bool same(const decoders::branch &a, const decoders::branch &b) { return a.leaf == b.leaf && a.value == b.value; }

// ---- Expected text, by the games' rules ----------------------------------------

// Control texts as the games define them ("\n" is a line end).
const std::map<int, std::string> game3_texts = {
    {172, "\n\n"}, {174, "\n\n"}, {173, "\n"}, {218, "\n"}, {175, "\n▼"}, {178, "(文字列)"},
    {181, "(道具名)"}, {199, "(道具名)"}, {187, "(数値)"}, {197, "(数値)"}, {219, "(数値)"},
    {192, "(キャラクタ名)"}, {193, "(キャラクタ名)"}, {204, "(キャラクタ名)"}, {195, "(ふくろ)"},
    {196, "(たち)"}, {201, "(主人公の名前)"}, {202, "(主人公/先頭キャラクタの名前)"},
    {203, "(先頭キャラクタの名前)"}, {216, "(名前用文字列)"}, {217, "(商人の名前)"},
    {220, "(だんな/おじょうさん)"}, {221, "(がた)"},
};
const std::map<int, std::string> game6_texts = {
    {172, "\n\n"}, {174, "\n\n"}, {173, "\n"}, {175, "\n▼"}, {178, "(文字列)"},
    {179, "(キャラクタ名)"}, {192, "(キャラクタ名)"}, {193, "(キャラクタ名)"}, {181, "(道具名)"},
    {199, "(道具名)"}, {187, "(数値)"}, {197, "(数値)"}, {195, "(ふくろ)"}, {196, "(たち)"},
    {209, "(妹の名前)"}, {210, "(主人公/先頭キャラクタの名前)"}, {211, "(先頭キャラクタの名前)"},
    {216, "(名前用文字列)"}, {223, "(がた)"}, {224, "(みなさん)"},
};
const std::map<int, std::string> game5_texts = {
    {0, "\n"}, {7, "\n"}, {1, "\n\n"}, {16, "\n\n"}, {24, "\n\n"}, {2, "\n▼\n"}, {4, "(数値)"},
    {5, "(たち)"}, {8, "(キャラクタ名)"}, {10, "(道具名)"}, {11, "(呪文名)"}, {15, "(モンスター名)"},
    {17, "(先頭キャラクタの名前)"}, {18, "(主人公の名前)"}, {19, "(ザンテガロの名前)"}, {21, "(妻の名前)"},
    {22, "(王子の名前)"}, {23, "(王女の名前)"},
};

std::string text_of(const std::map<int, std::string> &texts, int v) {
    auto it = texts.find(v);
    return it == texts.end() ? "" : report(it->second);
}

// The text a symbol value writes, in the destination's bytes, given the
// game's symbol table and party names (Shift-JIS).
std::string expected_symbol(const tree_case &t, std::int32_t v, const std::vector<std::string> &symbols,
                            const std::vector<std::string> &party) {
    if (&t == &game5_case) {
        if (v & 0x1000)
            return text_of(game5_texts, v & ~0x1000);
        if (v == 0)
            return " ";
        return symbols.at(static_cast<std::size_t>(v & 0x3FF));
    }
    if (v >= 512)
        return symbols.at(static_cast<std::size_t>(v - 512));
    if (&t == &game6_case && v >= 201 && v <= 208)
        return party.at(static_cast<std::size_t>(v - 201));
    return text_of(&t == &game3_case ? game3_texts : game6_texts, v);
}

// ---- The data files ----------------------------------------------------------

std::string data_file(const std::string &name) { return std::string(VL_SOURCE_DIR) + "/decoders/data/" + name; }

std::vector<decoders::tree_row> parse_tree(const std::string &name) {
    std::ifstream in(data_file(name));
    std::vector<decoders::tree_row> rows;
    std::string line;
    while (std::getline(in, line)) {
        decoders::tree_row r{};
        if (std::sscanf(line.c_str(), " {%d, {%d, %d}, {%d, %d}},", &r.node, &r.one.leaf, &r.one.value,
                        &r.zero.leaf, &r.zero.value) == 5)
            rows.push_back(r);
    }
    return rows;
}

// The UTF-8 literals of a table file, turned into Shift-JIS.
std::vector<std::string> parse_texts(const std::string &name) {
    std::ifstream in(data_file(name));
    std::vector<std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t begin = line.find("u8\"");
        std::size_t end = line.rfind("\"_sj");
        if (line.rfind("//", 0) == 0 || begin == std::string::npos || end == std::string::npos || end < begin + 3)
            continue;
        texts.push_back(sj(line.substr(begin + 3, end - begin - 3)));
    }
    return texts;
}

struct game_files {
    const tree_case *tree;
    const char *tree_file;
    const char *symbol_file;
    const char *const *symbols;
    std::size_t symbol_count;
};

const game_files files[] = {
    {&game3_case, "vl3tree.inc", "vl3symbols.inc", decoders::game3_symbols, 1280},
    {&game5_case, "vl5tree.inc", "vl5symbols.inc", decoders::game5_symbols, 1024},
    {&game6_case, "vl6tree.inc", "vl6symbols.inc", decoders::game6_symbols, 1280},
};

std::vector<std::string> party_names() { return parse_texts("vl6party.inc"); }

}  // namespace

// ---- The shape of the carried trees --------------------------------------------

// Every node but the root reached from exactly one branch, always from a
// node with a higher number; N + 1 leaves; leaf flags of 1 only.
TEST(MessageTrees, AreTreesRootedAtTheLastNode) {
    for (const tree_facts &f : facts) {
        const tree_case &t = *f.tree;
        std::vector<int> reached(static_cast<std::size_t>(t.nodes), 0);
        int leaves = 0;
        for (int n = 0; n < t.nodes; ++n) {
            ASSERT_EQ(t.rows[n].node, n) << t.program;
            for (const decoders::branch &b : {t.rows[n].one, t.rows[n].zero}) {
                if (b.leaf != 0) {
                    EXPECT_EQ(b.leaf, 1) << t.program << " node " << n;
                    ++leaves;
                    continue;
                }
                ASSERT_GE(b.value, 0) << t.program;
                EXPECT_LT(b.value, n) << t.program << " node " << n;
                ++reached[static_cast<std::size_t>(b.value)];
            }
        }
        EXPECT_EQ(leaves, t.nodes + 1) << t.program;
        for (int n = 0; n + 1 < t.nodes; ++n)
            EXPECT_EQ(reached[static_cast<std::size_t>(n)], 1) << t.program << " node " << n;
        EXPECT_EQ(reached.back(), 0) << t.program;
        EXPECT_EQ(all_codes(t).size(), static_cast<std::size_t>(t.nodes) + 1) << t.program;
    }
}

TEST(MessageTrees, TellingRowsAndLongestCode) {
    for (const tree_facts &f : facts) {
        const tree_case &t = *f.tree;
        const decoders::tree_row &root = t.rows[t.nodes - 1];
        EXPECT_TRUE(same(root.one, f.root_one)) << t.program;
        EXPECT_TRUE(same(root.zero, f.root_zero)) << t.program;
        EXPECT_TRUE(same(t.rows[0].one, f.node0_one)) << t.program;
        EXPECT_TRUE(same(t.rows[0].zero, f.node0_zero)) << t.program;
        EXPECT_EQ(code_of(t, f.blank), f.blank_code) << t.program;
        EXPECT_EQ(code_of(t, f.line_end), f.line_end_code) << t.program;
        std::size_t longest = 0;
        for (const leaf_code &c : all_codes(t))
            longest = std::max(longest, c.bits.size());
        EXPECT_EQ(longest, static_cast<std::size_t>(f.longest)) << t.program;
    }
}

TEST(MessageTrees, ValuesOfGames3And6) {
    struct value_case {
        const tree_case *tree;
        std::size_t symbols;
        int highest;
        const std::set<int> *controls;
    };
    const value_case cases[] = {
        {&game3_case, 969, 1546, &game3_controls},
        {&game6_case, 1027, 1607, &game6_controls},
    };
    for (const value_case &c : cases) {
        std::set<int> symbols, controls;
        for (const leaf_code &l : all_codes(*c.tree))
            (l.value >= 512 ? symbols : controls).insert(l.value);
        EXPECT_EQ(symbols.size(), c.symbols) << c.tree->program;
        EXPECT_EQ(*symbols.begin(), 512) << c.tree->program;
        EXPECT_EQ(*symbols.rbegin(), c.highest) << c.tree->program;
        EXPECT_EQ(controls, *c.controls) << c.tree->program;
    }
}

TEST(MessageTrees, ValuesOfGame5) {
    std::set<int> symbols, controls;
    for (const leaf_code &l : all_codes(game5_case))
        (l.value & 0x1000 ? controls : symbols).insert(l.value);
    EXPECT_EQ(symbols.size(), 946u);
    EXPECT_EQ(*symbols.begin(), 0);
    EXPECT_EQ(*symbols.rbegin(), 986);
    for (int v = 0; v < 512; ++v)
        EXPECT_TRUE(symbols.count(v)) << v;
    // Every control code 0x1000-0x101D; the others within 0x1100-0x1118.
    for (int v = 0x1000; v <= 0x101D; ++v)
        EXPECT_TRUE(controls.count(v)) << v;
    for (int v : controls)
        EXPECT_TRUE((v >= 0x1000 && v <= 0x101D) || (v >= 0x1100 && v <= 0x1118)) << v;
    EXPECT_TRUE(controls.count(0x1100));
    EXPECT_TRUE(controls.count(0x1118));
}

TEST(MessageTrees, SymbolTablesAndPartyNames) {
    EXPECT_STREQ(decoders::game3_symbols[0], " ");
    EXPECT_STREQ(decoders::game6_symbols[0], " ");
    for (int k = 987; k < 1024; ++k)
        EXPECT_EQ(std::string(decoders::game5_symbols[k]), sj("〓")) << k;
    EXPECT_EQ(std::string(decoders::game6_party[0]), sj("(主人公の名前)"));
    // Every entry is text of whole characters, never empty.
    for (const game_files &g : files) {
        for (std::size_t k = 0; k < g.symbol_count; ++k) {
            std::string s = g.symbols[k];
            EXPECT_FALSE(s.empty()) << g.symbol_file << " " << k;
            EXPECT_EQ(framework::whole_characters(s.data(), s.size(), s.size()), s.size()) << g.symbol_file << " " << k;
            EXPECT_TRUE(valid_cp932(s)) << g.symbol_file << " " << k;
        }
    }
    for (const char *name : decoders::game6_party)
        EXPECT_TRUE(valid_cp932(name));
}

// ---- The data files are what the programs carry ----------------------------------

// The trees, tables and names that the programs were built with are the
// ones in decoders/data: a file replaced there (by the game's own data) is
// what the next build carries, and a build that missed it fails here.
TEST(MessageData, TheProgramsCarryTheDataFiles) {
    for (const game_files &g : files) {
        std::vector<decoders::tree_row> rows = parse_tree(g.tree_file);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(g.tree->nodes)) << g.tree_file;
        for (std::size_t n = 0; n < rows.size(); ++n) {
            const decoders::tree_row &a = rows[n];
            const decoders::tree_row &b = g.tree->rows[n];
            EXPECT_TRUE(a.node == b.node && same(a.one, b.one) && same(a.zero, b.zero)) << g.tree_file << " row " << n;
        }
        std::vector<std::string> symbols = parse_texts(g.symbol_file);
        ASSERT_EQ(symbols.size(), g.symbol_count) << g.symbol_file;
        for (std::size_t k = 0; k < symbols.size(); ++k)
            EXPECT_EQ(symbols[k], g.symbols[k]) << g.symbol_file << " " << k;
    }
    std::vector<std::string> party = party_names();
    ASSERT_EQ(party.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(party[k], decoders::game6_party[k]) << k;
}

// Every code of each tree, one after another, through the real program:
// each writes what the data files and the game's rules say, and a code
// that writes nothing leaves no trace. The stream is long enough for codes
// to run across the source's read blocks.
TEST(MessageData, EveryCodeDecodesThroughTheProgram) {
    std::vector<std::string> party = party_names();
    for (const game_files &g : files) {
        std::vector<std::string> symbols = parse_texts(g.symbol_file);
        std::string bits, once;
        for (const leaf_code &c : all_codes(*g.tree)) {
            bits += c.bits;
            once += expected_symbol(*g.tree, c.value, symbols, party);
        }
        std::string all_bits, expected;
        for (int k = 0; k < 80; ++k) {
            all_bits += bits;
            expected += once;
        }
        std::string input = pack(*g.tree, all_bits);
        ASSERT_GT(input.size(), 65536u * 1.2);
        decoded d = decode(g.tree->program, {"-m"}, input);
        EXPECT_EQ(d.r.status, 0) << d.r.err;
        EXPECT_EQ(d.r.out + d.r.err, "");
        EXPECT_TRUE(d.out == expected) << g.tree->program;
        EXPECT_TRUE(valid_cp932(d.out)) << g.tree->program;
    }
}

// The carried placeholder files are exactly what the generator writes, so
// `cmake --build build --target msgdata` gives them back. A file that holds
// the game's own data (no PLACEHOLDER mark) is not compared.
TEST(MessageData, PlaceholdersAreTheGeneratorsOutput) {
    scratch dir;
    run_result r = run({program_path("vlmsggen"), dir.path});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *name : {"vl3tree.inc", "vl5tree.inc", "vl6tree.inc", "vl3symbols.inc", "vl5symbols.inc",
                             "vl6symbols.inc", "vl6party.inc"}) {
        std::string carried = read_file(data_file(name));
        if (carried.rfind("// PLACEHOLDER", 0) != 0)
            continue;
        EXPECT_TRUE(carried == read_file(dir / name)) << name;
    }
}

// ---- Decoding ------------------------------------------------------------------

TEST(MessageMode, SingleBytesAndUnfinishedCodes) {
    struct byte_case {
        const std::string &program;
        std::string input;
        std::string expected;
    };
    const byte_case cases[] = {
        {vl3decoder, "", ""},
        {vl3decoder, "\x49", "  "},  // 010 010 and an unfinished 01
        {vl3decoder, "\x22\x22", "\r\n\r\n\r\n\r\n"},
        {vl6decoder, "", ""},
        {vl6decoder, "\x55", "\r\n\r\n"},
        {vl6decoder, "\xCC", "  "},
        {vl5decoder, "", ""},
        {vl5decoder, "\x88", "\r\n\r\n"},  // read from bit 0: 0001 0001
        {vl5decoder, "\x11", "  "},
    };
    for (const byte_case &c : cases) {
        decoded d = decode(c.program, {"-m"}, c.input);
        EXPECT_EQ(d.r.status, 0) << c.program << " " << d.r.err;
        EXPECT_TRUE(d.created);
        EXPECT_EQ(d.out, c.expected) << c.program;
    }
}

// A code that begins in one byte and ends in the next; a control value
// that writes nothing, then decoding goes on from the root; the value 201
// of game 6 (a party name) and of game 3 (a control text).
TEST(MessageMode, CodesAcrossBytesSilentCodesAndTheHerosName) {
    struct code_case {
        const tree_case *tree;
        std::vector<std::int32_t> values;
        std::string expected;  // UTF-8
    };
    const code_case cases[] = {
        {&game3_case, {512, 512, 173}, "  \n"},  // 010 010 00|10: the line end spans two bytes
        {&game3_case, {512, 176, 512}, "  "},
        {&game6_case, {512, 212, 512}, "  "},
        {&game5_case, {0, 0x1003, 0, 0x1100, 0}, "   "},
        {&game6_case, {201}, "(主人公の名前)"},
        {&game3_case, {201}, "(主人公の名前)"},
        {&game5_case, {0x1002, 0x1012}, "\n▼\n(主人公の名前)"},
    };
    for (const code_case &c : cases) {
        std::string bits;
        for (std::int32_t v : c.values) {
            std::string code = code_of(*c.tree, v);
            ASSERT_NE(code, "") << c.tree->program << " " << v;
            bits += code;
        }
        std::string expected = report(c.expected);
        decoded d = decode(c.tree->program, {"-m"}, pack(*c.tree, bits));
        EXPECT_EQ(d.r.status, 0) << d.r.err;
        EXPECT_EQ(d.out, expected) << c.tree->program << " " << c.values[0];
    }
}

namespace {

// Decodes `input` in message-string mode through a made-up tree of `nodes`
// nodes, with game 3's and 6's rule for symbol values (512 and above a
// symbol, below a control text) and 173 the only control text, a line
// end. The bits are read from bit 7 down.
std::string decode_made_up(int nodes, const decoders::branch *zero, const decoders::branch *one,
                           const char *const *symbols, const std::string &input) {
    static const std::vector<const char *> controls = [] {
        std::vector<const char *> c(256, "");
        c[173] = "\n";
        return c;
    }();
    decoders::message_code code = {
        .nodes = nodes,
        .next = {zero, one},
        .low_bit_first = false,
        .rule = decoders::symbol_rule::offset_512,
        .symbols = symbols,
        .symbol_count = nodes,
        .controls = controls.data(),
        .control_count = 256,
        .party = nullptr,
    };
    decoders::decoder d = {
        .banner = "",
        .system_mode_name = "",
        .message_mode_name = "",
        .charset = decoders::game6_symbols,
        .message_mode = decoders::text_mode::message_strings,
        .messages = &code,
    };
    scratch dir;
    write_file(dir / "in.bin", input);
    EXPECT_TRUE(decoders::decode_file(d, (dir / "in.bin").c_str(), (dir / "out.txt").c_str(),
                                      decoders::text_mode::message_strings));
    return read_file(dir / "out.txt");
}

}  // namespace

// Texts too long for the fast walk's pieces (a symbol table with long
// entries put in by hand) are written whole, with the same result.
TEST(MessageMode, LongSymbolTextsAreWrittenWhole) {
    static const decoders::branch zero[2] = {{1, 513}, {0, 0}};
    static const decoders::branch one[2] = {{1, 512}, {1, 173}};
    std::string long_text(40, 'L');
    const char *symbols[2] = {long_text.c_str(), "x"};
    // 1, 01, 1, 01, 00: line end, long, line end, long, x
    EXPECT_EQ(decode_made_up(2, zero, one, symbols, "\xB4"), "\r\n" + long_text + "\r\n" + long_text + "x");
}

// A tree with more text than the fast walk keeps at hand: a comb of 4096
// nodes, node k's 1-branch the symbol k and its 0-branch node k - 1 (node
// 0's a line end), each symbol 24 bytes once its line end is CR LF. The
// texts of the later nodes are written whole, with the same result.
TEST(MessageMode, TextsBeyondTheWalksPoolAreWrittenWhole) {
    constexpr int nodes = 4096;
    std::vector<decoders::branch> zero(nodes), one(nodes);
    std::vector<std::string> texts(nodes);
    std::vector<const char *> symbols(nodes);
    for (int k = 0; k < nodes; ++k) {
        one[k] = {1, 512 + k};
        zero[k] = k == 0 ? decoders::branch{1, 173} : decoders::branch{0, k - 1};
        char text[32];
        std::snprintf(text, sizeof text, "symbol %04d\nof the comb", k);
        texts[k] = text;
        symbols[k] = texts[k].c_str();
    }
    // From the root (node 4095), j zero bits and a one bit write symbol
    // 4095 - j; 4095 zero bits and a zero bit, the line end.
    auto to_symbol = [](int k) { return std::string(nodes - 1 - k, '0') + "1"; };
    std::string bits = to_symbol(4095) + to_symbol(4094) + to_symbol(3000) + to_symbol(0) +
                       std::string(nodes, '0') + to_symbol(2095);
    bits += std::string((8 - bits.size() % 8) % 8, '0');  // an unfinished code
    std::string input;
    for (std::size_t i = 0; i < bits.size(); i += 8)
        input += static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
    auto written = [](int k) {
        char text[32];
        std::snprintf(text, sizeof text, "symbol %04d\r\nof the comb", k);
        return std::string(text);
    };
    EXPECT_EQ(decode_made_up(nodes, zero.data(), one.data(), symbols.data(), input),
              written(4095) + written(4094) + written(3000) + written(0) + "\r\n" + written(2095));
}
