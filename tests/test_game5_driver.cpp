// The vl5analyzer run as a whole: its command line, where the reports go,
// which failures are reported and how, and inputs that are not good images.
#include "analyzers/game5/game5.h"
#include "support.h"
#include "tools/romgen/game5.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;
namespace g5 = romgen::game5;

namespace {

const std::string vl5analyzer = program_path("vl5analyzer");

// The last byte that the tables need: the end of the spell range pairs.
constexpr std::size_t tables_end = 0x1380F1;

std::string cannot_create(const std::string &path, int err) {
    return vl5analyzer + ": Cannot create file - " + path + ": " + system_text(err) + "\n";
}

void expect_no_reports(const std::string &dir) {
    for (const std::string &name : game5_reports)
        EXPECT_FALSE(file_exists(dir + "/" + name)) << name;
}

}  // namespace

TEST(Game5Driver, HelpAndBadOptions) {
    run_result help = run({vl5analyzer, "rom.smc", "-H"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, "VELMORANTIS 5 ROM-image analyzer\n" + vl5analyzer +
                            ": [option] src-filename [dst-pathname]\n\t-h\tdisplay this help and exit\n\n");
    run_result bad = run({vl5analyzer, "-x", "rom.smc"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, vl5analyzer + ": Invalid option\n");
    run_result none = run({vl5analyzer});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, vl5analyzer + ": Too few arguments\n");
}

TEST(Game5Driver, WithoutDestinationTheReportsGoToTheCurrentDirectory) {
    scratch dir;
    write_image(dir / "rom.smc", g5::blank_image());
    run_result r = run({vl5analyzer, "rom.smc"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    for (const std::string &name : game5_reports)
        EXPECT_TRUE(file_exists(dir / name)) << name;
}

TEST(Game5Driver, ExistingReportsAreReplacedNotAppendedTo) {
    scratch dir;
    write_image(dir / "rom.smc", g5::blank_image());
    ASSERT_EQ(run({vl5analyzer, dir / "rom.smc", dir.path}).status, 0);
    std::string first = read_file(dir / "vl5monmap.txt");
    ASSERT_EQ(run({vl5analyzer, dir / "rom.smc", dir.path}).status, 0);
    EXPECT_EQ(read_file(dir / "vl5monmap.txt"), first);
}

TEST(Game5Driver, MissingDestinationFailsEveryFileInOrder) {
    scratch dir;
    write_image(dir / "rom.smc", g5::blank_image());
    std::string out = dir / "missing";
    run_result r = run({vl5analyzer, dir / "rom.smc", out});
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (const std::string &name : game5_reports)
        expected += cannot_create(out + "/" + name, ENOENT);
    EXPECT_TRUE(messages_match(r.err, expected));
    EXPECT_EQ(r.out, "");
}

// One report that cannot be created, one whose writes fail (the name is a
// link to the full device): each fails alone, the others are written.
TEST(Game5Driver, AFileThatCannotBeCreatedOrWrittenFailsAlone) {
    scratch dir;
    write_image(dir / "rom.smc", g5::blank_image());
    ASSERT_EQ(mkdir((dir / "vl5monact.txt").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/full", (dir / "vl5monenc.txt").c_str()), 0);
    run_result r = run({vl5analyzer, dir / "rom.smc", dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(messages_match(r.err, cannot_create(dir.path + "/vl5monact.txt", EISDIR) +
                                          cannot_create(dir.path + "/vl5monenc.txt", ENOSPC)));
    for (const std::string &name : game5_reports) {
        if (name != "vl5monact.txt" && name != "vl5monenc.txt") {
            EXPECT_NE(read_file(dir / name), "") << name;
        }
    }
}

// A destination near the length limit: the report names that would make
// the path longer than 1023 bytes fail as names that are too long.
TEST(Game5Driver, OutputPathsThatDoNotFitFailAsTooLong) {
    scratch dir;
    write_image(dir / "rom.smc", g5::blank_image());
    // 1007 bytes of directories plus the slash: names of up to 15 bytes
    // still fit in 1023.
    std::string out = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + "/" +
                      std::string(200, 'd') + "/" + std::string(203, 'e');
    ASSERT_EQ(out.size(), 1007u);
    std::filesystem::create_directories(dir / out);
    run_result r = run({vl5analyzer, "rom.smc", out}, dir.path);
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (const std::string &name : game5_reports) {
        if (out.size() + 1 + name.size() > 1023) {
            expected += cannot_create(out + "/" + name, ENAMETOOLONG);
        } else {
            EXPECT_TRUE(file_exists(dir / out + "/" + name)) << name;
        }
    }
    EXPECT_TRUE(messages_match(r.err, expected));
    EXPECT_NE(expected, "");
}

TEST(Game5Driver, ImageThatCannotBeOpened) {
    scratch dir;
    run_result r = run({vl5analyzer, "no\\such.smc", dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, vl5analyzer + ": Invalid ROM-Image file - no/such.smc\n");
    expect_no_reports(dir.path);
}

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

TEST(Game5Driver, DirectoryAsImage) {
    scratch dir;
    run_result r = run({vl5analyzer, dir.path, dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(messages_match(r.err, directory_as_image(vl5analyzer, dir.path)));
    expect_no_reports(dir.path);
}

// Noise has no title, so it is read with rom base 0 like a plain image:
// every byte is taken as it comes, and every report is still written.
TEST(Game5Driver, NoiseIsReadAsAnUntitledImage) {
    scratch dir;
    romgen::bytes rom(g5::image_size);
    romgen::lcg rng{77u};
    for (unsigned char &b : rom)
        b = static_cast<unsigned char>(rng.next(256));
    run_result r = analyse_with(vl5analyzer, dir, rom);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const std::string &name : game5_reports)
        EXPECT_NE(read_file(dir / name), "") << name;
}

// A writer without a table or without a path fails and makes no file.
TEST(Game5Writers, MissingTableOrPathFails) {
    scratch dir;
    std::string path = dir / "out.txt";
    EXPECT_EQ(game5::write_monparam(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_monact(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_monenc(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_monmap(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_itemparam(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_spellparam(path.c_str(), nullptr), 0);
    EXPECT_FALSE(file_exists(path));
    game5::item items[game5::item_count] = {};
    EXPECT_EQ(game5::write_itemparam("", items), 0);
    EXPECT_EQ(game5::write_itemparam(nullptr, items), 0);
}
