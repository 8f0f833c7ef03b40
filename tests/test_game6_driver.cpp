// The vl6analyzer run as a whole on its own images: where an image may end
// and what that leaves behind. What every analyser does alike is in
// test_suite_analysers.cpp.
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g6 = romgen::game6;

namespace {

void expect_no_reports(const std::string &dir) {
    for (const std::string &name : game6_reports)
        EXPECT_FALSE(file_exists(dir + "/" + name)) << name;
}

}  // namespace

// Images cut short anywhere end with the read diagnostic before any report
// is written, since every table is built first.
TEST(Game6Driver, TruncatedImagesFailBeforeAnyReport) {
    const romgen::bytes full = g6::blank_image();
    const std::size_t cuts[] = {0, 100, 0xFFC0 + 10, 0x20154, 0x20154 + 41, 0x6843C + 5, 0x89138 + 1535,
                                0x8BD12 + 30, 0x3B8703, 0x3B8703 + 2000, 0x3FB6C2 + 176, 0x3FC96C, 0x3FC96D + 0x200};
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        scratch dir;
        // The last cut is one byte short with a copier header in front.
        bool copier = cut > 0x3FC96D;
        romgen::bytes rom = copier ? romgen::with_copier_header(full) : full;
        rom.resize(copier ? cut - 1 : cut);
        run_result r = analyse(dir, rom);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string(vl6analyzer) + ": Fatal error in fread(): Unexpected end of file\n");
        expect_no_reports(dir.path);
    }
}

// A full-size image whose string list never ends: the names are first
// needed while the first report is being written, and the read fails there.
TEST(Game6Driver, UnterminatedStringListFailsWhileWriting) {
    scratch dir;
    romgen::bytes rom(g6::image_size, 0x01);
    romgen::put_title(rom, "VELMORANTIS6", romgen::header_at::ffc0);
    run_result r = analyse(dir, rom);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(vl6analyzer) + ": Fatal error in fread(): Unexpected end of file\n");
    EXPECT_TRUE(file_exists(dir / "vl6monparam.txt"));
    EXPECT_FALSE(file_exists(dir / "vl6monregist.txt"));
}
