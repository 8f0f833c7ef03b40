// Report-file writing: the formatter must print exactly what printf prints,
// with every line end stored as CR LF, and a file that could not be written
// completely must come back as a failure.
#include "framework/report.h"
#include "support.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// What report_print wrote into a fresh file for one call.
template <framework::literal F, typename... Args>
std::string printed(Args... args) {
    // A scratch directory for each call keeps the file down to the output of this one print; it is
    // read back only after report_close, because text may still sit in the report's buffer until
    // then.
    scratch dir;
    framework::report *r = framework::report_create((dir / "r.txt").c_str());
    framework::report_print<F>(r, args...);
    EXPECT_TRUE(framework::report_close(r));
    return read_file(dir / "r.txt");
}

std::string crlf(const std::string &s) {
    std::string out;
    // Each line feed gains a carriage return whatever stands before it: "a\nb" becomes "a\r\nb".
    for (char c : s)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// printf's own text, with CR LF line ends.
std::string expected(const char *format, ...) {
    std::va_list args, again;
    va_start(args, format);
    // Measuring the text uses up args, so the second vsnprintf needs a copy of its own taken
    // beforehand.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    // vsnprintf counts without the terminating null but writes one, hence the extra byte, cut off
    // again below: "%3d" with 7 gives n = 3, a buffer of 4 and a text of 3.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    va_end(args);
    text.resize(static_cast<std::size_t>(n));
    return crlf(text);
}

}  // namespace

// The same literal format through report_print and through printf.
#define EXPECT_AS_PRINTF(format, ...) \
    EXPECT_EQ(printed<format>(__VA_ARGS__), expected(format, __VA_ARGS__)) << format

TEST(ReportPrint, IntegersMatchPrintf) {
    // 999 and 1000 lie on both sides of a width of three, which is a minimum and cuts nothing;
    // INT_MIN has a magnitude that no int can hold.
    const int values[] = {0, 7, -1, 42, -42, 999, 1000, 65535, -32768, 16777215, INT_MAX, INT_MIN};
    for (int v : values) {
        EXPECT_AS_PRINTF("%d", v);
        EXPECT_AS_PRINTF("%3d", v);
        EXPECT_AS_PRINTF("%5d", v);
        // The sign counts towards the width and comes before the zeros: -1 prints as "-01".
        EXPECT_AS_PRINTF("%03d", v);
        EXPECT_AS_PRINTF("%02d", v);
        EXPECT_AS_PRINTF("%-5d|", v);
        // The minus flag overrides the zero flag, so 7 is followed by four blanks, not zeros.
        EXPECT_AS_PRINTF("%-05d|", v);
        EXPECT_AS_PRINTF("%1d", v);
        EXPECT_AS_PRINTF("%2d:", v);
        EXPECT_AS_PRINTF("%u", static_cast<unsigned>(v));
        EXPECT_AS_PRINTF("%X", v);  // a negative int prints as its unsigned bits
    }
}

TEST(ReportPrint, LongsAndHexMatchPrintf) {
    // 999999 just fills "%6ld" and 1000000 exceeds it; LONG_MIN cannot be negated as a long.
    const long longs[] = {0L, 5L, -5L, 999999L, 1000000L, 16777215L, LONG_MAX, LONG_MIN};
    for (long v : longs) {
        EXPECT_AS_PRINTF("%6ld", v);
        EXPECT_AS_PRINTF("%8ld", v);
        EXPECT_AS_PRINTF("%ld", v);
        EXPECT_AS_PRINTF("%-8ld|", v);
        EXPECT_AS_PRINTF("%08ld", v);
    }
    const unsigned hexes[] = {0u, 9u, 10u, 0xFFu, 0x100u, 0x199u, 0xABCDEFu, UINT_MAX};
    for (unsigned v : hexes) {
        EXPECT_AS_PRINTF("%02X", v);
        EXPECT_AS_PRINTF("%03X", v);
        EXPECT_AS_PRINTF("%X", v);
        EXPECT_AS_PRINTF("%5X", v);
        EXPECT_AS_PRINTF("%-4X|", v);
        EXPECT_AS_PRINTF("%04x", v);
    }
}

TEST(ReportPrint, StringsAndLiteralsMatchPrintf) {
    // Widths count bytes, not characters: these five kana take ten bytes, so "%-18s" adds eight
    // blanks.
    const std::string sjis_name = sj("モンスター");
    const std::string long_name(300, 'n');
    for (const std::string &str : {std::string(), sjis_name, long_name}) {
        const char *s = str.c_str();
        EXPECT_AS_PRINTF("%s", s);
        EXPECT_AS_PRINTF("%-18s|", s);
        EXPECT_AS_PRINTF("%18s|", s);
        EXPECT_AS_PRINTF("%-8s : ", s);
        EXPECT_AS_PRINTF("%2s", s);
        EXPECT_AS_PRINTF("[%s]\n", s);
        EXPECT_AS_PRINTF("100%% %s", s);
    }
    EXPECT_AS_PRINTF("%c|%3c|%-3c|", 'a', 'b', 'c');
    // A whole row.
    EXPECT_AS_PRINTF("%03d(%02X): %-18s :  %3d, %5d\n", 255, 255, sjis_name.c_str(), -1, 65535);
    // The macro needs an argument after the format, as an empty list would leave a stray comma in
    // the call to expected, so this format is compared directly.
    EXPECT_EQ(printed<"\n\n">(), "\r\n\r\n");
}

// No program prints a line larger than the whole buffer; one that did
// would be a fault, and the program ends rather than write past it.
TEST(ReportPrintDeathTest, ALineLargerThanTheBufferEndsTheProgram) {
    scratch dir;
    std::string huge(framework::report_buffer_size / 2 + 1, 'h');
    framework::report *r = framework::report_create((dir / "r.txt").c_str());
    // The statement of a death test runs in a child process, so the parent's report stays open and
    // empty, and the text written below is all that the file holds.
    EXPECT_DEATH(framework::report_print<"%s">(r, huge.c_str()), "");
    EXPECT_DEATH(framework::report_text(r, std::string(framework::report_buffer_size + 1, 't').c_str()), "");
    // The largest piece that fits still goes through.
    framework::report_text(r, std::string(framework::report_buffer_size, 't').c_str());
    ASSERT_TRUE(framework::report_close(r));
    EXPECT_EQ(read_file(dir / "r.txt"), std::string(framework::report_buffer_size, 't'));
}

TEST(ReportPrint, ManyRowsAcrossBufferFlushes) {
    scratch dir;
    framework::report *r = framework::report_create((dir / "r.txt").c_str());
    std::string want;
    // Rows take at least 19 bytes, over 380,000 in all, and k outgrows both widths: the last row
    // begins "19999(4E1F)".
    for (int k = 0; k < 20000; ++k) {
        framework::report_print<"%03d(%02X): %-8s\n">(r, k, k, "name");
        want += expected("%03d(%02X): %-8s\n", k, k, "name");
    }
    // The last line has no line end, and closing must not add one.
    framework::report_text(r, "tail\nend");
    want += "tail\r\nend";
    ASSERT_TRUE(framework::report_close(r));
    EXPECT_EQ(read_file(dir / "r.txt"), want);
}

TEST(ReportFile, WriteFailuresAreReportedAtClose) {
    scratch dir;
    // Opening /dev/full succeeds, but writing to it fails with ENOSPC.
    ASSERT_EQ(symlink("/dev/full", (dir / "full").c_str()), 0);
    framework::report *r = framework::report_create((dir / "full").c_str());
    ASSERT_NE(r, nullptr);
    framework::report_print<"%s\n">(r, "a line that never reaches the disk");
    // Cleared after the print, so that the ENOSPC checked below can only come from report_close.
    errno = 0;
    EXPECT_FALSE(framework::report_close(r));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(framework::report_create((dir / "missing/r.txt").c_str()), nullptr);
}

TEST(ReportFile, OutputPath) {
    char path[1024];
    // The folder and the name are joined as they are: the slash has to be part of the folder, and
    // an empty folder leaves the bare name.
    EXPECT_TRUE(framework::output_path(path, "out/", "vl6monparam.txt"));
    EXPECT_STREQ(path, "out/vl6monparam.txt");
    EXPECT_TRUE(framework::output_path(path, "", "vl6monparam.txt"));
    EXPECT_STREQ(path, "vl6monparam.txt");
    // 1008 + 15 = 1023 bytes and the terminating null just fill path; one more character leaves no
    // room for the null, and the call fails with ENAMETOOLONG.
    std::string dir(1008, 'd');
    EXPECT_TRUE(framework::output_path(path, dir.c_str(), "123456789012345"));  // 1023 bytes
    errno = 0;
    EXPECT_FALSE(framework::output_path(path, dir.c_str(), "1234567890123456"));
    EXPECT_EQ(errno, ENAMETOOLONG);
}
