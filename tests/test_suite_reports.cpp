// Every report file that an analyser writes is valid code page 932 text,
// whatever names the image holds: images full of random names (long ones
// included, which are cut) are analysed and every file is decoded. A
// Windows build under test writes the same bytes as this build's program.
#include "support.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <random>

using namespace testing_support;

namespace {

bool valid_cp932(const std::string &bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open failed");
    std::string out(bytes.size() * 3 + 16, '\0');
    char *in = const_cast<char *>(bytes.data());
    size_t in_left = bytes.size();
    char *o = out.data();
    size_t out_left = out.size();
    size_t rc = iconv(cd, &in, &in_left, &o, &out_left);
    iconv_close(cd);
    return rc != static_cast<size_t>(-1) && in_left == 0;
}

// Game 6: every system string a random run of codes (some over 255 bytes
// once decoded), every name field a random string number.
romgen::bytes game6_random_names(std::mt19937 &rng) {
    namespace g6 = romgen::game6;
    romgen::bytes rom = g6::demo_image();
    std::vector<romgen::bytes> strings(g6::string_count);
    for (romgen::bytes &s : strings) {
        s.resize(rng() % 300);
        for (unsigned char &c : s) {
            do
                c = static_cast<unsigned char>(rng());
            while (c == 0xAC);
        }
    }
    g6::put_strings(rom, strings);
    return rom;
}

struct analyser_case {
    const char *program;
    romgen::bytes (*image)(std::mt19937 &);
    std::vector<std::string> reports;
};

const analyser_case analysers[] = {
    {"vl6analyzer", game6_random_names, game6_reports},
};

}  // namespace

TEST(SuiteReports, EveryReportIsValidCodePage932) {
    for (const analyser_case &a : analysers) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(std::string(a.program) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            scratch dir;
            romgen::bytes image = a.image(rng);
            run_result r = analyse_with(program_path(a.program), dir, image);
            ASSERT_EQ(r.status, 0) << r.err;
            scratch native;
            if (under_emulation()) {
                ASSERT_EQ(analyse_with(native_program_path(a.program), native, image).status, 0);
            }
            for (const std::string &name : a.reports) {
                std::string text = read_file(dir / name);
                EXPECT_FALSE(text.empty()) << name;
                EXPECT_TRUE(valid_cp932(text)) << name;
                if (under_emulation()) {
                    EXPECT_TRUE(text == read_file(native / name)) << name << " differs from this build's";
                }
            }
        }
    }
}
