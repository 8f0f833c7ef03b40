// The vl6analyzer run as a whole: where the reports go, which failures are
// reported and how, and inputs that are not good images.
#include "support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;
namespace g6 = romgen::game6;

namespace {

std::string cannot_create(const std::string &path, int err) {
    return std::string(vl6analyzer) + ": Cannot create file - " + path + ": " + system_text(err) + "\n";
}

void expect_no_reports(const std::string &dir) {
    for (const std::string &name : game6_reports)
        EXPECT_FALSE(file_exists(dir + "/" + name)) << name;
}

}  // namespace

TEST(Game6Driver, WithoutDestinationTheReportsGoToTheCurrentDirectory) {
    scratch dir;
    write_image(dir / "rom.smc", g6::blank_image());
    run_result r = run({vl6analyzer, "rom.smc"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    for (const std::string &name : game6_reports)
        EXPECT_TRUE(file_exists(dir / name)) << name;
}

TEST(Game6Driver, ExistingReportsAreReplacedNotAppendedTo) {
    scratch dir;
    write_image(dir / "rom.smc", g6::blank_image());
    ASSERT_EQ(run({vl6analyzer, dir / "rom.smc", dir.path}).status, 0);
    std::string first = read_file(dir / "vl6monmap.txt");
    ASSERT_EQ(run({vl6analyzer, dir / "rom.smc", dir.path}).status, 0);
    EXPECT_EQ(read_file(dir / "vl6monmap.txt"), first);
}

TEST(Game6Driver, MissingDestinationFailsEveryFileInOrder) {
    scratch dir;
    write_image(dir / "rom.smc", g6::blank_image());
    std::string out = dir / "missing";
    run_result r = run({vl6analyzer, dir / "rom.smc", out});
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (const std::string &name : game6_reports)
        expected += cannot_create(out + "/" + name, ENOENT);
    EXPECT_TRUE(messages_match(r.err, expected));
    EXPECT_EQ(r.out, "");
}

// One report that cannot be created, one whose writes fail (the name is a
// link to the full device): each fails alone, the others are written.
TEST(Game6Driver, AFileThatCannotBeCreatedOrWrittenFailsAlone) {
    scratch dir;
    write_image(dir / "rom.smc", g6::blank_image());
    ASSERT_EQ(mkdir((dir / "vl6monenc.txt").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/full", (dir / "vl6chrlvup.txt").c_str()), 0);
    run_result r = run({vl6analyzer, dir / "rom.smc", dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(messages_match(r.err, cannot_create(dir.path + "/vl6monenc.txt", EISDIR) +
                                          cannot_create(dir.path + "/vl6chrlvup.txt", ENOSPC)));
    for (const std::string &name : game6_reports) {
        if (name != "vl6monenc.txt" && name != "vl6chrlvup.txt") {
            EXPECT_NE(read_file(dir / name), "") << name;
        }
    }
}

// A destination near the length limit: the report names that would make
// the path longer than 1023 bytes fail as names that are too long.
TEST(Game6Driver, OutputPathsThatDoNotFitFailAsTooLong) {
    scratch dir;
    write_image(dir / "rom.smc", g6::blank_image());
    // 1007 bytes of directories plus the slash: names of up to 15 bytes
    // still fit in 1023.
    std::string out = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + "/" +
                      std::string(200, 'd') + "/" + std::string(203, 'e');
    ASSERT_EQ(out.size(), 1007u);
    std::filesystem::create_directories(dir / out);
    run_result r = run({vl6analyzer, "rom.smc", out}, dir.path);
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (const std::string &name : game6_reports) {
        if (out.size() + 1 + name.size() > 1023) {
            expected += cannot_create(out + "/" + name, ENAMETOOLONG);
        } else {
            EXPECT_TRUE(file_exists(dir / out + "/" + name)) << name;
        }
    }
    EXPECT_TRUE(messages_match(r.err, expected));
    EXPECT_NE(expected, "");
}

TEST(Game6Driver, ImageThatCannotBeOpened) {
    scratch dir;
    run_result r = run({vl6analyzer, "no\\such.smc", dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(vl6analyzer) + ": Invalid ROM-Image file - no/such.smc\n");
    expect_no_reports(dir.path);
}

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

TEST(Game6Driver, DirectoryOrDeviceAsImage) {
    scratch dir;
    run_result r = run({vl6analyzer, dir.path, dir.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(messages_match(r.err, directory_as_image(vl6analyzer, dir.path)));
    expect_no_reports(dir.path);
}

// Both paths may be written with backslashes, as on Windows; the reports go
// into the directory they name.
TEST(Game6Driver, BackslashPathsNameTheSameFiles) {
    scratch dir;
    std::filesystem::create_directories(dir / "in");
    std::filesystem::create_directories(dir / "out/sub");
    write_image(dir / "in/rom.smc", g6::blank_image());
    run_result r = run({vl6analyzer, "in\\rom.smc", "out\\sub\\"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    for (const std::string &name : game6_reports)
        EXPECT_TRUE(file_exists(dir / "out/sub/" + name)) << name;
}

namespace {

// Writes `size` bytes of pseudo-random noise in pieces.
void write_noise(const std::string &path, std::size_t size, std::uint64_t seed) {
    std::FILE *fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::vector<std::uint64_t> block(1 << 16);
    for (std::size_t done = 0; done < size;) {
        for (std::uint64_t &w : block) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            w = seed;
        }
        std::size_t n = std::min(size - done, block.size() * sizeof block[0]);
        ASSERT_EQ(std::fwrite(block.data(), 1, n, fp), n);
        done += n;
    }
    ASSERT_EQ(std::fclose(fp), 0);
}

}  // namespace

// Noise has no title, so it is read with rom base 0 like a plain image; its
// strings end wherever a 0xAC happens to be, some 256 bytes apart. In an
// image of cartridge size the 2506 strings then run off the end, which is
// a read failure; a large file is searched to its end and then read whole.
TEST(Game6Driver, NoiseIsReadAsAnUntitledImage) {
    struct noise_case {
        std::size_t size;
        int status;
    };
    const noise_case cases[] = {{0x400000, 1}, {300u << 20, 0}};
    for (const noise_case &c : cases) {
        SCOPED_TRACE(c.size);
        scratch dir;
        write_noise(dir / "noise.bin", c.size, 0x9E3779B97F4A7C15ull + c.size);
        run_result r = run({vl6analyzer, dir / "noise.bin", dir.path});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
            for (const std::string &name : game6_reports)
                EXPECT_TRUE(file_exists(dir / name)) << name;
        } else {
            EXPECT_EQ(r.err, std::string(vl6analyzer) + ": Fatal error in fread(): Unexpected end of file\n");
        }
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
