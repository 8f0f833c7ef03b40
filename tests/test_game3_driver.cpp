// The vl3analyzer run as a whole on its own images: images that end inside
// its string list, and images that hold no names. What every analyser does
// alike (where images may begin and end among it) is in
// test_suite_analysers.cpp.
#include "support.h"
#include "tools/romgen/game3.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testing_support;
namespace g3 = romgen::game3;

// The string list lies after every table: an image that ends before or
// inside it has all its tables, and fails when the first name is looked
// up, while the first report is being written. No report is left behind,
// and a report of that name from an earlier run stays as it was.
TEST(Game3Driver, ImagesThatEndInsideTheStringListFailWhileWritingTheFirstReport) {
    const romgen::bytes full = g3::blank_image();
    const std::size_t cuts[] = {0x8BDFD, 0x3ECFB7, 0x3ECFB7 + 500, 0x3ECFB7 + 957};
    for (bool copier : {false, true}) {
        for (std::size_t cut : cuts) {
            SCOPED_TRACE(std::to_string(cut) + (copier ? " behind a copier header" : ""));
            scratch dir;
            romgen::bytes rom = copier ? romgen::with_copier_header(full) : full;
            rom.resize(cut + (copier ? 512 : 0));
            // A report of an earlier run, which the failed one leaves as it was.
            write_file(dir / "vl3monparam.txt", "earlier\r\n");
            run_result r = analyse(vl3analyzer, dir, rom);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, vl3analyzer + ": Fatal error in fread(): Unexpected end of file\n");
            std::vector<std::string> left;
            for (const auto &entry : std::filesystem::directory_iterator(dir.path))
                left.push_back(entry.path().filename().string());
            std::sort(left.begin(), left.end());
            EXPECT_EQ(left, (std::vector<std::string>{"rom.smc", "vl3monparam.txt"}));
            EXPECT_EQ(read_file(dir / "vl3monparam.txt"), "earlier\r\n");
        }
    }
    // With every terminator there, the same image is complete.
    scratch dir;
    romgen::bytes rom = full;
    rom.resize(0x3ECFB7 + 958);
    EXPECT_EQ(analyse(vl3analyzer, dir, rom).status, 0);
}

// Records whose name numbers lie past the string list (all bytes 0xFF)
// never need it: an image that ends right after the last table is then
// analysed completely, with every field at its widest.
TEST(Game3Driver, AnImageThatNamesNoStringNeverReadsTheStringList) {
    romgen::bytes rom(0x8BDFD, 0xFF);
    romgen::put_title(rom, "VELMORANTIS3", romgen::header_at::ffc0);
    scratch dir;
    run_result r = analyse(vl3analyzer, dir, rom);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string param = read_file(dir / "vl3monparam.txt");
    EXPECT_NE(param.find("\r\n000(00):                  :   63, 65535,   255, 65535,  1023,  1023,  1023,   255\r\n"),
              std::string::npos);
    std::string spells = read_file(dir / "vl3spellparam.txt");
    EXPECT_NE(spells.find("\r\n273(111):                    :     63,     0,     0,     0,     0\r\n"),
              std::string::npos);
    std::string act = read_file(dir / "vl3monact.txt");
    EXPECT_NE(act.find("\r\n01:\r\n02:\r\n"), std::string::npos);
    std::string enc = read_file(dir / "vl3monenc.txt");
    EXPECT_NE(enc.find(sj("レベル: 255\r\n")), std::string::npos);
    EXPECT_NE(enc.find("\r\n11:                 \r\n"), std::string::npos);
}
