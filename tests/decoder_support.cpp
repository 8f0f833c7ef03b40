/*
 * Runs a decoder program on given bytes in a scratch directory, and turns the carried message
 * trees into bit codes that tests can compose input from. all_codes walks a tree from its root;
 * code_of and pack each rebuild that list on every call and search it, so their answers come from
 * the tree rows themselves.
 */
#include "decoder_support.h"


using namespace testing_support;

namespace decoder_testing {

decoded decode(const std::string &program, const std::vector<std::string> &options, const std::string &input) {
    scratch dir;
    write_file(dir / "in.bin", input);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir / "in.bin");
    argv.push_back(dir / "out.txt");
    decoded d;
    d.r = run(argv);
    // Asked separately because read_file returns the same empty text for a missing file as for an
    // empty one.
    d.created = file_exists(dir / "out.txt");
    d.out = read_file(dir / "out.txt");
    return d;
}

std::string every_byte() {
    std::string s;
    for (int c = 0; c < 256; ++c)
        s += static_cast<char>(c);
    return s;
}

const tree_case game3_case{vl3decoder, decoders::game3_tree, 1002, false};
const tree_case game5_case{vl5decoder, decoders::game5_tree, 990, true};
const tree_case game6_case{vl6decoder, decoders::game6_tree, 1064, false};

namespace {

void walk(const tree_case &t, std::int32_t node, const std::string &prefix, std::vector<leaf_code> &out, int depth) {
    // Rows that link back to an earlier row would otherwise recurse without end.
    if (depth > t.nodes)
        return;  // not a tree; the structure tests say so
    const decoders::tree_row &row = t.rows[node];
    for (int bit = 1; bit >= 0; --bit) {
        const decoders::branch &b = bit ? row.one : row.zero;
        std::string bits = prefix + (bit ? '1' : '0');
        // In a leaf, value is the symbol; otherwise it is the index of the next row, and an index
        // outside the table is skipped.
        if (b.leaf != 0)
            out.push_back({b.value, bits});
        else if (b.value >= 0 && b.value < t.nodes)
            walk(t, b.value, bits, out, depth + 1);
    }
}

}  // namespace

std::vector<leaf_code> all_codes(const tree_case &t) {
    std::vector<leaf_code> out;
    // The root is the last row.
    walk(t, t.nodes - 1, "", out, 0);
    return out;
}

std::string code_of(const tree_case &t, std::int32_t value) {
    for (const leaf_code &c : all_codes(t))
        if (c.value == value)
            return c.bits;
    return "";
}

std::string pack(const tree_case &t, const std::string &bits) {
    std::string longest;
    for (const leaf_code &c : all_codes(t))
        if (c.bits.size() > longest.size())
            longest = c.bits;
    std::string all = bits;
    // 13 bits take 8 - 5 = 3 more; whole bytes take none.
    if (all.size() % 8 != 0)
        all += longest.substr(0, 8 - all.size() % 8);
    std::string out;
    for (std::size_t i = 0; i < all.size(); i += 8) {
        // "11000000" becomes 0x03 with the low bit first, 0xC0 otherwise.
        unsigned byte = 0;
        for (std::size_t k = 0; k < 8; ++k)
            if (all[i + k] == '1')
                byte |= t.low_bit_first ? 1u << k : 0x80u >> k;
        out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace decoder_testing
