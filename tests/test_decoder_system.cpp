// System-string mode of all four decoders (single-byte mode of
// vl12decoder), and what every mode of every decoder writes on any input.
#include "decoder_support.h"

#include "charts.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <random>

using namespace testing_support;
using namespace decoder_testing;

namespace {

struct system_case {
    const std::string &program;
    const char *chart;  // the game's character table as charted
};

const system_case decoders_and_tables[] = {
    {vl3decoder, game3_chart},
    {vl5decoder, game5_chart},
    {vl6decoder, game6_chart},
    {vl12decoder, game12_system_chart},
};

// The system-string text of bytes: a line end for 0, the chart's cell for
// every other byte, line ends stored as CR LF.
std::string expected_system(const char *chart, const std::string &bytes) {
    const std::vector<std::string> cells = chart_cells(chart);
    std::string out;
    for (char b : bytes) {
        unsigned char c = static_cast<unsigned char>(b);
        std::string entry = c == 0 ? "\n" : cells.at(c);
        for (char e : entry)
            out += e == '\n' ? std::string("\r\n") : std::string(1, e);
    }
    return out;
}

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(rng());
    return s;
}

}  // namespace

// Each byte is its own entry of the game's table, with nothing between
// them: a prefix or mark byte is not joined to the code after it.
TEST(SystemMode, EveryByteIsItsOwnTableEntry) {
    for (const system_case &c : decoders_and_tables) {
        for (const std::vector<std::string> &options : {std::vector<std::string>{}, {"-s"}}) {
            decoded d = decode(c.program, options, every_byte());
            EXPECT_EQ(d.r.status, 0) << c.program << d.r.err;
            EXPECT_EQ(d.r.out + d.r.err, "");
            EXPECT_TRUE(d.out == expected_system(c.chart, every_byte())) << c.program;
        }
    }
}

TEST(SystemMode, TheGamesTellingBytes) {
    struct byte_case {
        const std::string &program;
        std::string input;
        std::string expected;  // UTF-8, "\n" a line end
    };
    const byte_case cases[] = {
        {vl3decoder, std::string("\0\0", 2), "\n\n"},
        {vl3decoder, "\x0C", "あ"},
        {vl5decoder, std::string("\0\0", 2), "\n\n"},
        {vl5decoder, "\x84\x15", "゛か"},
        {vl6decoder, std::string("\0\0", 2), "\n\n"},
        {vl6decoder, "\x10\x0A", "あ8"},  // 0x0A is a character like any other
        {vl12decoder, std::string("\0\0", 2), "\n\n"},
        {vl12decoder, "\x14\x83\x28\x82", "か゛は゜"},
        {vl12decoder, "", ""},
    };
    for (const byte_case &c : cases) {
        decoded d = decode(c.program, {"-s"}, c.input);
        EXPECT_EQ(d.r.status, 0) << c.program;
        EXPECT_TRUE(d.created);
        EXPECT_EQ(d.out, report(c.expected)) << c.program;
    }
}

// A source of many read blocks, whose text fills the output buffer many
// times over.
TEST(SystemMode, LongSourcesAreDecodedWhole) {
    std::string input = random_bytes(300000, 7);
    for (const system_case &c : decoders_and_tables) {
        decoded d = decode(c.program, {}, input);
        EXPECT_EQ(d.r.status, 0) << c.program;
        EXPECT_TRUE(d.out == expected_system(c.chart, input)) << c.program;
    }
}

// Whatever the input, every mode of every decoder writes code page 932
// text.
TEST(AllModes, WriteValidCodePage932) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::string input = random_bytes(150000, seed);
        for (const system_case &c : decoders_and_tables) {
            for (const char *mode : {"-s", "-m"}) {
                decoded d = decode(c.program, {mode}, input);
                EXPECT_EQ(d.r.status, 0) << c.program << " " << mode;
                EXPECT_FALSE(d.out.empty()) << c.program << " " << mode;
                EXPECT_TRUE(valid_cp932(d.out)) << c.program << " " << mode << " seed " << seed;
            }
        }
    }
}

// Tables with texts longer than the packed words hold (put in by hand)
// decode the same way through the general path.
TEST(SystemMode, LongTableTextsAreWrittenWhole) {
    std::string medium = "MEDIUM\nTEXT";  // 12 bytes once the line end is CR LF
    std::string longer(40, 'L');
    std::vector<const char *> table(768, "x");
    table[1] = medium.c_str();
    table[2] = longer.c_str();
    table[208] = "lead";
    decoders::decoder d = {
        .banner = "",
        .system_mode_name = "",
        .message_mode_name = "",
        .charset = table.data(),
        .message_mode = decoders::text_mode::multi_byte,
        .message_chars = table.data(),
        .two_byte = table.data(),
    };
    scratch dir;
    std::string input = std::string("\x01\x02\x03\x00\xD0\x01\xD0\x02\xD1\x03\x02", 11);
    {
        std::FILE *f = std::fopen((dir / "in.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    std::string in = dir / "in.bin";
    std::string out = dir / "out.txt";
    std::string crlf_medium = "MEDIUM\r\nTEXT";
    ASSERT_TRUE(decoders::decode_file(d, in.c_str(), out.c_str(), decoders::text_mode::system_strings));
    EXPECT_EQ(read_file(out), crlf_medium + longer + "x\r\nlead" + crlf_medium + "lead" + longer + "xx" + longer);
    ASSERT_TRUE(decoders::decode_file(d, in.c_str(), out.c_str(), decoders::text_mode::multi_byte));
    // 01 02 03 00: one-byte entries; D0 01, D0 02: entries 1 and 2; D1 03:
    // entry 259; 02.
    EXPECT_EQ(read_file(out), crlf_medium + longer + "x" + "x" + crlf_medium + longer + "x" + longer);
}

// A decoder has tables for system-string mode and its own message mode
// only: asked for the other message mode, it fails and writes nothing.
TEST(AllModes, AModeWithoutTablesFailsAndWritesNothing) {
    std::vector<const char *> table(256, "x");
    decoders::decoder d = {
        .banner = "",
        .system_mode_name = "",
        .message_mode_name = "",
        .charset = table.data(),
        .message_mode = decoders::text_mode::message_strings,
    };
    scratch dir;
    write_file(dir / "in.bin", "\x01\x02");
    EXPECT_FALSE(
        decoders::decode_file(d, (dir / "in.bin").c_str(), (dir / "out.txt").c_str(), decoders::text_mode::multi_byte));
    EXPECT_FALSE(file_exists(dir / "out.txt"));
    EXPECT_TRUE(decoders::decode_file(d, (dir / "in.bin").c_str(), (dir / "out.txt").c_str(),
                                      decoders::text_mode::system_strings));
    EXPECT_EQ(read_file(dir / "out.txt"), "xx");
}
