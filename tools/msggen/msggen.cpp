// vlmsggen: writes the placeholder message data of the three decoders that
// carry a code tree (games 3, 5 and 6) into a directory, normally
// decoders/data of the source tree:
//
//   vlmsggen <directory>
//
// The game's own trees, message-symbol tables and party names are not part
// of this project. What is known about them is their shape: how many nodes
// a tree has, which node is the root, the codes of the blank and of the line
// end, the two leaves of node 0, how long the longest code is, which symbol
// values and control values the tree holds. The placeholder trees have
// exactly that shape and hold exactly those values; where the game's real
// codes are not known, the codes are made up (a balanced tree with one long
// chain down to the longest code). The symbol tables give the entries that
// are known and "〓" everywhere else. Every file begins with a PLACEHOLDER
// line, and the output depends on nothing but this program, so a run
// always writes the same bytes.
//
// Tree file: one row per node, in node order,
//     {node, {leaf, value}, {leaf, value}},
// the first branch taken on a 1 bit, the second on a 0 bit; leaf 0 leads to
// the node `value`, leaf 1 ends the code with the symbol `value`.
// Symbol file: one UTF-8 literal per symbol in symbol order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "vlmsggen: %s\n", what.c_str());
    std::exit(1);
}

struct gnode {
    int child[2] = {-1, -1};  // child[1] on a 1 bit, child[0] on a 0 bit; -1 for a leaf
    int depth = 0;
    bool fixed = false;  // a leaf whose value is known
    int value = -1;
};

// The shape a placeholder tree must have: its size, its longest code, the
// codes whose values are fixed and the values it holds.
struct tree_shape {
    const char *file;      // "vl3tree.inc"
    const char *game;      // "game 3"
    int nodes;             // N: internal nodes, numbered 0..N-1, root N-1
    int longest;           // bits of the longest code
    const char *bit_order; // for the file's comment
    struct known_code {
        const char *bits;  // in reading order
        int value;
    };
    std::vector<known_code> codes;
    int node0_one;         // the two leaves of node 0
    int node0_zero;
    std::vector<int> values;  // every value the tree holds, once each
};

struct built_tree {
    std::vector<gnode> g;   // g[0] is the root
    std::vector<int> number;  // node number of each internal gnode
};

int add(std::vector<gnode> &g, int depth) {
    gnode n;
    n.depth = depth;
    g.push_back(n);
    return static_cast<int>(g.size()) - 1;
}

bool is_leaf(const std::vector<gnode> &g, int i) { return g[i].child[0] < 0; }

void split(std::vector<gnode> &g, int i, int &internal) {
    if (g[i].fixed)
        fail("a known code would have to be split");
    int zero = add(g, g[i].depth + 1);
    int one = add(g, g[i].depth + 1);
    g[i].child[0] = zero;
    g[i].child[1] = one;
    ++internal;
}

// Makes the path of bits a leaf with the value, splitting leaves on the way.
void place(std::vector<gnode> &g, const std::string &bits, int value, int &internal) {
    int at = 0;
    for (char b : bits) {
        if (is_leaf(g, at))
            split(g, at, internal);
        at = g[at].child[b == '1' ? 1 : 0];
    }
    if (!is_leaf(g, at) || g[at].fixed)
        fail("known codes overlap");
    g[at].fixed = true;
    g[at].value = value;
}

built_tree build(const tree_shape &s) {
    built_tree t;
    std::vector<gnode> &g = t.g;
    add(g, 0);
    int internal = 0;
    split(g, 0, internal);
    for (const auto &c : s.codes)
        place(g, c.bits, c.value, internal);
    // The longest code: the all-ones path down to it ends in the only node
    // at that depth whose children are leaves, which the numbering below
    // makes node 0.
    std::string chain(static_cast<std::size_t>(s.longest), '1');
    place(g, chain, s.node0_one, internal);
    chain.back() = '0';
    place(g, chain, s.node0_zero, internal);
    // The rest is filled level by level: always split the shallowest free
    // leaf (the first made among equals).
    while (internal < s.nodes) {
        int best = -1;
        for (int i = 0; i < static_cast<int>(g.size()); ++i)
            if (is_leaf(g, i) && !g[i].fixed && (best < 0 || g[i].depth < g[best].depth))
                best = i;
        if (best < 0 || g[best].depth >= s.longest - 1)
            fail("the tree does not fit its longest code");
        split(g, best, internal);
    }
    // Node numbers: breadth first from the root, the 1-branch before the
    // 0-branch, counting down from N-1, so every child has a smaller number
    // than its parent.
    t.number.assign(g.size(), -1);
    std::vector<int> queue{0};
    std::vector<int> leaves;
    int next = s.nodes - 1;
    for (std::size_t q = 0; q < queue.size(); ++q) {
        int i = queue[q];
        if (is_leaf(g, i)) {
            leaves.push_back(i);
            continue;
        }
        t.number[i] = next--;
        queue.push_back(g[i].child[1]);
        queue.push_back(g[i].child[0]);
    }
    if (next != -1)
        fail("wrong node count");
    // Values: the known ones where they belong, the others in ascending
    // order from the shortest codes on.
    std::set<int> known;
    for (int i : leaves)
        if (g[i].fixed)
            known.insert(g[i].value);
    std::vector<int> rest;
    for (int v : s.values)
        if (!known.count(v))
            rest.push_back(v);
    std::sort(rest.begin(), rest.end());
    std::size_t k = 0;
    for (int i : leaves) {
        if (g[i].fixed)
            continue;
        if (k == rest.size())
            fail("fewer values than leaves");
        g[i].value = rest[k++];
    }
    if (k != rest.size() || leaves.size() != static_cast<std::size_t>(s.nodes) + 1)
        fail("values and leaves do not match");
    return t;
}

// Values lo..hi with `keep` of them kept: the omitted ones are spread
// evenly between the two ends, which stay, and none of `must` is omitted.
std::vector<int> spread(int lo, int hi, int keep, const std::set<int> &must) {
    int total = hi - lo + 1;
    int omit = total - keep;
    std::set<int> out;
    for (int j = 0; j < omit; ++j) {
        int v = hi - 1 - static_cast<int>(static_cast<long>(j) * (total - 2) / omit);
        while (must.count(v) || out.count(v) || v == lo)
            --v;
        if (v <= lo)
            fail("cannot spread the omitted values");
        out.insert(v);
    }
    std::vector<int> kept;
    for (int v = lo; v <= hi; ++v)
        if (!out.count(v))
            kept.push_back(v);
    if (static_cast<int>(kept.size()) != keep)
        fail("wrong value count");
    return kept;
}

void append(std::vector<int> &to, const std::vector<int> &values) { to.insert(to.end(), values.begin(), values.end()); }

std::vector<int> range(int lo, int hi) {
    std::vector<int> v;
    for (int i = lo; i <= hi; ++i)
        v.push_back(i);
    return v;
}

std::FILE *create(const std::string &dir, const char *name) {
    std::string path = dir + "/" + name;
    std::FILE *fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr)
        fail("cannot create " + path);
    return fp;
}

void finish(std::FILE *fp, const char *name) {
    if (std::ferror(fp) || std::fclose(fp) != 0)
        fail(std::string("cannot write ") + name);
}

void write_tree(const std::string &dir, const tree_shape &s) {
    built_tree t = build(s);
    std::vector<std::string> rows(static_cast<std::size_t>(s.nodes));
    auto branch = [&](int child) {
        char buf[32];
        if (is_leaf(t.g, child))
            std::snprintf(buf, sizeof buf, "{1, %d}", t.g[child].value);
        else
            std::snprintf(buf, sizeof buf, "{0, %d}", t.number[child]);
        return std::string(buf);
    };
    for (std::size_t i = 0; i < t.g.size(); ++i) {
        if (is_leaf(t.g, static_cast<int>(i)))
            continue;
        int n = t.number[i];
        char buf[96];
        std::snprintf(buf, sizeof buf, "{%d, %s, %s},\n", n, branch(t.g[i].child[1]).c_str(),
                      branch(t.g[i].child[0]).c_str());
        rows[static_cast<std::size_t>(n)] = buf;
    }
    std::FILE *fp = create(dir, s.file);
    std::fprintf(fp,
                 "// PLACEHOLDER: made by tools/msggen, not the game's own codes.\n"
                 "//\n"
                 "// Message code tree of %s: %d nodes, the root is node %d.\n"
                 "// Bits are read %s.\n"
                 "// One row per node, in node order:\n"
                 "//     {node, {leaf, value} on a 1 bit, {leaf, value} on a 0 bit},\n"
                 "// where leaf 0 leads to node `value` (always a smaller number) and\n"
                 "// leaf 1 ends the code with the symbol `value`. Every node but the\n"
                 "// root is reached from exactly one branch.\n"
                 "//\n"
                 "// The shape and the values held are the game's (node count, the\n"
                 "// longest code of %d bits, the codes noted in the decoder's tests, the\n"
                 "// leaves of node 0 and of the root's branches); every other code is\n"
                 "// made up. Replace this file by the game's tree in the same form.\n",
                 s.game, s.nodes, s.nodes - 1, s.bit_order, s.longest);
    for (const std::string &r : rows)
        std::fputs(r.c_str(), fp);
    finish(fp, s.file);
}

// "〓" marks a symbol whose character is not known; known entries are given.
void write_symbols(const std::string &dir, const char *file, const char *game, int count, int first_value,
                   const char *selection, const std::vector<std::pair<int, const char *>> &known) {
    std::FILE *fp = create(dir, file);
    std::fprintf(fp,
                 "// PLACEHOLDER: made by tools/msggen, not the game's own characters.\n"
                 "//\n"
                 "// Message-symbol table of %s: %d entries,\n"
                 "// %s.\n"
                 "// One UTF-8 literal per line, in entry order; the comment gives the\n"
                 "// entry and the symbol value that selects it. \"〓\" stands for a\n"
                 "// character that is not known. Replace the literals by the game's\n"
                 "// characters (a character new to framework/sjis_table.inc needs its\n"
                 "// code there).\n",
                 game, count, selection);
    for (int i = 0; i < count; ++i) {
        const char *text = "〓";
        for (const auto &k : known)
            if (k.first == i)
                text = k.second;
        std::fprintf(fp, "/* %4d %4d */ u8\"%s\"_sj,\n", i, first_value + i, text);
    }
    finish(fp, file);
}

void write_party(const std::string &dir) {
    const char *file = "vl6party.inc";
    std::FILE *fp = create(dir, file);
    std::fprintf(fp,
                 "// PLACEHOLDER: made by tools/msggen; the seven names are not recorded.\n"
                 "//\n"
                 "// Party names of game 6, written for the symbol values 201-208 in\n"
                 "// order. The first stands for the name the player gives the hero; the\n"
                 "// other seven are the fixed names of the party members (in the game a\n"
                 "// katakana word of three or four characters each), marked \"(未収録)\"\n"
                 "// (\"not recorded\") here. Replace the seven literals by the names.\n");
    std::fprintf(fp, "/* 201 */ u8\"(主人公の名前)\"_sj,\n");
    for (int i = 1; i <= 7; ++i)
        std::fprintf(fp, "/* %d */ u8\"(仲間%dの名前未収録)\"_sj,\n", 201 + i, i);
    finish(fp, file);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlmsggen <directory>\n");
        return 1;
    }
    std::string dir = argv[1];

    // Game 3: 969 symbol values in 512-1546, the 23 control values that
    // write a text and the 11 that write nothing.
    tree_shape g3{"vl3tree.inc", "game 3", 1002, 17, "from the most significant bit of each byte down",
                  {{"010", 512}, {"0010", 173}}, 607, 219, {}};
    append(g3.values, spread(512, 1546, 969, {512, 607, 1546}));
    append(g3.values, {172, 173, 174, 175, 178, 181, 187, 192, 193, 195, 196, 197,
                       199, 201, 202, 203, 204, 216, 217, 218, 219, 220, 221});
    append(g3.values, {176, 180, 205, 206, 207, 208, 209, 210, 211, 212, 214});

    // Game 6: 1027 symbol values in 512-1607, 28 control values that write a
    // text (the party names among them) and 10 that write nothing.
    tree_shape g6{"vl6tree.inc", "game 6", 1064, 19, "from the most significant bit of each byte down",
                  {{"0101", 173}, {"1100", 512}}, 1006, 1004, {}};
    append(g6.values, spread(512, 1607, 1027, {512, 1004, 1006, 1607}));
    append(g6.values, {172, 173, 174, 175, 178, 179, 181, 187, 192, 193, 195, 196, 197, 199});
    append(g6.values, range(201, 211));
    append(g6.values, {216, 223, 224});
    append(g6.values, {176, 212, 213, 214, 217, 218, 219, 220, 222, 225});

    // Game 5: 946 symbol values in 0-986 (all of 0-511), the control leaves
    // 0x1000-0x101D and 15 of 0x1100-0x1118 (both ends among them): 991
    // leaves in all.
    tree_shape g5{"vl5tree.inc", "game 5", 990, 17, "from the least significant bit of each byte up",
                  {{"0001", 0x1000}, {"1000", 0}}, 516, 256, {}};
    append(g5.values, range(0, 511));
    append(g5.values, spread(512, 986, 434, {516, 986}));
    append(g5.values, range(0x1000, 0x101D));
    append(g5.values, spread(0x1100, 0x1118, 15, {}));

    write_tree(dir, g3);
    write_tree(dir, g6);
    write_tree(dir, g5);
    write_symbols(dir, "vl3symbols.inc", "game 3", 1280, 512, "selected by the symbol values 512-1791",
                  {{0, " "}});
    write_symbols(dir, "vl6symbols.inc", "game 6", 1280, 512, "selected by the symbol values 512-1791",
                  {{0, " "}});
    write_symbols(dir, "vl5symbols.inc", "game 5", 1024, 0,
                  "selected by the low ten bits of the symbol value (entry 0 is\n"
                  "// never selected: the value 0 writes a blank of its own; the values\n"
                  "// 987-1023 do not occur in the tree)",
                  {});
    write_party(dir);
    return 0;
}
