// Every report file that an analyser writes is valid code page 932 text,
// whatever names the image holds: images full of random names (long ones
// included, which are cut) are analysed and every file is decoded.
#include "support.h"
#include "tools/romgen/game12.h"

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

// Games 1 and 2: every name of every pointer list a random run of codes
// (some over 255 bytes once decoded, a few without terminator in their
// window), each at its own 256-byte place in the first 64 KiB.
romgen::bytes game12_random_names(std::mt19937 &rng) {
    namespace g12 = romgen::game12;
    romgen::bytes rom = g12::demo_image();
    std::size_t at = 0x0100;
    auto random_name = [&]() {
        romgen::bytes codes(rng() % 270);
        for (unsigned char &c : codes) {
            do
                c = static_cast<unsigned char>(rng());
            while (c == 0xFF);
        }
        std::size_t place = at;
        romgen::put(rom, place, codes);
        if (codes.size() < 256)
            romgen::put8(rom, place + codes.size(), 0xFF);
        at += 272;
        return static_cast<unsigned>(place);
    };
    for (int k = 0; k < 40; ++k)
        g12::put_pointer(rom, g12::game1_monster_names, k, random_name());
    for (int k = 0; k < 82; ++k)
        g12::put_pointer(rom, g12::game2_monster_names, k, random_name());
    for (int k = 0; k < 65; ++k)
        g12::put_item_record(rom, k, random_name());
    for (int k = 0; k < 17; ++k)
        g12::put_pointer(rom, g12::spell_names, k, random_name());
    return rom;
}

struct analyser_case {
    const char *program;
    romgen::bytes (*image)(std::mt19937 &);
    std::vector<std::string> reports;
};

const analyser_case analysers[] = {
    {"vl6analyzer", game6_random_names, game6_reports},
    {"vl1analyzer", game12_random_names, game1_reports},
    {"vl2analyzer", game12_random_names, game2_reports},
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
