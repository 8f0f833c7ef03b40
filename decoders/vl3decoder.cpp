// vl3decoder: system strings and message strings of game 3.
#include "analyzers/game3/game3.h"
#include "decoder.h"

namespace {

// Message text is described by game3_messages, which has low_bit_first false and
// symbol_rule::offset_512; message_chars and two_byte are left out and take their defaults.
const decoders::decoder vl3 = {
    .banner = "VELMORANTIS 3 text decoder",
    .system_mode_name = "system-string",
    .message_mode_name = "message-string",
    .charset = game3::charset,
    .message_mode = decoders::text_mode::message_strings,
    .messages = &decoders::game3_messages,
};

}  // namespace

int main(int argc, char **argv) { return decoders::run(vl3, argc, argv); }
