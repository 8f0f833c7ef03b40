// vlmkdump: writes small dumps of encoded text for the demo, two per
// decoder (system strings and message strings) into a directory:
//
//   vlmkdump <directory>
//
// System strings are made-up words in each game's character table, one
// per line (a zero byte after each). Message strings are a few symbols of
// the carried code trees: the hero's name, blanks, control texts and line
// ends, which the placeholder trees hold as the games do.
#include "analyzers/game12/game12.h"
#include "analyzers/game3/game3.h"
#include "analyzers/game5/game5.h"
#include "analyzers/game6/game6.h"
#include "decoders/decoder.h"
#include "tools/romgen/romgen.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool find_code(const decoders::tree_row *rows, std::int32_t node, std::int32_t value, std::string &bits) {
    const decoders::tree_row &row = rows[node];
    for (int bit = 1; bit >= 0; --bit) {
        const decoders::branch &b = bit ? row.one : row.zero;
        bits.push_back(bit ? '1' : '0');
        if (b.leaf != 0 ? b.value == value : find_code(rows, b.value, value, bits))
            return true;
        bits.pop_back();
    }
    return false;
}

void longest_code(const decoders::tree_row *rows, std::int32_t node, const std::string &prefix, std::string &longest) {
    const decoders::tree_row &row = rows[node];
    for (int bit = 1; bit >= 0; --bit) {
        const decoders::branch &b = bit ? row.one : row.zero;
        std::string bits = prefix + (bit ? '1' : '0');
        if (b.leaf == 0)
            longest_code(rows, b.value, bits, longest);
        else if (bits.size() > longest.size())
            longest = bits;
    }
}

// The values' codes one after another, packed in the tree's bit order; the
// last byte is filled up with bits that write nothing.
romgen::bytes encode(const decoders::tree_row *rows, int nodes, bool low_bit_first,
                     const std::vector<std::int32_t> &values) {
    std::string bits;
    for (std::int32_t v : values) {
        std::string code;
        if (!find_code(rows, nodes - 1, v, code))
            throw std::invalid_argument("no code for " + std::to_string(v));
        bits += code;
    }
    // Pad with the start of the longest code, which then stays unfinished.
    std::string longest;
    longest_code(rows, nodes - 1, "", longest);
    for (std::size_t k = 0; bits.size() % 8 != 0; ++k)
        bits += longest[k];
    romgen::bytes out;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        unsigned byte = 0;
        for (std::size_t k = 0; k < 8; ++k)
            if (bits[i + k] == '1')
                byte |= low_bit_first ? 1u << k : 0x80u >> k;
        out.push_back(static_cast<unsigned char>(byte));
    }
    return out;
}

romgen::bytes lines(const char *const (&table)[256], const std::vector<std::string> &words) {
    romgen::bytes out;
    for (const std::string &w : words) {
        romgen::bytes codes = romgen::codes_in(table, w);
        out.insert(out.end(), codes.begin(), codes.end());
        out.push_back(0);
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlmkdump <directory>\n");
        return 1;
    }
    std::string dir = argv[1];
    const std::vector<std::string> words = {"アイテム01", "モンスター02", "ナカマ03"};
    try {
        romgen::write_file(dir + "/vl3system.bin", lines(game3::charset, words));
        romgen::write_file(dir + "/vl5system.bin", lines(game5::charset, words));
        romgen::write_file(dir + "/vl6system.bin", lines(game6::charset, words));
        romgen::write_file(dir + "/vl12system.bin", lines(game12::charset, words));
        // The hero's name, a blank, "(たち)", a line end, a prompt; then two
        // blank lines.
        romgen::write_file(dir + "/vl3message.bin",
                           encode(decoders::game3_tree, 1002, false, {201, 512, 196, 173, 175, 172}));
        romgen::write_file(dir + "/vl6message.bin",
                           encode(decoders::game6_tree, 1064, false, {201, 512, 196, 173, 175, 172}));
        romgen::write_file(dir + "/vl5message.bin",
                           encode(decoders::game5_tree, 990, true, {0x1012, 0, 0x1005, 0x1000, 0x1002, 0x1001}));
        // Kana, a two-byte kanji (●, 国), the name mark and a line end.
        romgen::bytes multi = romgen::codes_in(game12::message_charset, "アイテム");
        for (unsigned char b : {0xD0, 0x00, 0xD1, 0x00, 0xF4, 0xFE})
            multi.push_back(b);
        romgen::write_file(dir + "/vl12message.bin", multi);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vlmkdump: %s\n", e.what());
        return 1;
    }
    return 0;
}
