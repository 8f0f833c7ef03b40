// vl5decoder: system strings and message strings of game 5.
#include "analyzers/game5/game5.h"
#include "decoder.h"

namespace {

// Must point at game5_messages: unlike games 3 and 6 it sets low_bit_first and control_bit_12, so
// another game's table would misread the codes.
const decoders::decoder vl5 = {
    .banner = "VELMORANTIS 5 text decoder",
    .system_mode_name = "system-string",
    .message_mode_name = "message-string",
    .charset = game5::charset,
    .message_mode = decoders::text_mode::message_strings,
    .messages = &decoders::game5_messages,
};

}  // namespace

int main(int argc, char **argv) { return decoders::run(vl5, argc, argv); }
