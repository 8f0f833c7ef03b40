// The vl1analyzer and vl2analyzer runs as a whole: which files they write,
// where the image's contents begin, which failures are reported and how,
// and images that are cut short.
#include "support.h"
#include "tools/romgen/game12.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;
namespace g12 = romgen::game12;

namespace {

struct program_case {
    const char *program;
    const char *banner;
    const std::vector<std::string> &reports;
};

const program_case programs[] = {
    {"vl1analyzer", "VELMORANTIS 1 ROM-image analyzer", game1_reports},
    {"vl2analyzer", "VELMORANTIS 2 ROM-image analyzer", game2_reports},
};

std::string cannot_create(const std::string &program, const std::string &path, int err) {
    return program + ": Cannot create file - " + path + ": " + system_text(err) + "\n";
}

std::set<std::string> files_in(const std::string &dir) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(Game12Driver, HelpNamesTheProgram) {
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        std::string path = program_path(p.program);
        run_result r = run({path, "-H", "rom.smc"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, std::string(p.banner) + "\n" + path + ": [option] src-filename [dst-pathname]\n"
                                                          "\t-h\tdisplay this help and exit\n\n");
        EXPECT_EQ(r.err, "");
    }
}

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

TEST(Game12Driver, MissingDestinationFailsEveryFileInOrder) {
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        scratch dir;
        write_image(dir / "rom.smc", g12::blank_image());
        std::string out = dir / "missing";
        std::string path = program_path(p.program);
        run_result r = run({path, dir / "rom.smc", out});
        EXPECT_EQ(r.status, 1);
        std::string expected;
        for (const std::string &name : p.reports)
            expected += cannot_create(path, out + "/" + name, ENOENT);
        EXPECT_TRUE(messages_match(r.err, expected));
        EXPECT_EQ(r.out, "");
    }
}

// One report that cannot be created, one whose writes fail (the name is a
// link to the full device): each fails alone, the others are written.
TEST(Game12Driver, AFileThatCannotBeCreatedOrWrittenFailsAlone) {
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        scratch dir;
        write_image(dir / "rom.smc", g12::blank_image());
        const std::string &directory = p.reports[1];
        const std::string &full = p.reports.back();  // vl12monmap.txt
        ASSERT_EQ(mkdir((dir / directory).c_str(), 0700), 0);
        ASSERT_EQ(symlink("/dev/full", (dir / full).c_str()), 0);
        std::string path = program_path(p.program);
        run_result r = run({path, dir / "rom.smc", dir.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(messages_match(r.err, cannot_create(path, dir.path + "/" + directory, EISDIR) +
                                              cannot_create(path, dir.path + "/" + full, ENOSPC)));
        for (const std::string &name : p.reports) {
            if (name != directory && name != full) {
                EXPECT_NE(read_file(dir / name), "") << name;
            }
        }
    }
}

// A destination near the length limit: the report names that would make
// the path longer than 1023 bytes fail as names that are too long.
TEST(Game12Driver, OutputPathsThatDoNotFitFailAsTooLong) {
    // 1008 bytes of directories plus the slash: names of up to 14 bytes
    // still fit in 1023.
    std::string out = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + "/" +
                      std::string(200, 'd') + "/" + std::string(204, 'e');
    ASSERT_EQ(out.size(), 1008u);
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        scratch dir;
        write_image(dir / "rom.smc", g12::blank_image());
        std::filesystem::create_directories(dir / out);
        std::string path = program_path(p.program);
        run_result r = run({path, "rom.smc", out}, dir.path);
        EXPECT_EQ(r.status, 1);
        std::string expected;
        int fitting = 0;
        for (const std::string &name : p.reports) {
            if (out.size() + 1 + name.size() > 1023) {
                expected += cannot_create(path, out + "/" + name, ENAMETOOLONG);
            } else {
                ++fitting;
                EXPECT_TRUE(file_exists(dir / out + "/" + name)) << name;
            }
        }
        EXPECT_TRUE(messages_match(r.err, expected));
        EXPECT_GT(fitting, 0);
        EXPECT_NE(expected, "");
    }
}

TEST(Game12Driver, ImageThatCannotBeOpened) {
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        scratch dir;
        std::string path = program_path(p.program);
        run_result r = run({path, "no\\such.smc", dir.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, path + ": Invalid ROM-Image file - no/such.smc\n");
        EXPECT_TRUE(files_in(dir.path).empty());
    }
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

TEST(Game12Driver, DirectoryAsImage) {
    for (const program_case &p : programs) {
        SCOPED_TRACE(p.program);
        scratch dir;
        std::string path = program_path(p.program);
        run_result r = run({path, dir.path, dir.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(messages_match(r.err, directory_as_image(path, dir.path)));
        EXPECT_TRUE(files_in(dir.path).empty());
    }
}

// Noise has no title, so it is read with rom base 0; its pointers lead
// anywhere in the first 64 KiB (or, for items, the 64 KiB from 0x40000),
// its sub-party numbers stop the groups early. Every run ends normally.
TEST(Game12Driver, NoiseIsReadAsAnUntitledImage) {
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (std::size_t size : {std::size_t{0x5DCDE + 82 * 18}, std::size_t{0x100000}}) {
        SCOPED_TRACE(size);
        romgen::bytes rom(size);
        for (unsigned char &b : rom) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            b = static_cast<unsigned char>(seed >> 32);
        }
        for (const program_case &p : programs) {
            SCOPED_TRACE(p.program);
            scratch dir;
            run_result r = analyse_with(program_path(p.program), dir, rom);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            for (const std::string &name : p.reports)
                EXPECT_NE(read_file(dir / name), "") << name;
        }
    }
}
