// vl3decoder: system strings and message strings of game 3.
#include "analyzers/game3/game3.h"
#include "decoder.h"

namespace {

const decoders::decoder vl3 = {
    "VELMORANTIS 3 text decoder", "system-string", "message-string",
    game3::charset, &decoders::game3_messages, nullptr, nullptr,
};

}  // namespace

int main(int argc, char **argv) { return decoders::run(vl3, argc, argv); }
