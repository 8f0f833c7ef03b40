// The vl6analyzer run as a whole on an image whose string list never ends.
// What every analyser does alike (where images may begin and end among
// them) is in test_suite_analysers.cpp.
#include "support.h"
#include "tools/romgen/game6.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g6 = romgen::game6;

// A full-size image whose string list never ends: the names are first
// needed while the first report is being written, and the read fails
// there; that report is left out, not left short.
TEST(Game6Driver, UnterminatedStringListFailsWhileWriting) {
    scratch dir;
    romgen::bytes rom(g6::image_size, 0x01);
    romgen::put_title(rom, "VELMORANTIS6", romgen::header_at::ffc0);
    run_result r = analyse(vl6analyzer, dir, rom);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, vl6analyzer + ": Fatal error in fread(): Unexpected end of file\n");
    EXPECT_EQ(files_in(dir.path), std::set<std::string>{"rom.smc"});
}
