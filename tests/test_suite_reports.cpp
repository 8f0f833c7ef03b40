// Every report file that an analyser writes is valid code page 932 text,
// whatever names the image holds: images full of random names (long ones
// included, which are cut) are analysed and every file is decoded.
#include "support.h"
#include "tools/romgen/game3.h"

#include <gtest/gtest.h>
#include <random>

using namespace testing_support;

namespace {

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

// Game 3: the same, over its 958 strings.
romgen::bytes game3_random_names(std::mt19937 &rng) {
    namespace g3 = romgen::game3;
    romgen::bytes rom = g3::demo_image();
    std::vector<romgen::bytes> strings(g3::string_count);
    for (romgen::bytes &s : strings) {
        s.resize(rng() % 300);
        for (unsigned char &c : s) {
            do
                c = static_cast<unsigned char>(rng());
            while (c == 0xAC);
        }
    }
    g3::put_strings(rom, strings);
    return rom;
}

struct analyser_case {
    const char *program;
    romgen::bytes (*image)(std::mt19937 &);
    std::vector<std::string> reports;
};

const analyser_case analysers[] = {
    {"vl6analyzer", game6_random_names, game6_reports},
    {"vl3analyzer", game3_random_names, game3_reports},
};

}  // namespace

TEST(SuiteReports, EveryReportIsValidCodePage932) {
    for (const analyser_case &a : analysers) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(std::string(a.program) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            scratch dir;
            run_result r = analyse_with(program_path(a.program), dir, a.image(rng));
            ASSERT_EQ(r.status, 0) << r.err;
            for (const std::string &name : a.reports) {
                std::string text = read_file(dir / name);
                EXPECT_FALSE(text.empty()) << name;
                EXPECT_TRUE(valid_cp932(text)) << name;
            }
        }
    }
}
