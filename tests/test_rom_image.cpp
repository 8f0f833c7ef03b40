// Finding the internal header and reading at ROM offsets.
#include "framework/rom_image.h"
#include "framework/cli.h"
#include "support.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testing_support;

namespace {

const unsigned char *bytes_of(const std::string &s) { return reinterpret_cast<const unsigned char *>(s.data()); }

// Searches `haystack` (as a file) for `pattern` from offset `start`:
// returns the file position afterwards and whether it was found.
std::pair<long, bool> find_in(const std::string &haystack, const std::string &pattern, long start = 0) {
    scratch dir;
    std::string path = dir / "hay";
    romgen::write_file(path, romgen::bytes(haystack.begin(), haystack.end()));
    std::FILE *fp = std::fopen(path.c_str(), "rb");
    std::fseek(fp, start, SEEK_SET);
    bool found = framework::file_find(fp, bytes_of(pattern), pattern.size());
    long pos = std::ftell(fp);
    std::fclose(fp);
    return {pos, found};
}

std::string noise(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (char &c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 3);  // few letters: many partial matches
    }
    return s;
}

}  // namespace

TEST(FileFind, FindsTheFirstOccurrenceOrRestoresThePosition) {
    struct find_case {
        const char *what;
        std::string haystack, pattern;
        long start;
        long position;
        bool found;
    };
    const find_case cases[] = {
        {"at the start", "ABCxyz", "ABC", 0, 0, true},
        {"at the very end", "xyzABC", "ABC", 0, 3, true},
        {"last byte recurs in the pattern", "xABABAB", "ABA", 0, 1, true},
        {"pattern of one repeated byte", "xx  x   x", "   ", 0, 5, true},
        {"recurring last byte after a near miss", "ABCBABCA", "ABCA", 0, 4, true},
        {"first of two occurrences", "..ab..ab", "ab", 0, 2, true},
        {"from the current position on", "ab..ab..", "ab", 1, 4, true},
        {"absent", "abcdefg", "xyz", 2, 2, false},
        {"pattern longer than the file", "ab", "abc", 0, 0, false},
        {"cut off by the end", "xxAB", "ABC", 0, 0, false},
        {"empty file", "", "A", 0, 0, false},
    };
    for (const find_case &c : cases) {
        SCOPED_TRACE(c.what);
        auto [pos, found] = find_in(c.haystack, c.pattern, c.start);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(pos, c.position);
    }
}

// The search slides a 1 KiB buffer and compacts it as it goes; a title at
// any offset, including those that straddle a compaction, is found.
TEST(FileFind, FindsTheTitleAtEveryOffsetAcrossBufferCompactions) {
    const std::string title = "VELMORANTIS6         ";
    const std::string base = noise(6000, 7);
    for (long at = 0; at + 21 <= 6000; at += 37) {
        std::string hay = base;
        hay.replace(static_cast<std::size_t>(at), title.size(), title);
        auto [pos, found] = find_in(hay, title);
        ASSERT_TRUE(found) << at;
        ASSERT_EQ(pos, at);
    }
    // A partial title in front of the real one does not hide it.
    std::string hay = base.substr(0, 3000) + "VELMORANTIS6     " + base.substr(0, 2000) + title;
    auto [pos, found] = find_in(hay, title);
    EXPECT_TRUE(found);
    EXPECT_EQ(pos, 5017);
}

// A file that holds less than its size says (the system's own files in
// /sys state 4096 bytes) cannot be told from one that shrank while it was
// searched: the search ends as a read past the end of an image does.
TEST(FileFindDeathTest, AFileThatEndsBeforeItsStatedSizeIsCutShort) {
    const char *path = "/sys/devices/system/cpu/online";
    std::FILE *fp = std::fopen(path, "rb");
    if (fp == nullptr)
        GTEST_SKIP() << path << " cannot be read here";
    char bytes[64];
    std::size_t held = std::fread(bytes, 1, sizeof bytes, fp);
    std::fseek(fp, 0, SEEK_END);
    long stated = std::ftell(fp);
    std::rewind(fp);
    if (stated < 64 || held >= 21) {
        std::fclose(fp);
        GTEST_SKIP() << path << " holds what its size says";
    }
    EXPECT_EXIT(framework::file_find(fp, bytes_of("VELMORANTIS6         "), 21), testing::ExitedWithCode(1),
                "Fatal error in fread\\(\\): Unexpected end of file");
    std::fclose(fp);
}

namespace {

// An image of `size` bytes holding the title at file offset `at` with the
// given map-mode byte.
std::string image_with_title(std::size_t size, std::size_t at, unsigned char map_mode) {
    std::string img(size, '\0');
    img.replace(at, 21, "VELMORANTIS6         ");
    img[at + 21] = static_cast<char>(map_mode);
    return img;
}

struct opened {
    bool open;
    std::string bytes;  // read at the ROM offset asked for
};

opened open_image(const std::string &contents, std::int64_t rom_offset, std::size_t count) {
    scratch dir;
    romgen::write_file(dir / "img", romgen::bytes(contents.begin(), contents.end()));
    opened o{framework::rom_open((dir / "img").c_str(), "VELMORANTIS6         "), std::string(count, '\0')};
    if (o.open && count > 0)
        framework::rom_read(o.bytes.data(), rom_offset, count);
    framework::rom_close();
    return o;
}

}  // namespace

// The rom base shows in where the header is read back: at ROM offset
// 0xFFC0 or 0x7FC0, wherever the title lies in the file.
TEST(RomOpen, RomBaseFollowsTheHeaderPositionAndMapMode) {
    struct base_case {
        const char *what;
        std::size_t title_at;
        unsigned char map_mode;
        std::int64_t header;  // the ROM offset of the header: title_at - rom base
    };
    const base_case cases[] = {
        {"plain, header at 0xFFC0", 0xFFC0, 0x21, 0xFFC0},
        {"copier header, header at 0xFFC0", 0x101C0, 0x31, 0xFFC0},
        {"plain, header at 0x7FC0", 0x7FC0, 0x20, 0x7FC0},
        {"copier header, header at 0x7FC0", 0x81C0, 0x30, 0x7FC0},
        {"title too early: negative base", 0x100, 0x01, 0xFFC0},
    };
    for (const base_case &c : cases) {
        SCOPED_TRACE(c.what);
        opened o = open_image(image_with_title(0x20000, c.title_at, c.map_mode), c.header, 22);
        EXPECT_TRUE(o.open);
        EXPECT_EQ(o.bytes, std::string("VELMORANTIS6         ") + static_cast<char>(c.map_mode));
    }
    // Without the title, ROM offsets are file offsets.
    std::string untitled(0x20000, 'x');
    untitled[0x10] = 'Q';
    opened o = open_image(untitled, 0x10, 2);
    EXPECT_TRUE(o.open);
    EXPECT_EQ(o.bytes, "Qx");
    EXPECT_TRUE(open_image("", 0, 0).open);
}

// Only the low four bits of the map-mode byte count: any of them set puts
// the header at ROM offset 0xFFC0 (the title at file offset 0x101C0 then
// gives the rom base 0x200), none at 0x7FC0 (rom base 0x8200), whatever the
// high four bits are.
TEST(RomOpen, EveryLowNibbleOfTheMapModeByteCounts) {
    for (unsigned high = 0; high < 16; ++high)
        for (unsigned low = 0; low < 16; ++low) {
            unsigned char map_mode = static_cast<unsigned char>(high << 4 | low);
            SCOPED_TRACE(static_cast<int>(map_mode));
            opened o = open_image(image_with_title(0x20000, 0x101C0, map_mode), low == 0 ? 0x7FC0 : 0xFFC0, 22);
            EXPECT_EQ(o.bytes, std::string("VELMORANTIS6         ") + static_cast<char>(map_mode));
        }
}

TEST(RomOpen, MissingFileOrEmptyArgumentsFail) {
    EXPECT_FALSE(framework::rom_open("/nonexistent/rom.smc", "VELMORANTIS6"));
    EXPECT_FALSE(framework::rom_open("", "VELMORANTIS6"));
    EXPECT_FALSE(framework::rom_open(nullptr, "VELMORANTIS6"));
    EXPECT_FALSE(framework::rom_open("/dev/null", ""));
    // No image is open: nothing is read.
    char c = 'z';
    EXPECT_EQ(framework::rom_read(&c, 0, 1), 0u);
    EXPECT_EQ(c, 'z');
}

TEST(RomRead, ReadsAtRomBasePlusOffset) {
    scratch dir;
    std::string img = image_with_title(0x10200, 0x101C0 - 0x200, 0x31);  // base 0
    img = std::string(0x200, '\0') + img;                                // now base 0x200
    img[0x200 + 0x1234] = 'Q';
    romgen::write_file(dir / "img", romgen::bytes(img.begin(), img.end()));
    ASSERT_TRUE(framework::rom_open((dir / "img").c_str(), "VELMORANTIS6         "));
    char c = 0;
    EXPECT_EQ(framework::rom_read(&c, 0x1234, 1), 1u);
    EXPECT_EQ(c, 'Q');
    c = 'z';
    EXPECT_EQ(framework::rom_read(&c, -1, 1), 0u);
    EXPECT_EQ(framework::rom_read(nullptr, 0, 1), 0u);
    EXPECT_EQ(c, 'z');
    framework::rom_close();
    EXPECT_EQ(framework::rom_read(&c, 0x1234, 1), 0u);
}

TEST(RomReadDeathTest, ShortReadsAndNegativeFileOffsetsAreFatal) {
    scratch dir;
    framework::set_progname("prog");
    // A read past the end of the image.
    romgen::write_file(dir / "short", romgen::bytes(100, 0));
    EXPECT_EXIT(
        {
            framework::rom_open((dir / "short").c_str(), "VELMORANTIS6         ");
            char buf[8];
            framework::rom_read(buf, 96, 8);
        },
        ::testing::ExitedWithCode(1), "^prog: Fatal error in fread\\(\\): Unexpected end of file\n$");
    // The title ends fewer than 32 bytes before the end of the file.
    std::string tail = image_with_title(0x10000, 0x10000 - 30, 0x21).substr(0, 0x10000);
    romgen::write_file(dir / "tail", romgen::bytes(tail.begin(), tail.end()));
    EXPECT_EXIT(framework::rom_open((dir / "tail").c_str(), "VELMORANTIS6         "), ::testing::ExitedWithCode(1),
                "^prog: Fatal error in fread\\(\\): Unexpected end of file\n$");
    // A rom base so low that the file offset would be negative.
    std::string early = image_with_title(0x400, 0x100, 0x21);
    romgen::write_file(dir / "early", romgen::bytes(early.begin(), early.end()));
    EXPECT_EXIT(
        {
            framework::rom_open((dir / "early").c_str(), "VELMORANTIS6         ");
            char buf[1];
            framework::rom_read(buf, 0x10, 1);
        },
        ::testing::ExitedWithCode(1), "^prog: Fatal error in fseek\\(\\): .*\n$");
    // A stream without a position, such as a pipe, cannot be searched.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::FILE *pipe_end = fdopen(fds[0], "rb");
    EXPECT_EXIT(framework::file_find(pipe_end, bytes_of("VELMORANTIS6"), 12), ::testing::ExitedWithCode(1),
                "^prog: Fatal error in fseek\\(\\): .*\n$");
    std::fclose(pipe_end);
    close(fds[1]);
}
