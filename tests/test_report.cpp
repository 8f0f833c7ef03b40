// Report-file writing: the formatter must print exactly what printf prints,
// with every line end stored as CR LF, and a file that could not be written
// completely must come back as a failure.
#include "framework/report.h"
#include "support.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testing_support;

// The tests pass their formats through helpers, as variables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"


namespace {

// What report_print wrote into a fresh file for one call.
template <typename... Args>
std::string printed(const char *format, Args... args) {
    scratch dir;
    std::FILE *fp = framework::report_create((dir / "r.txt").c_str());
    framework::report_print(fp, format, args...);
    EXPECT_EQ(framework::report_close(fp), 1);
    return read_file(dir / "r.txt");
}

std::string crlf(const std::string &s) {
    std::string out;
    for (char c : s)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// printf's own text, with CR LF line ends.
template <typename... Args>
std::string expected(const char *format, Args... args) {
    int n = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(n));
    return crlf(text);
}

}  // namespace

TEST(ReportPrint, IntegersMatchPrintf) {
    const char *formats[] = {"%d", "%3d", "%5d", "%03d", "%02d", "%-5d|", "%-05d|", "%1d", "%2d:"};
    const int values[] = {0, 7, -1, 42, -42, 999, 1000, 65535, -32768, 16777215, INT_MAX, INT_MIN};
    for (const char *f : formats)
        for (int v : values)
            EXPECT_EQ(printed(f, v), expected(f, v)) << f << " " << v;
}

TEST(ReportPrint, LongsAndHexMatchPrintf) {
    const long longs[] = {0L, 5L, -5L, 999999L, 1000000L, 16777215L, LONG_MAX, LONG_MIN};
    for (const char *f : {"%6ld", "%8ld", "%ld", "%-8ld|", "%08ld"})
        for (long v : longs)
            EXPECT_EQ(printed(f, v), expected(f, v)) << f << " " << v;
    const unsigned hexes[] = {0u, 9u, 10u, 0xFFu, 0x100u, 0x199u, 0xABCDEFu, UINT_MAX};
    for (const char *f : {"%02X", "%03X", "%X", "%5X", "%-4X|"})
        for (unsigned v : hexes)
            EXPECT_EQ(printed(f, v), expected(f, v)) << f << " " << v;
}

TEST(ReportPrint, StringsAndLiteralsMatchPrintf) {
    const std::string sjis_name = sj("モンスター");
    const std::string long_name(300, 'n');
    for (const char *f : {"%s", "%-18s|", "%18s|", "%-8s : ", "%2s", "[%s]\n", "100%% %s"})
        for (const std::string &s : {std::string(), sjis_name, long_name})
            EXPECT_EQ(printed(f, s.c_str()), expected(f, s.c_str())) << f << " " << s.size();
    // A whole row and a text too long for one pass.
    const char *row = "%03d(%02X): %-18s :  %3d, %5d\n";
    EXPECT_EQ(printed(row, 255, 255, sjis_name.c_str(), -1, 65535), expected(row, 255, 255, sjis_name.c_str(), -1, 65535));
    std::string huge(5000, 'h');
    EXPECT_EQ(printed("%s\n%s\n", huge.c_str(), huge.c_str()), expected("%s\n%s\n", huge.c_str(), huge.c_str()));
    // Conversions outside the common set still print as printf prints them.
    EXPECT_EQ(printed("%+d %u %c %.2s|%5.1s\n", 3, 4u, 'c', "abc", "xyz"),
              expected("%+d %u %c %.2s|%5.1s\n", 3, 4u, 'c', "abc", "xyz"));
    EXPECT_EQ(printed("\n\n"), "\r\n\r\n");
}

#pragma GCC diagnostic pop

TEST(ReportFile, WriteFailuresAreReportedAtClose) {
    scratch dir;
    ASSERT_EQ(symlink("/dev/full", (dir / "full").c_str()), 0);
    std::FILE *fp = framework::report_create((dir / "full").c_str());
    ASSERT_NE(fp, nullptr);
    framework::report_print(fp, "%s\n", "a line that never reaches the disk");
    errno = 0;
    EXPECT_EQ(framework::report_close(fp), 0);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(framework::report_create((dir / "missing/r.txt").c_str()), nullptr);
}

TEST(ReportFile, OutputPathAndAbsentNames) {
    char path[1024];
    EXPECT_EQ(framework::output_path(path, "out/", "vl6monparam.txt"), 1);
    EXPECT_STREQ(path, "out/vl6monparam.txt");
    EXPECT_EQ(framework::output_path(path, "", "vl6monparam.txt"), 1);
    EXPECT_STREQ(path, "vl6monparam.txt");
    std::string dir(1008, 'd');
    EXPECT_EQ(framework::output_path(path, dir.c_str(), "123456789012345"), 1);  // 1023 bytes
    errno = 0;
    EXPECT_EQ(framework::output_path(path, dir.c_str(), "1234567890123456"), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_STREQ(framework::absent_name(18), "------------------");
    EXPECT_STREQ(framework::absent_name(14), "--------------");
}
