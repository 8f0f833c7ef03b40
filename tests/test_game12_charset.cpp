// Games-1/2 character tables: names and system strings, the two voicing
// tables and the two message tables, checked cell by cell against the
// listed characters (converted by the C library, not by the programs) and
// the listed byte pairs of the symbols.
#include "analyzers/game12/game12.h"
#include "charts.h"
#include "support.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A table index and the exact string expected there, as Shift-JIS bytes or plain ASCII.
struct listed_bytes {
    int code;
    const char *bytes;
};

}  // namespace

TEST(Game12Charset, SystemTableHasEveryListedCell) {
    std::vector<std::string> cells = chart_cells(game12_system_chart);
    // The loop indexes the chart by code, so a chart of another size has to stop the test here.
    ASSERT_EQ(cells.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        // A null entry ends the test, since comparing it with a std::string would be undefined.
        ASSERT_NE(game12::charset[c], nullptr) << std::hex << c;
        EXPECT_EQ(game12::charset[c], cells[c]) << std::hex << c;
    }
    // The symbols, by their listed byte pairs.
    const listed_bytes symbols[] = {
        {0x77, "\x81\x5B"}, {0x7A, "\x81\xA5"}, {0x7B, "\x81\xAC"}, {0x83, "\x81\x4A"}, {0x82, "\x81\x4B"},
        {0x87, "\x81\x5C"}, {0x89, "\x81\x42"}, {0x8B, "\x81\x75"}, {0x8C, "\x81\x63"}, {0x8D, "\x84\xAA"},
        {0x8F, "\x84\x9F"}, {0x90, "\x84\xAB"}, {0xC4, "\x81\xA8"}, {0xC5, "\x81\xA9"}, {0xFF, "\x81\xAC"},
        {0x00, " "},        {0x85, "Ex"},       {0x86, "Lv"},       {0xB2, "II"},       {0xAE, "E"},
        {0xB0, "\x82\xC7"}, {0x0F, "\x82\xA0"}, {0x41, "\x83\x41"}, {0x61, "\x83\x80"},
    };
    // These literals check the table without the chart or its conversion. Two codes may share one
    // string, as 0x7B and 0xFF do.
    for (const listed_bytes &s : symbols)
        EXPECT_STREQ(game12::charset[s.code], s.bytes) << std::hex << s.code;
}

TEST(Game12Charset, VoicingTablesHoldTheKanaOfTheirListedRanges) {
    struct range {
        // Code of the first of five consecutive cells, so 0x14 covers 0x14 to 0x18.
        int first;
        const char *kana;  // five characters, UTF-8
    };
    const range voiced[] = {
        {0x14, "がぎぐげご"}, {0x19, "ざじずぜぞ"}, {0x1E, "だぢづでど"}, {0x28, "ばびぶべぼ"},
        {0x46, "ガギグゲゴ"}, {0x4B, "ザジズゼゾ"}, {0x50, "ダヂヅデド"}, {0x5A, "バビブベボ"},
    };
    // The rows at 0x28 and 0x5A are in both tables, so one code gives ば in the voiced table and ぱ
    // in this one.
    const range semivoiced[] = {{0x28, "ぱぴぷぺぽ"}, {0x5A, "パピプペポ"}};
    // Taking the table by reference to an array of 256 makes a table of another size fail to
    // compile. The result is the number of cells that the ranges fill.
    auto check = [](const char *const (&table)[256], const range *ranges, std::size_t n) {
        std::vector<std::string> expected(256);
        std::vector<bool> present(256, false);
        for (std::size_t r = 0; r < n; ++r) {
            std::string kana = sj(ranges[r].kana);
            for (int k = 0; k < 5; ++k) {
                // After sj() a kana takes two bytes, so character k starts at byte 2 * k. For the
                // row at 0x14, k = 2 puts bytes 4 and 5, ぐ, in cell 0x16.
                expected[ranges[r].first + k] = kana.substr(2 * k, 2);
                present[ranges[r].first + k] = true;
            }
        }
        int count = 0;
        for (int c = 0; c < 256; ++c) {
            if (present[c]) {
                ++count;
                // A null cell is turned into "(null)" first, because building a std::string from a
                // null pointer is undefined; the cell then fails and the loop goes on.
                EXPECT_EQ(table[c] != nullptr ? std::string(table[c]) : "(null)", expected[c]) << std::hex << c;
            } else {
                // Cells outside the ranges must be empty strings, not null.
                EXPECT_STREQ(table[c], "") << std::hex << c;
            }
        }
        return count;
    };
    // Eight rows of five give 40 and two give 10. Ranges that overlapped by mistake would fill
    // fewer cells and lower the count.
    EXPECT_EQ(check(game12::voiced_table, voiced, std::size(voiced)), 40);
    EXPECT_EQ(check(game12::semivoiced_table, semivoiced, std::size(semivoiced)), 10);
}

TEST(Game12MessageTables, OneByteTableHasEveryListedCell) {
    std::vector<std::string> cells = chart_cells(game12_message_chart);
    ASSERT_EQ(cells.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        ASSERT_NE(game12::message_charset[c], nullptr) << std::hex << c;
        EXPECT_EQ(game12::message_charset[c], cells[c]) << std::hex << c;
    }
    // The one-byte message table agrees with the system table up to 0x79. They part at 0x7A, which
    // is a symbol in the system table and a space here.
    for (int c = 0; c < 0x7A; ++c)
        EXPECT_STREQ(game12::message_charset[c], game12::charset[c]) << std::hex << c;
    // Three codes, 0xF0, 0xFE and 0xFF, give a line break, and 0xB5 gives an empty string that is
    // still not null.
    const listed_bytes listed[] = {
        {0xF4, "(\x96\xBC\x91\x4F)"}, {0xF0, "\n"}, {0xFE, "\n"}, {0xFF, "\n"}, {0xB5, ""},
        {0x7A, " "},                  {0x80, " "},  {0x8A, ","},  {0x89, "\x81\x42"},
        {0x8B, "\x81\x75"},           {0x8C, "\x81\x63"},         {0x77, "\x81\x5B"},
    };
    for (const listed_bytes &l : listed)
        EXPECT_STREQ(game12::message_charset[l.code], l.bytes) << std::hex << l.code;
}

TEST(Game12MessageTables, TwoByteTableHasEveryListedEntryAndMarksTheRest) {
    std::vector<std::string> expected = game12_two_byte_chart();
    // The sizes must agree before the loop, which uses one index for both.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(game12::two_byte_table_size));
    for (int i = 0; i < game12::two_byte_table_size; ++i) {
        const char *entry = game12::two_byte_table[i];
        ASSERT_NE(entry, nullptr) << std::hex << i;
        EXPECT_EQ(entry, expected[i]) << std::hex << i;
        // An entry is at most one double-byte character, so two bytes is the limit.
        EXPECT_LE(std::strlen(entry), 2u) << std::hex << i;
        // Entries 0 to 0x293 must all hold text; from 0x294 on an entry may be empty where the
        // chart has it so.
        if (i < 0x294) {
            EXPECT_NE(std::strlen(entry), 0u) << std::hex << i;
        }
    }
    // The listed byte pairs of the symbols and two kanji checked directly.
    EXPECT_STREQ(game12::two_byte_table[0x000], "\x81\x9C");
    // The same byte pair as codes 0x7B and 0xFF of the system table.
    EXPECT_STREQ(game12::two_byte_table[0x260], "\x81\xAC");
    EXPECT_STREQ(game12::two_byte_table[0x100], "\x8D\x91");  // 国
    EXPECT_STREQ(game12::two_byte_table[0x0D1], "\x8F\x49");  // 終
}
