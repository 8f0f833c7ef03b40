// The vl3analyzer run as a whole: where the reports go, which failures are
// reported and how, and images that are cut short or hold no names.
#include "support.h"
#include "tools/romgen/game3.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;
namespace g3 = romgen::game3;

namespace {

const std::string vl3analyzer = program_path("vl3analyzer");

std::string cannot_create(const std::string &path, int err) {
    return vl3analyzer + ": Cannot create file - " + path + ": " + system_text(err) + "\n";
}

void expect_no_reports(const std::string &dir) {
    for (const std::string &name : game3_reports)
        EXPECT_FALSE(file_exists(dir + "/" + name)) << name;
}

}  // namespace

TEST(Game3Driver, HelpNamesTheTool) {
    run_result r = run({vl3analyzer, "-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "VELMORANTIS 3 ROM-image analyzer\n" + vl3analyzer +
                         ": [option] src-filename [dst-pathname]\n\t-h\tdisplay this help and exit\n\n");
}

TEST(Game3Driver, WithoutDestinationTheReportsGoToTheCurrentDirectory) {
    scratch dir;
    write_image(dir / "rom.smc", g3::blank_image());
    run_result r = run({vl3analyzer, "rom.smc"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    for (const std::string &name : game3_reports)
        EXPECT_TRUE(file_exists(dir / name)) << name;
}

TEST(Game3Driver, ExistingReportsAreReplacedNotAppendedTo) {
    scratch dir;
    write_image(dir / "rom.smc", g3::blank_image());
    ASSERT_EQ(run({vl3analyzer, dir / "rom.smc", dir.path}).status, 0);
    std::string first = read_file(dir / "vl3spellparam.txt");
    ASSERT_EQ(run({vl3analyzer, dir / "rom.smc", dir.path + "/"}).status, 0);
    EXPECT_EQ(read_file(dir / "vl3spellparam.txt"), first);
}

TEST(Game3Driver, MissingDestinationFailsEveryFileInOrder) {
    scratch dir;
    write_image(dir / "rom.smc", g3::blank_image());
    std::string out = dir / "missing";
    run_result r = run({vl3analyzer, dir / "rom.smc", out});
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (const std::string &name : game3_reports)
        expected += cannot_create(out + "/" + name, ENOENT);
    EXPECT_TRUE(messages_match(r.err, expected));
    EXPECT_EQ(r.out, "");
}

// One report that cannot be created, one whose writes fail (the name is a
// link to the full device): each fails alone, the others are written.
TEST(Game3Driver, AFileThatCannotBeCreatedOrWrittenFailsAlone) {
    scratch dir;
    write_image(dir / "rom.smc", g3::blank_image());
    ASSERT_EQ(mkdir((dir / "vl3monparam.txt").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/full", (dir / "vl3monmap.txt").c_str()), 0);
    run_result r = run({vl3analyzer, dir / "rom.smc", dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(messages_match(r.err, cannot_create(dir.path + "/vl3monparam.txt", EISDIR) +
                                          cannot_create(dir.path + "/vl3monmap.txt", ENOSPC)));
    for (const std::string &name : game3_reports) {
        if (name != "vl3monparam.txt" && name != "vl3monmap.txt") {
            EXPECT_NE(read_file(dir / name), "") << name;
        }
    }
}

// A destination near the length limit: the report names that would make
// the path longer than 1023 bytes fail as names that are too long.
TEST(Game3Driver, OutputPathsThatDoNotFitFailAsTooLong) {
    scratch dir;
    write_image(dir / "rom.smc", g3::blank_image());
    // 1007 bytes of directories plus the slash: names of up to 15 bytes
    // ("vl3monparam.txt", "vl3monitem.txt", ...) still fit in 1023.
    std::string out = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + "/" +
                      std::string(200, 'd') + "/" + std::string(203, 'e');
    ASSERT_EQ(out.size(), 1007u);
    std::filesystem::create_directories(dir / out);
    run_result r = run({vl3analyzer, "rom.smc", out}, dir.path);
    EXPECT_EQ(r.status, 1);
    std::string expected;
    int fitting = 0;
    for (const std::string &name : game3_reports) {
        if (out.size() + 1 + name.size() > 1023) {
            expected += cannot_create(out + "/" + name, ENAMETOOLONG);
        } else {
            EXPECT_TRUE(file_exists(dir / out + "/" + name)) << name;
            ++fitting;
        }
    }
    EXPECT_TRUE(messages_match(r.err, expected));
    EXPECT_GT(fitting, 0);
    EXPECT_NE(expected, "");
}

TEST(Game3Driver, ImageThatCannotBeOpened) {
    scratch dir;
    run_result r = run({vl3analyzer, "no\\such.smc", dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, vl3analyzer + ": Invalid ROM-Image file - no/such.smc\n");
    expect_no_reports(dir.path);
}

TEST(Game3Driver, DirectoryAsImage) {
    scratch dir;
    run_result r = run({vl3analyzer, dir.path, dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(messages_match(r.err, directory_as_image(vl3analyzer, dir.path)));
    expect_no_reports(dir.path);
}

// Images that end inside one of the five tables fail before any report is
// written, since every table is built first.
TEST(Game3Driver, ImagesThatEndInsideATableFailBeforeAnyReport) {
    const romgen::bytes full = g3::blank_image();
    const std::size_t cuts[] = {0, 100, 0xFFC0 + 10, 0x20000, 0x20000 + 37 * 160 - 1, 0x8ADD1 + 20 * 105 - 1,
                                0x8B7FD + 1535, 0x40043 + 19 * 229 - 1, 0x23B44 + 249, 0x21860 + 29 * 274 - 1};
    for (bool copier : {false, true}) {
        for (std::size_t cut : cuts) {
            SCOPED_TRACE(std::to_string(cut) + (copier ? " behind a copier header" : ""));
            scratch dir;
            romgen::bytes rom = copier ? romgen::with_copier_header(full) : full;
            rom.resize(cut + (copier ? 512 : 0));
            run_result r = analyse_with(vl3analyzer, dir, rom);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, vl3analyzer + ": Fatal error in fread(): Unexpected end of file\n");
            expect_no_reports(dir.path);
        }
    }
}

// The string list lies after every table: an image that ends before or
// inside it has all five tables, and fails when the first name is looked
// up, while the first report is being written. That report is left behind
// as created, empty; no other report is.
TEST(Game3Driver, ImagesThatEndInsideTheStringListFailWhileWritingTheFirstReport) {
    const romgen::bytes full = g3::blank_image();
    const std::size_t cuts[] = {0x8BDFD, g3::string_list, g3::string_list + 500, g3::string_list + 957};
    for (bool copier : {false, true}) {
        for (std::size_t cut : cuts) {
            SCOPED_TRACE(std::to_string(cut) + (copier ? " behind a copier header" : ""));
            scratch dir;
            romgen::bytes rom = copier ? romgen::with_copier_header(full) : full;
            rom.resize(cut + (copier ? 512 : 0));
            run_result r = analyse_with(vl3analyzer, dir, rom);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, vl3analyzer + ": Fatal error in fread(): Unexpected end of file\n");
            std::vector<std::string> left;
            for (const auto &entry : std::filesystem::directory_iterator(dir.path))
                left.push_back(entry.path().filename().string());
            std::sort(left.begin(), left.end());
            EXPECT_EQ(left, (std::vector<std::string>{"rom.smc", "vl3monparam.txt"}));
            EXPECT_EQ(read_file(dir / "vl3monparam.txt"), "");
        }
    }
    // With every terminator there, the same image is complete.
    scratch dir;
    romgen::bytes rom = full;
    rom.resize(g3::string_list + 958);
    EXPECT_EQ(analyse_with(vl3analyzer, dir, rom).status, 0);
}

// Records whose name numbers lie past the string list (all bytes 0xFF)
// never need it: an image that ends right after the last table is then
// analysed completely, with every field at its widest.
TEST(Game3Driver, AnImageThatNamesNoStringNeverReadsTheStringList) {
    romgen::bytes rom(0x8BDFD, 0xFF);
    romgen::put_title(rom, "VELMORANTIS3", romgen::header_at::ffc0);
    scratch dir;
    run_result r = analyse_with(vl3analyzer, dir, rom);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string param = read_file(dir / "vl3monparam.txt");
    EXPECT_NE(param.find("\r\n000(00):                  :   63, 65535,   255, 65535,  1023,  1023,  1023,   255\r\n"),
              std::string::npos);
    std::string spells = read_file(dir / "vl3spellparam.txt");
    EXPECT_NE(spells.find("\r\n273(111):                    :     63,     0,     0,     0,     0\r\n"),
              std::string::npos);
    std::string act = read_file(dir / "vl3monact.txt");
    EXPECT_NE(act.find("\r\n01:\r\n02:\r\n"), std::string::npos);
    std::string enc = read_file(dir / "vl3monenc.txt");
    EXPECT_NE(enc.find(sj("レベル: 255\r\n")), std::string::npos);
    EXPECT_NE(enc.find("\r\n11:                 \r\n"), std::string::npos);
}

// Noise has no title, so it is read with rom base 0. Its records name
// strings at random, so the string list is needed; in an image of 4 MiB its
// 958 strings (a 0xAC some 256 bytes apart) run off the end while the first
// report is written, in one of 16 MiB they fit. Either way the run ends
// with a status and no crash.
TEST(Game3Driver, NoiseIsReadAsAnUntitledImage) {
    struct noise_case {
        std::size_t size;
        int status;
    };
    const noise_case cases[] = {{0x400000, 1}, {0x1000000, 0}};
    for (const noise_case &c : cases) {
        SCOPED_TRACE(c.size);
        std::mt19937_64 rng(c.size);
        romgen::bytes rom(c.size);
        for (unsigned char &b : rom)
            b = static_cast<unsigned char>(rng() >> 56);
        scratch dir;
        run_result r = analyse_with(vl3analyzer, dir, rom);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
            for (const std::string &name : game3_reports)
                EXPECT_TRUE(file_exists(dir / name)) << name;
        } else {
            EXPECT_EQ(r.err, vl3analyzer + ": Fatal error in fread(): Unexpected end of file\n");
            EXPECT_TRUE(file_exists(dir / "vl3monparam.txt"));
            EXPECT_FALSE(file_exists(dir / "vl3monregist.txt"));
        }
    }
}
