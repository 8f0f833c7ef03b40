// The vl1analyzer and vl2analyzer runs as a whole on their own images:
// which files they write and the map they share. What every analyser does
// alike (where images may begin and end among it) is in
// test_suite_analysers.cpp.
#include "support.h"
#include "tools/romgen/game12.h"

#include <gtest/gtest.h>
#include <set>

using namespace testing_support;
namespace g12 = romgen::game12;

namespace {

struct program_case {
    const std::string &program;
    const std::vector<std::string> &reports;
};

const program_case programs[] = {
    {vl1analyzer, game1_reports},
    {vl2analyzer, game2_reports},
};

}  // namespace

TEST(Game12Driver, EachProgramWritesExactlyItsReports) {
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        scratch dir;
        run_result r = analyse(p.program, dir, g12::blank_image());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        std::set<std::string> expected(p.reports.begin(), p.reports.end());
        expected.insert("rom.smc");
        EXPECT_EQ(files_in(dir.path), expected);
    }
}

TEST(Game12Driver, BothProgramsLeaveTheSameMapWhicheverRunsLast) {
    const romgen::bytes rom = g12::demo_image();
    scratch dir;
    write_image(dir / "rom.smc", rom);
    ASSERT_EQ(run({vl1analyzer, dir / "rom.smc", dir.path}).status, 0);
    std::string first = read_file(dir / "vl12monmap.txt");
    ASSERT_EQ(run({vl2analyzer, dir / "rom.smc", dir.path}).status, 0);
    EXPECT_EQ(read_file(dir / "vl12monmap.txt"), first);
    ASSERT_EQ(run({vl1analyzer, dir / "rom.smc", dir.path}).status, 0);
    EXPECT_EQ(read_file(dir / "vl12monmap.txt"), first);
    EXPECT_NE(first, "");
    // The two games' own reports are all there side by side.
    for (const program_case &p : programs)
        for (const std::string &name : p.reports)
            EXPECT_TRUE(file_exists(dir / name)) << name;
}
