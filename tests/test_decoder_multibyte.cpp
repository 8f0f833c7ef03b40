// Multi-byte mode of vl12decoder: the one-byte message table and the lead
// codes 0xD0-0xD2 that take the next byte into the two-byte table.
#include "decoder_support.h"

#include "charts.h"

#include <gtest/gtest.h>

using namespace testing_support;
using namespace decoder_testing;

namespace {


std::string crlf(const std::string &text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

}  // namespace

TEST(MultiByteMode, TellingCodes) {
    struct code_case {
        std::string input;
        std::string expected;  // UTF-8, "\n" a line end
    };
    const code_case cases[] = {
        {"", ""},
        {std::string("\xD1\x00", 2), "国"},
        {std::string("\xD0\x00", 2), "●"},
        {"\xD2\xFF", ""},
        {"\xF4", "(名前)"},
        {"\xFE", "\n"},
        {"\xF0\xFF", "\n\n"},
        {"\xB5", ""},
        {"\xD0\xD1\x10", "終い"},    // the second code is not a new lead
        {"\x0F\xD1", "あ"},          // a lead code at the end writes nothing
        {"\xD0", ""},
        {std::string("\x00", 1), " "},
        {"\x7B\x8D\xB4", "ぱがボ"},  // precomposed kana
        {"\xD0\x6F\xD0\x70", "LV"},
        {"\xD2\x2E\xD2\x2F\xD2\x30\xD2\x31\xD2\x32", "gosub"},
        {std::string("\xD0\xFF\xD1\x00\xD1\xFF\xD2\x00", 8), "在国込羽"},
    };
    for (const code_case &c : cases) {
        decoded d = decode(vl12decoder, {"-m"}, c.input);
        EXPECT_EQ(d.r.status, 0) << d.r.err;
        EXPECT_EQ(d.r.out + d.r.err, "");
        EXPECT_TRUE(d.created);
        EXPECT_EQ(d.out, report(c.expected)) << c.expected;
    }
    // The byte 0 is a blank here and a line end in single-byte mode.
    EXPECT_EQ(decode(vl12decoder, {"-s"}, std::string(1, '\0')).out, "\r\n");
}

// Every one-byte code and every two-byte code, entry for entry as the
// charts give them; a lead code that falls on the last byte of a
// read block takes its second code from the next block.
TEST(MultiByteMode, EveryCodeAndLeadsAcrossReadBlocks) {
    const std::vector<std::string> one_byte = chart_cells(game12_message_chart);
    const std::vector<std::string> two_byte = game12_two_byte_chart();
    std::string input, expected;
    for (int c = 0; c < 256; ++c) {
        if (c >= 0xD0 && c <= 0xD2)
            continue;
        input += static_cast<char>(c);
        expected += crlf(one_byte.at(c));
    }
    for (std::size_t k = 0; k < two_byte.size(); ++k) {
        input += static_cast<char>(0xD0 + k / 256);
        input += static_cast<char>(k % 256);
        expected += crlf(two_byte[k]);
    }
    decoded d = decode(vl12decoder, {"-m"}, input);
    EXPECT_EQ(d.r.status, 0);
    EXPECT_TRUE(d.out == expected);

    std::string filler(65535, '\x41');
    d = decode(vl12decoder, {"-m"}, filler + std::string("\xD1\x00\xD0", 3));
    EXPECT_EQ(d.r.status, 0);
    ASSERT_EQ(d.out.size(), 2u * 65535 + 2);
    EXPECT_EQ(d.out.substr(2 * 65535), sj("国"));
}
