// vl12decoder: system strings (single-byte mode) and message text
// (multi-byte mode) of games 1 and 2.
#include "analyzers/game12/game12.h"
#include "decoder.h"

namespace {

const decoders::decoder vl12 = {
    "VELMORANTIS 1/2 text decoder", "single-byte", "multi-byte",
    game12::system_char_table, nullptr, game12::message_char_table, game12::two_byte_table,
};

}  // namespace

int main(int argc, char **argv) { return decoders::run(vl12, argc, argv); }
