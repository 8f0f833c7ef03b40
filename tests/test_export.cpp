// vlexport run end to end: its command line and messages, the files it
// writes for each cartridge, the image's facts, the CSV of a report written
// out by hand, and the bytes being the same from every build of it. That
// every CSV and JSON document holds the values of its text report is read
// back by tests/export_readback.py.
#include "support.h"
#include "tools/romgen/demos.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace testing_support;
namespace g5 = romgen::game5;

namespace {

const std::string bom = "\xEF\xBB\xBF";

// The files of each game's reports, as vlexport names them.
std::set<std::string> csv_of(const std::vector<std::string> &reports) {
    std::set<std::string> names;
    for (const std::string &r : reports)
        names.insert(r.substr(0, r.size() - 4) + ".csv");
    return names;
}

std::set<std::string> joined(std::initializer_list<std::set<std::string>> parts) {
    std::set<std::string> all;
    for (const std::set<std::string> &p : parts)
        all.insert(p.begin(), p.end());
    return all;
}

// Writes the image as dir/rom.smc and exports it into dir/out.
run_result export_image(const scratch &dir, const romgen::bytes &rom, std::vector<std::string> options = {}) {
    write_image(dir / "rom.smc", rom);
    std::filesystem::create_directory(dir / "out");
    std::vector<std::string> argv{vlexport};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir / "rom.smc");
    argv.push_back(dir / "out");
    return run(argv);
}

std::string cannot_create(const std::string &path, int err) {
    return vlexport + ": Cannot create file - " + path + ": " + system_text(err) + "\n";
}

// The facts line of an image: its byte sum is the checksum of a cartridge
// of a power-of-two size.
std::string facts(const romgen::bytes &contents, std::size_t copier, const std::string &title, long header_offset,
                  int map_mode, long declared, bool stored_ok) {
    unsigned sum = 0;
    for (unsigned char b : contents)
        sum += b;
    sum &= 0xFFFF;
    std::string line = std::to_string(contents.size() + copier);
    auto then = [&line](const std::string &value) {
        line += ',';
        line += value;
    };
    then(title);
    if (header_offset < 0) {
        for (const std::string &value : {std::string(), std::to_string(copier), std::string(), std::string(),
                                         std::string(), std::string(), std::to_string(sum), std::string("0")})
            then(value);
    } else {
        std::size_t at = static_cast<std::size_t>(header_offset) - copier;
        unsigned checksum = contents[at + 30] | contents[at + 31] << 8;
        unsigned complement = contents[at + 28] | contents[at + 29] << 8;
        for (long value : {header_offset, static_cast<long>(copier), static_cast<long>(map_mode), declared,
                           static_cast<long>(checksum), static_cast<long>(complement), static_cast<long>(sum)})
            then(std::to_string(value));
        then(stored_ok ? "1" : "0");
    }
    return bom +
           "image_size,title,header_offset,copier_header,map_mode,rom_size_declared,checksum,complement,"
           "checksum_computed,checksum_ok\r\n" +
           line + "\r\n";
}

}  // namespace

// -h prints the help; a bad option, no image, an image that cannot be
// opened and one without any game's title are failures that say so.
TEST(ExportCommandLine, HelpAndFailures) {
    scratch dir;
    run_result r = run({vlexport, "-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "VELMORANTIS ROM-image exporter\n" + vlexport +
                         ": [option] src-filename [dst-pathname]\n"
                         "\t-1\tread the image as game 1\n"
                         "\t-2\tread the image as game 2\n"
                         "\t-3\tread the image as game 3\n"
                         "\t-5\tread the image as game 5\n"
                         "\t-6\tread the image as game 6\n"
                         "\t-j\talso write a JSON document of each game\n"
                         "\t-s\talso write a SQL file of each game\n"
                         "\t-h\tdisplay this help and exit\n"
                         "\n");
    r = run({vlexport, "-h"}, "", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(messages_match(r.err, vlexport + ": Fatal error in fwrite(): " + system_text(ENOSPC) + "\n"));
    write_image(dir / "plain.bin", romgen::bytes(0x1000, 0));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } failures[] = {
        {{"-x", dir / "plain.bin"}, "Invalid option"},
        {{"-6k"}, "Invalid option"},
        {{"-6"}, "Too few arguments"},
        {{dir / "missing.smc"}, "Invalid ROM-Image file - " + dir / "missing.smc"},
        {{dir / "plain.bin", dir.path},
         "No game's title in the ROM-Image file, choose the game with -6, -5, -3, -1 or -2 - " + dir / "plain.bin"},
    };
    for (const auto &f : failures) {
        std::vector<std::string> argv{vlexport};
        argv.insert(argv.end(), f.args.begin(), f.args.end());
        r = run(argv);
        EXPECT_EQ(r.status, 1) << f.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, vlexport + ": " + f.message + "\n");
    }
    EXPECT_EQ(files_in(dir.path), std::set<std::string>{"plain.bin"});
}

// Each cartridge gives its image's facts, a CSV of every report of its
// analyser (both analysers for games 1 and 2, their shared map once) and a
// data package of each game, with -j a JSON document and with -s a SQL
// file of each game.
TEST(Export, TheFilesOfEachCartridge) {
    const std::set<std::string> map12{"vl12monmap.csv"};
    const struct {
        const char *game;
        std::set<std::string> files;
        std::set<std::string> documents;
        std::set<std::string> sql;
    } cartridges[] = {
        {"6", joined({{"vl6image.csv", "vl6.datapackage.json"}, csv_of(game6_reports)}), {"vl6.json"}, {"vl6.sql"}},
        {"5", joined({{"vl5image.csv", "vl5.datapackage.json"}, csv_of(game5_reports)}), {"vl5.json"}, {"vl5.sql"}},
        {"3", joined({{"vl3image.csv", "vl3.datapackage.json"}, csv_of(game3_reports)}), {"vl3.json"}, {"vl3.sql"}},
        {"12",
         joined({{"vl12image.csv", "vl1.datapackage.json", "vl2.datapackage.json"}, csv_of(game1_reports),
                 csv_of(game2_reports)}),
         {"vl1.json", "vl2.json"},
         {"vl1.sql", "vl2.sql"}},
    };
    for (const auto &c : cartridges) {
        SCOPED_TRACE(c.game);
        romgen::bytes rom = romgen::find_demo(c.game)->image(romgen::header_at::ffc0);
        for (const char *option : {"", "-j", "-s"}) {
            scratch dir;
            run_result r = export_image(dir, rom, *option != '\0' ? std::vector<std::string>{option}
                                                                 : std::vector<std::string>{});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out + r.err, "");
            std::set<std::string> extra = option == std::string("-j") ? c.documents
                                          : option == std::string("-s") ? c.sql
                                                                        : std::set<std::string>{};
            EXPECT_EQ(files_in(dir / "out"), joined({c.files, extra}));
            for (const std::string &name : files_in(dir / "out")) {
                if (name.ends_with(".csv")) {
                    EXPECT_EQ(read_file(dir / ("out/" + name)).substr(0, 3), bom) << name;
                }
            }
        }
    }
}

// A game chosen for an image without a title reads it as the game's
// analyser does, from offset 0: the same reports as the titled image.
// Option letters may be upper case and grouped; the last game wins.
TEST(Export, AGameChosenForAnImageWithoutATitle) {
    scratch titled;
    ASSERT_EQ(export_image(titled, g5::demo_image(romgen::header_at::ffc0)).status, 0);
    scratch untitled;
    run_result r = export_image(untitled, g5::demo_image(romgen::header_at::none), {"-6", "-5J"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_in(untitled / "out"),
              joined({{"vl5image.csv", "vl5.json", "vl5.datapackage.json"}, csv_of(game5_reports)}));
    for (const std::string &name : csv_of(game5_reports))
        EXPECT_TRUE(read_file(titled / ("out/" + name)) == read_file(untitled / ("out/" + name))) << name;
}

// Every game can be chosen for its image without a title, and writes its
// game's files.
TEST(Export, EveryGameCanBeChosen) {
    for (const auto &[option, game, image_file, reports] :
         {std::tuple{"-6", "6", "vl6image.csv", &game6_reports}, std::tuple{"-5", "5", "vl5image.csv", &game5_reports},
          std::tuple{"-3", "3", "vl3image.csv", &game3_reports}, std::tuple{"-1", "12", "vl12image.csv", &game1_reports},
          std::tuple{"-2", "12", "vl12image.csv", &game2_reports}}) {
        SCOPED_TRACE(option);
        scratch dir;
        run_result r = export_image(dir, romgen::find_demo(game)->image(romgen::header_at::none), {option});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(files_in(dir / "out"),
                  joined({{image_file, "vl" + std::string(option).substr(1) + ".datapackage.json"}, csv_of(*reports)}));
    }
}

// One game of the cartridge of games 1 and 2: its files and the shared map.
TEST(Export, OneGameOfTheSharedCartridge) {
    romgen::bytes rom = romgen::game12::demo_image(romgen::header_at::ffc0);
    scratch both;
    ASSERT_EQ(export_image(both, rom).status, 0);
    for (const auto &[option, reports, document, package] :
         {std::tuple{"-1j", &game1_reports, "vl1.json", "vl1.datapackage.json"},
          std::tuple{"-2j", &game2_reports, "vl2.json", "vl2.datapackage.json"}}) {
        SCOPED_TRACE(option);
        scratch dir;
        run_result r = export_image(dir, rom, {option});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(files_in(dir / "out"), joined({{"vl12image.csv", document, package}, csv_of(*reports)}));
        for (const std::string &name : csv_of(*reports))
            EXPECT_TRUE(read_file(both / ("out/" + name)) == read_file(dir / ("out/" + name))) << name;
    }
}

// A file that cannot be created is said and the others are still written;
// a file that is the image (by a hard link) is never created, so the image
// stays as it was.
TEST(Export, FilesThatCannotBeCreatedAndTheImageItself) {
    scratch dir;
    romgen::bytes rom = romgen::game6::demo_image(romgen::header_at::ffc0);
    write_image(dir / "rom.smc", rom);
    std::filesystem::create_directories(dir / "out/vl6monitem.csv");
    ASSERT_EQ(link((dir / "rom.smc").c_str(), (dir / "out/vl6monparam.csv").c_str()), 0);
    run_result r = run({vlexport, "-j", dir / "rom.smc", dir / "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(messages_match(r.err, cannot_create(dir / "out/vl6monparam.csv", EBUSY) +
                                          cannot_create(dir / "out/vl6monitem.csv", EISDIR)));
    EXPECT_TRUE(read_file(dir / "rom.smc") == std::string(rom.begin(), rom.end()));
    EXPECT_EQ(files_in(dir / "out"), joined({{"vl6image.csv", "vl6.json", "vl6.datapackage.json"}, csv_of(game6_reports)}));
    EXPECT_NE(read_file(dir / "out/vl6monregist.csv"), "");
}

// An image too short for the tables ends the run before any report: its
// facts are written first, and tell that it is cut (no JSON document, data
// package or SQL file, which would need the tables).
TEST(Export, AnImageCutShortGetsItsFactsOnly) {
    scratch dir;
    romgen::bytes rom = romgen::game6::demo_image(romgen::header_at::ffc0);
    rom.resize(0x20000);
    run_result r = export_image(dir, rom, {"-js"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, vlexport + ": Fatal error in fread(): Unexpected end of file\n");
    EXPECT_EQ(files_in(dir / "out"), std::set<std::string>{"vl6image.csv"});
    EXPECT_EQ(read_file(dir / "out/vl6image.csv"), facts(rom, 0, "VELMORANTIS6", 0xFFC0, 0x31, 0x400000, false));
}

// The facts of an image: a demo image reads as unmodified, in every place
// its header may be; one changed byte shows; without a title (game chosen)
// nothing of a header is known.
TEST(Export, TheImageFacts) {
    romgen::bytes rom = romgen::game6::demo_image(romgen::header_at::ffc0);
    {
        scratch dir;
        ASSERT_EQ(export_image(dir, rom).status, 0);
        EXPECT_EQ(read_file(dir / "out/vl6image.csv"), facts(rom, 0, "VELMORANTIS6", 0xFFC0, 0x31, 0x400000, true));
    }
    {
        scratch dir;
        romgen::bytes low = romgen::game6::demo_image(romgen::header_at::x7fc0);
        ASSERT_EQ(export_image(dir, romgen::with_copier_header(low, 512)).status, 0);
        EXPECT_EQ(read_file(dir / "out/vl6image.csv"),
                  facts(low, 512, "VELMORANTIS6", 0x7FC0 + 512, 0x20, 0x400000, true));
    }
    {
        scratch dir;
        romgen::bytes changed = rom;
        changed[0x200000] ^= 0x80;
        ASSERT_EQ(export_image(dir, changed).status, 0);
        EXPECT_EQ(read_file(dir / "out/vl6image.csv"),
                  facts(changed, 0, "VELMORANTIS6", 0xFFC0, 0x31, 0x400000, false));
    }
    {
        scratch dir;
        romgen::bytes untitled = romgen::game6::demo_image(romgen::header_at::none);
        ASSERT_EQ(export_image(dir, untitled, {"-6"}).status, 0);
        EXPECT_EQ(read_file(dir / "out/vl6image.csv"), facts(untitled, 0, "", -1, 0, 0, false));
    }
    {
        // The cartridge of games 1 and 2: its title holds the half-width
        // middle dot, U+FF65 in UTF-8.
        scratch dir;
        romgen::bytes shared = romgen::game12::demo_image(romgen::header_at::ffc0);
        ASSERT_EQ(export_image(dir, shared).status, 0);
        EXPECT_EQ(read_file(dir / "out/vl12image.csv"),
                  facts(shared, 0, "VELMORANTIS 1\xEF\xBD\xA5" "2", 0xFFC0, 0x31, 0x100000, true));
    }
}

// A whole CSV written out by hand from its layout: game 5's actions, a row
// per slot with the monster's values repeated; the labels that hold commas
// quoted; an empty slot's code with no name.
TEST(Export, AReportOfBlocksAsCsv) {
    romgen::bytes rom = g5::blank_image();
    auto monster_at = [](int k) { return std::size_t{0x118000} + 25 * static_cast<std::size_t>(k); };
    for (int k = 0; k < 235; ++k)
        for (int a = 0; a < 6; ++a)
            romgen::put8(rom, monster_at(k) + 17 + a, 255);
    g5::put_monster_names(rom, {g5::codes("プルプル")});
    g5::put_spell_names(rom, {g5::codes("ポワ"), g5::codes("ヌクミ")});
    romgen::put(rom, monster_at(0) + 17, {1, 0, 170});
    romgen::put_bits(rom, monster_at(0) + 11, 6, 2, 2);  // action count 2: "2回"
    romgen::put_bits(rom, monster_at(0) + 10, 5, 3, 1);  // action type 1
    scratch dir;
    ASSERT_EQ(export_image(dir, rom).status, 0);
    std::string expected = bom + "no,name,action_count_code,action_count_label,action_type,action_type_label,"
                                 "slot,action,action_name,note\r\n";
    const std::string type1 = "\"行動2の確率が高く、以下1, 3, 4, 5, 6の順\"";
    expected += "0,プルプル,2,2回,1," + type1 + ",1,1,ヌクミ,味方キャラクタ用\r\n";
    expected += "0,プルプル,2,2回,1," + type1 + ",2,0,ポワ,戦闘メッセージ(未収録)\r\n";
    expected += "0,プルプル,2,2回,1," + type1 + ",3,170,,体当たり\r\n";
    for (int slot = 4; slot <= 6; ++slot)
        expected += "0,プルプル,2,2回,1," + type1 + "," + std::to_string(slot) + ",255,,\r\n";
    for (int k = 1; k < 235; ++k)
        for (int slot = 1; slot <= 6; ++slot)
            expected += std::to_string(k) + ",,0,1回,0,ランダム," + std::to_string(slot) + ",255,,\r\n";
    EXPECT_EQ(read_file(dir / "out/vl5monact.csv"), expected);
}

// The Windows program writes the same bytes as the Linux one.
TEST(Export, TheSameBytesFromEveryBuild) {
    if (!under_emulation())
        GTEST_SKIP() << "compares the Windows program with this build's";
    for (const romgen::demo &d : romgen::demos) {
        SCOPED_TRACE(d.game);
        romgen::bytes rom = d.image(romgen::header_at::ffc0);
        scratch dir;
        ASSERT_EQ(export_image(dir, rom, {"-j"}).status, 0);
        std::filesystem::create_directory(dir / "native");
        ASSERT_EQ(run({native_program(vlexport), "-j", dir / "rom.smc", dir / "native"}).status, 0);
        EXPECT_EQ(files_in(dir / "out"), files_in(dir / "native"));
        for (const std::string &name : files_in(dir / "native"))
            EXPECT_TRUE(read_file(dir / ("out/" + name)) == read_file(dir / ("native/" + name))) << name;
    }
}
