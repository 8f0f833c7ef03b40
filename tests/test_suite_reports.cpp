// Every report file that an analyser writes is valid code page 932 text,
// whatever names the image holds: images full of random names (long ones
// included, which are cut) are analysed and every file is decoded. A
// Windows build under test writes the same bytes as this build's program.
#include "support.h"
#include "tools/romgen/game3.h"
#include "tools/romgen/game5.h"
#include "tools/romgen/game12.h"

#include <gtest/gtest.h>
#include <random>

using namespace testing_support;

namespace {

// Random runs of codes, up to 300 long (so some are cut once decoded),
// none of them holding the list's terminator.
std::vector<romgen::bytes> random_strings(std::mt19937 &rng, int count, unsigned char terminator) {
    std::vector<romgen::bytes> strings(count);
    for (romgen::bytes &s : strings) {
        s.resize(rng() % 300);
        for (unsigned char &c : s) {
            do
                c = static_cast<unsigned char>(rng());
            while (c == terminator);
        }
    }
    return strings;
}

// Games 6 and 3: every system string random; the demo's name fields point
// into the list.
romgen::bytes game6_random_names(std::mt19937 &rng) {
    romgen::bytes rom = romgen::game6::demo_image();
    romgen::game6::put_strings(rom, random_strings(rng, romgen::game6::string_count, 0xAC));
    return rom;
}

romgen::bytes game3_random_names(std::mt19937 &rng) {
    romgen::bytes rom = romgen::game3::demo_image();
    romgen::game3::put_strings(rom, random_strings(rng, romgen::game3::string_count, 0xAC));
    return rom;
}

// Game 5: every name a random run of codes, voicing prefixes included. The
// monster list has room for only a few long names before the item list
// begins; the item and spell lists take more.
romgen::bytes game5_random_names(std::mt19937 &rng) {
    namespace g5 = romgen::game5;
    romgen::bytes rom = g5::demo_image();
    auto names = [&](int count, int long_ones, unsigned short_length) {
        std::vector<romgen::bytes> list(count);
        for (int k = 0; k < count; ++k) {
            list[k].resize(k < long_ones ? 255 : rng() % short_length);
            for (unsigned char &c : list[k])
                c = static_cast<unsigned char>(rng());
        }
        return list;
    };
    g5::put_monster_names(rom, names(235, 2, 5));
    g5::put_item_names(rom, names(216, 3, 20));
    g5::put_spell_names(rom, names(170, 0, 190));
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
    {"vl3analyzer", game3_random_names, game3_reports},
    {"vl5analyzer", game5_random_names, game5_reports},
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
