// The vl1analyzer and vl2analyzer runs as a whole on their own images:
// which files they write, the map they share, where the image's contents
// begin, and images that are cut short. What every analyser does alike is
// in test_suite_analysers.cpp.
#include "support.h"
#include "tools/romgen/game12.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace testing_support;
namespace g12 = romgen::game12;

namespace {

struct program_case {
    const char *program;
    const std::vector<std::string> &reports;
};

const program_case programs[] = {
    {"vl1analyzer", game1_reports},
    {"vl2analyzer", game2_reports},
};

}  // namespace

TEST(Game12Driver, EachProgramWritesExactlyItsReports) {
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        scratch dir;
        run_result r = analyse_with(program_path(p.program), dir, g12::blank_image());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        std::set<std::string> expected(p.reports.begin(), p.reports.end());
        expected.insert("rom.smc");
        EXPECT_EQ(files_in(dir.path), expected);
    }
}

// The same cartridge contents give the same reports with the header at
// either place, behind a copier header, or without the title (read from
// file offset 0).
TEST(Game12Driver, ReportsDoNotDependOnWhereTheContentsBegin) {
    const romgen::bytes images[] = {
        romgen::with_copier_header(g12::demo_image(romgen::header_at::ffc0)),
        romgen::with_copier_header(g12::demo_image(romgen::header_at::x7fc0)),
        g12::demo_image(romgen::header_at::x7fc0),
        g12::demo_image(romgen::header_at::none),
    };
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        scratch plain;
        ASSERT_EQ(analyse_with(program_path(p.program), plain, g12::demo_image()).status, 0);
        for (const romgen::bytes &rom : images) {
            scratch dir;
            run_result r = analyse_with(program_path(p.program), dir, rom);
            EXPECT_EQ(r.status, 0) << r.err;
            for (const std::string &name : p.reports)
                EXPECT_EQ(read_file(dir / name), read_file(plain / name)) << name;
        }
    }
    // Without the title a copier header is not skipped: the tables are
    // read 512 bytes off and the names come out differently.
    scratch shifted;
    ASSERT_EQ(analyse_with(program_path("vl1analyzer"), shifted,
                           romgen::with_copier_header(g12::demo_image(romgen::header_at::none)))
                  .status,
              0);
    scratch plain;
    ASSERT_EQ(analyse_with(program_path("vl1analyzer"), plain, g12::demo_image()).status, 0);
    EXPECT_NE(read_file(shifted / "vl1monparam.txt"), read_file(plain / "vl1monparam.txt"));
}

TEST(Game12Driver, BothProgramsLeaveTheSameMapWhicheverRunsLast) {
    const romgen::bytes rom = g12::demo_image();
    scratch dir;
    write_image(dir / "rom.smc", rom);
    ASSERT_EQ(run({program_path("vl1analyzer"), dir / "rom.smc", dir.path}).status, 0);
    std::string first = read_file(dir / "vl12monmap.txt");
    ASSERT_EQ(run({program_path("vl2analyzer"), dir / "rom.smc", dir.path}).status, 0);
    EXPECT_EQ(read_file(dir / "vl12monmap.txt"), first);
    ASSERT_EQ(run({program_path("vl1analyzer"), dir / "rom.smc", dir.path}).status, 0);
    EXPECT_EQ(read_file(dir / "vl12monmap.txt"), first);
    EXPECT_NE(first, "");
    // The two games' own reports are all there side by side.
    for (const program_case &p : programs)
        for (const std::string &name : p.reports)
            EXPECT_TRUE(file_exists(dir / name)) << name;
}

// Images cut short anywhere in the tables end with the read diagnostic
// before any report is written, since every table is built first. Game 1's
// tables all end before game 2's monster table.
TEST(Game12Driver, TruncatedImagesFailBeforeAnyReport) {
    struct cut_case {
        std::size_t size;
        bool game1_fails;
    };
    const cut_case cuts[] = {
        {0, true},                         // empty file
        {100, true},                       // no title either
        {0xFFC0 + 10, true},               // the title without the rest of the header
        {0x5B291 + 1023, true},            // the map block, one byte short
        {0x5B52D + 94, true},              // game 1's last group record
        {0x5B591 + 18, true},              // game 1's last level
        {0x5C0E5 + 79, true},              // game 2's sub-parties
        {0x5DA0E + 720 - 1, true},         // game 1's last monster record
        {0x5DCDE, false},                  // game 2's monsters missing
        {0x5DCDE + 82 * 18 - 1, false},    // game 2's last monster record
    };
    const romgen::bytes full = g12::blank_image();
    for (const cut_case &c : cuts) {
        SCOPED_TRACE(c.size);
        romgen::bytes rom = full;
        rom.resize(c.size);
        for (const program_case &p : programs) {
            SCOPED_TRACE(p.program);
            bool fails = std::string(p.program) == "vl2analyzer" || c.game1_fails;
            scratch dir;
            std::string path = program_path(p.program);
            run_result r = analyse_with(path, dir, rom);
            if (fails) {
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err, path + ": Fatal error in fread(): Unexpected end of file\n");
                EXPECT_EQ(files_in(dir.path), std::set<std::string>{"rom.smc"});
            } else {
                EXPECT_EQ(r.status, 0) << r.err;
            }
        }
    }
    // Behind a copier header, one byte short of game 2's monster table.
    scratch dir;
    romgen::bytes rom = romgen::with_copier_header(full);
    rom.resize(0x200 + 0x5DCDE + 82 * 18 - 1);
    run_result r = analyse_with(program_path("vl2analyzer"), dir, rom);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, program_path("vl2analyzer") + ": Fatal error in fread(): Unexpected end of file\n");
}
