// Report-file writing: a column's format must print exactly what printf
// prints, with every line end stored as CR LF, and a file that could not
// be written completely must come back as a failure.
#include "framework/description.h"
#include "framework/literal.h"
#include "framework/report.h"
#include "support.h"

#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

// A report of one column whose format is F, over records of one value.
struct no_names {};
struct one {
    std::int64_t number;
    const char *text;
};
std::int64_t number_of(no_names &, const one &r, int, int) { return r.number; }
const char *text_of(no_names &, const one &r, int, int) { return r.text; }
using col = framework::column<no_names, one>;

template <framework::literal F>
struct number_report {
    static constexpr col columns[] = {col::value("v", "", F.text, number_of)};
    static constexpr framework::description<no_names, one> d{columns};
};
template <framework::literal F>
struct text_report {
    static constexpr col columns[] = {col::label("v", "", F.text, text_of)};
    static constexpr framework::description<no_names, one> d{columns};
};

// The text view of description D over the records, as written to a file.
template <const auto &D>
std::string written(const std::vector<one> &records) {
    scratch dir;
    framework::report *r = framework::report_create((dir / "r.txt").c_str());
    no_names n;
    framework::write_text<D>(r, n, records.data(), static_cast<int>(records.size()));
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

// Every value through a number column of format F, a row each, and through
// printf as the int (or, for %u, %X and %x, the unsigned) it is.
template <framework::literal F>
void expect_numbers_as_printf(const std::vector<int> &values) {
    std::vector<one> records;
    std::string want;
    for (int v : values) {
        records.push_back({v, nullptr});
        want += expected(F.text, v, v) + "\r\n";  // every conversion prints the one value
    }
    EXPECT_EQ(written<number_report<F>::d>(records), want) << F.text;
}

template <framework::literal F>
void expect_texts_as_printf(const std::vector<std::string> &texts) {
    std::vector<one> records;
    std::string want;
    for (const std::string &t : texts) {
        records.push_back({0, t.c_str()});
        want += expected(F.text, t.c_str()) + "\r\n";
    }
    EXPECT_EQ(written<text_report<F>::d>(records), want) << F.text;
}

}  // namespace

TEST(ColumnFormats, IntegersMatchPrintf) {
    const std::vector<int> values = {0, 7, -1, 42, -42, 999, 1000, 65535, -32768, 16777215, INT_MAX, INT_MIN};
    expect_numbers_as_printf<"%d">(values);
    expect_numbers_as_printf<"%3d">(values);
    expect_numbers_as_printf<"%5d">(values);
    expect_numbers_as_printf<"%8d">(values);
    expect_numbers_as_printf<"%03d">(values);
    expect_numbers_as_printf<"%02d">(values);
    expect_numbers_as_printf<"%-5d|">(values);
    expect_numbers_as_printf<"%-05d|">(values);
    expect_numbers_as_printf<"%08d">(values);
    expect_numbers_as_printf<"%1d">(values);
    expect_numbers_as_printf<"%2d:">(values);
    expect_numbers_as_printf<"%u">(values);
    // A negative number prints as its 32-bit pattern.
    expect_numbers_as_printf<"%X">(values);
    expect_numbers_as_printf<"%02X">(values);
    expect_numbers_as_printf<"%03X">(values);
    expect_numbers_as_printf<"%5X">(values);
    expect_numbers_as_printf<"%-4X|">(values);
    expect_numbers_as_printf<"%04x">(values);
    // One value printed twice: the record number's column.
    expect_numbers_as_printf<"%03d(%02X): ">({0, 9, 255, 256, 409});
}

TEST(ColumnFormats, TextsAndLiteralsMatchPrintf) {
    const std::vector<std::string> texts = {std::string(), sj("モンスター"), std::string(300, 'n')};
    expect_texts_as_printf<"%s">(texts);
    expect_texts_as_printf<"%-18s|">(texts);
    expect_texts_as_printf<"%18s|">(texts);
    expect_texts_as_printf<"%-8s : ">(texts);
    expect_texts_as_printf<"%2s">(texts);
    expect_texts_as_printf<"[%s]\n">(texts);
    expect_texts_as_printf<"100%% %s">(texts);
}

// No program prints a line larger than the whole buffer; one that did
// would be a fault, and the program ends rather than write past it.
TEST(ReportFileDeathTest, ALineLargerThanTheBufferEndsTheProgram) {
    scratch dir;
    std::string huge(framework::report_buffer_size / 2 + 1, 'h');
    framework::report *r = framework::report_create((dir / "r.txt").c_str());
    std::vector<one> records = {{0, huge.c_str()}};
    no_names n;
    EXPECT_DEATH((framework::write_text<text_report<"%s">::d>(r, n, records.data(), 1)), "");
    EXPECT_DEATH(framework::report_text(r, std::string(framework::report_buffer_size + 1, 't').c_str()), "");
    // The largest piece that fits still goes through.
    framework::report_text(r, std::string(framework::report_buffer_size, 't').c_str());
    ASSERT_TRUE(framework::report_close(r));
    EXPECT_EQ(read_file(dir / "r.txt"), std::string(framework::report_buffer_size, 't'));
}

TEST(ReportFile, ManyRowsAcrossBufferFlushes) {
    scratch dir;
    framework::report *r = framework::report_create((dir / "r.txt").c_str());
    std::vector<one> records(20000, one{0, "name"});
    std::string want;
    for (int k = 0; k < 20000; ++k)
        want += expected("%-8s\n", "name");
    no_names n;
    framework::write_text<text_report<"%-8s">::d>(r, n, records.data(), 20000);
    framework::report_text(r, "tail\nend");
    want += "tail\r\nend";
    ASSERT_TRUE(framework::report_close(r));
    EXPECT_EQ(read_file(dir / "r.txt"), want);
}

TEST(ReportFile, WriteFailuresAreReportedAtClose) {
    scratch dir;
    ASSERT_EQ(symlink("/dev/full", (dir / "full").c_str()), 0);
    framework::report *r = framework::report_create((dir / "full").c_str());
    ASSERT_NE(r, nullptr);
    framework::report_text(r, "a line that never reaches the disk\n");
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
