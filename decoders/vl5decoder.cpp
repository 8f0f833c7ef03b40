// vl5decoder: system strings and message strings of game 5.
#include "analyzers/game5/game5.h"
#include "decoder.h"

namespace {

const decoders::decoder vl5 = {
    "VELMORANTIS 5 text decoder", "system-string", "message-string",
    game5::charset, &decoders::game5_messages, nullptr, nullptr,
};

}  // namespace

int main(int argc, char **argv) { return decoders::run(vl5, argc, argv); }
