// vl6decoder: system strings and message strings of game 6.
#include "analyzers/game6/game6.h"
#include "decoder.h"

namespace {

const decoders::decoder vl6 = {
    "VELMORANTIS 6 text decoder", "system-string", "message-string",
    game6::charset, &decoders::game6_messages, nullptr, nullptr,
};

}  // namespace

int main(int argc, char **argv) { return decoders::run(vl6, argc, argv); }
