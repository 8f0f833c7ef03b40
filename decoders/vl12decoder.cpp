// vl12decoder: system strings (single-byte mode) and message text
// (multi-byte mode) of games 1 and 2.
#include "analyzers/game12/game12.h"
#include "decoder.h"

namespace {

const decoders::decoder vl12 = {
    .banner = "VELMORANTIS 1/2 text decoder",
    .system_mode_name = "single-byte",
    .message_mode_name = "multi-byte",
    .charset = game12::charset,
    .message_mode = decoders::text_mode::multi_byte,
    .message_chars = game12::message_charset,
    .two_byte = game12::two_byte_table,
};

}  // namespace

int main(int argc, char **argv) { return decoders::run(vl12, argc, argv); }
