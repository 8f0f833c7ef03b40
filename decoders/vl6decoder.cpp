// vl6decoder: system strings and message strings of game 6.
#include "analyzers/game6/game6.h"
#include "decoder.h"

namespace {

// game6_messages shares the bit order and symbol rule of game 3, but has its own tree and eight
// party names for values 201-208.
const decoders::decoder vl6 = {
    .banner = "VELMORANTIS 6 text decoder",
    .system_mode_name = "system-string",
    .message_mode_name = "message-string",
    .charset = game6::charset,
    .message_mode = decoders::text_mode::message_strings,
    .messages = &decoders::game6_messages,
};

}  // namespace

int main(int argc, char **argv) { return decoders::run(vl6, argc, argv); }
