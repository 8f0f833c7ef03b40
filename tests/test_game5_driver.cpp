// The vl5analyzer run as a whole on its own images: where an image may end,
// and its writers given no table. What every analyser does alike is in
// test_suite_analysers.cpp.
#include "analyzers/game5/game5.h"
#include "support.h"
#include "tools/romgen/game5.h"

#include <gtest/gtest.h>

using namespace testing_support;
namespace g5 = romgen::game5;

namespace {

const std::string vl5analyzer = program_path("vl5analyzer");

// The last byte that the tables need: the end of the spell range pairs.
constexpr std::size_t tables_end = 0x1380F1;

void expect_no_reports(const std::string &dir) {
    for (const std::string &name : game5_reports)
        EXPECT_FALSE(file_exists(dir + "/" + name)) << name;
}

}  // namespace

// Images cut short anywhere end with the read diagnostic before any report
// is written, since every table is built first; an image that just holds
// the tables is enough.
TEST(Game5Driver, TruncatedImagesFailBeforeAnyReport) {
    const romgen::bytes full = g5::blank_image();
    const std::size_t cuts[] = {0,          100,        0xFFC0 + 10, 0x118000 + 24, 0x1196F3 + 5,
                                0x11B081,   0x11B4B9 + 215, 0x11F1FC + 849, 0x11F1FC + 1023, 0x138071 + 127,
                                tables_end - 1 + 0x200};
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        scratch dir;
        // The last cut is one byte short with a copier header in front.
        bool copier = cut > tables_end;
        romgen::bytes rom = copier ? romgen::with_copier_header(full) : full;
        rom.resize(cut);
        run_result r = analyse_with(vl5analyzer, dir, rom);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, vl5analyzer + ": Fatal error in fread(): Unexpected end of file\n");
        expect_no_reports(dir.path);
    }
    for (bool copier : {false, true}) {
        scratch dir;
        romgen::bytes rom = copier ? romgen::with_copier_header(full) : full;
        rom.resize(tables_end + (copier ? 0x200 : 0));
        run_result r = analyse_with(vl5analyzer, dir, rom);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string &name : game5_reports)
            EXPECT_TRUE(file_exists(dir / name)) << name;
    }
}

// A writer whose file cannot be created fails.
TEST(Game5Writers, MissingPathFails) {
    game5::item items[game5::item_count] = {};
    EXPECT_EQ(game5::write_itemparam("", items), 0);
}
