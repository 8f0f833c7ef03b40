// Helpers of the decoder tests: running a decoder on bytes, and the codes
// of the carried message trees, worked out from the trees themselves.
#pragma once

#include "support.h"

#include "decoders/decoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace decoder_testing {

struct decoded {
    testing_support::run_result r;
    std::string out;  // the destination file's bytes ("" when not created)
    bool created = false;
};

// Writes input to a scratch file and runs `program options... in out`.
decoded decode(const std::string &program, const std::vector<std::string> &options, const std::string &input);

// The bytes of 0..255 in order.
std::string every_byte();

// A carried tree, as the tests see it.
struct tree_case {
    const std::string &program;
    const decoders::tree_row *rows;
    int nodes;
    bool low_bit_first;
};
extern const tree_case game3_case, game5_case, game6_case;

// The code of the leaf holding `value` (bits in reading order, as '0' and
// '1'); empty when the tree does not hold it.
std::string code_of(const tree_case &t, std::int32_t value);
// Every code of the tree with its symbol value, in node order.
struct leaf_code {
    std::int32_t value;
    std::string bits;
};
std::vector<leaf_code> all_codes(const tree_case &t);
// Packs bits into bytes in the tree's bit order. The last byte is filled
// with the start of the longest code, which no code is a prefix of, so the
// padding is an unfinished code and writes nothing.
std::string pack(const tree_case &t, const std::string &bits);

}  // namespace decoder_testing
