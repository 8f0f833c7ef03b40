// What every analyser does the same way, checked on each of them: its
// command line, where the reports go, which failures are reported and how,
// where an image's contents may begin and where they may end, inputs that
// are not good images, and reports that are always valid code page 932
// text. Each game's own cases (what its string list does) are in its driver
// tests.
#include "support.h"
#include "tools/romgen/game12.h"
#include "tools/romgen/game3.h"
#include "tools/romgen/game5.h"
#include "tools/romgen/game6.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// A run on noise of `size` bytes: its exit status, and the files that a
// failing run leaves behind besides the image (the reports written before
// the read ran off the end; the one being written is left out).
struct noise_case {
    std::size_t size;
    int status;
    std::vector<std::string> left;
};

// Noise of `size` bytes written to a file in pieces. Two streams: one of 64-bit xorshift words, and one
// of the top bytes of a 64-bit Mersenne twister.
using noise_writer = void (*)(const std::string &path, std::size_t size);

template <typename Fill>
void write_noise(const std::string &path, std::size_t size, Fill fill) {
    std::FILE *fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    std::vector<unsigned char> block(1 << 19);
    for (std::size_t done = 0; done < size;) {
        fill(block);
        std::size_t n = std::min(size - done, block.size());
        ASSERT_EQ(std::fwrite(block.data(), 1, n, fp), n);
        done += n;
    }
    ASSERT_EQ(std::fclose(fp), 0);
}

void xorshift_noise(const std::string &path, std::size_t size) {
    std::uint64_t seed = 0x9E3779B97F4A7C15ull + size;
    write_noise(path, size, [&seed](std::vector<unsigned char> &block) {
        for (std::size_t k = 0; k < block.size(); k += sizeof seed) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            std::memcpy(block.data() + k, &seed, sizeof seed);
        }
    });
}

void twister_noise(const std::string &path, std::size_t size) {
    std::mt19937_64 rng(size);
    write_noise(path, size, [&rng](std::vector<unsigned char> &block) {
        for (unsigned char &b : block)
            b = static_cast<unsigned char>(rng() >> 56);
    });
}

// Random runs of codes, none of them holding the list's terminator: every
// fourth up to 300 long (so some are cut once decoded), the others up to
// 40, so that the list ends well inside the cartridge.
std::vector<romgen::bytes> random_strings(std::mt19937 &rng, int count, unsigned char terminator) {
    std::vector<romgen::bytes> strings(count);
    for (std::size_t k = 0; k < strings.size(); ++k) {
        romgen::bytes &s = strings[k];
        s.resize(rng() % (k % 4 == 0 ? 300 : 41));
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
    romgen::game6::put_system_strings(rom, random_strings(rng, romgen::game6::system_string_count, 0xAC));
    return rom;
}

romgen::bytes game3_random_names(std::mt19937 &rng) {
    romgen::bytes rom = romgen::game3::demo_image();
    romgen::game3::put_system_strings(rom, random_strings(rng, romgen::game3::system_string_count, 0xAC));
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
        g12::put_pointer(rom, g12::game1_monster_names_offset, k, random_name());
    for (int k = 0; k < 82; ++k)
        g12::put_pointer(rom, g12::game2_monster_names_offset, k, random_name());
    for (int k = 0; k < 65; ++k)
        g12::put_item_record(rom, k, random_name());
    for (int k = 0; k < 17; ++k)
        g12::put_pointer(rom, g12::spell_names_offset, k, random_name());
    return rom;
}

struct analyser_case {
    const std::string &analyzer;
    const char *banner;
    const std::vector<std::string> &reports;
    romgen::bytes (*blank_image)(romgen::header_at);
    // Two of its reports, in the order written: one made a directory (it
    // cannot be created), one a link to the full device (its writes fail).
    const char *directory_report;
    const char *full_report;
    noise_writer noise_image;
    std::vector<noise_case> noise;
    // An image whose names are random runs of codes, long ones included.
    romgen::bytes (*random_names)(std::mt19937 &);
};

// Noise has no title, so it is read with rom base 0 like a plain image.
// - Games 6 and 3 look their names up in a string list whose strings end
//   wherever a 0xAC happens to be, some 256 bytes apart: in an image of
//   cartridge size the list (2506 and 958 strings) runs off the end while
//   the first report is written (in the noise given here: which name
//   numbers the records hold decides how far the list is read); in a
//   larger file it runs past the end of the cartridge, which ends it the
//   same way (a file 1 MiB larger shows it).
// - Game 5 takes every byte as it comes.
// - Games 1 and 2: the pointers lead anywhere in the first 64 KiB (or, for
//   items, the 64 KiB from 0x40000), the sub-party numbers stop the groups
//   early; an image that just holds the tables is enough.
const analyser_case analysers[] = {
    {vl6analyzer, "VELMORANTIS 6 ROM-image analyzer", game6_reports, romgen::game6::blank_image,
     "vl6monenc.txt", "vl6chrlvup.txt",
     xorshift_noise, {{0x400000, 1, {}}, {0x500000, 1, {}}}, game6_random_names},
    {vl5analyzer, "VELMORANTIS 5 ROM-image analyzer", game5_reports, romgen::game5::blank_image,
     "vl5monact.txt", "vl5monenc.txt", xorshift_noise, {{0x200000, 0, {}}}, game5_random_names},
    {vl3analyzer, "VELMORANTIS 3 ROM-image analyzer", game3_reports, romgen::game3::blank_image,
     "vl3monparam.txt", "vl3monmap.txt",
     twister_noise, {{0x400000, 1, {}}, {0x500000, 1, {}}}, game3_random_names},
    {vl1analyzer, "VELMORANTIS 1 ROM-image analyzer", game1_reports, romgen::game12::blank_image,
     "vl1monregist.txt", "vl12monmap.txt", xorshift_noise,
     {{0x5DCDE + 82 * 18, 0, {}}, {0x100000, 0, {}}}, game12_random_names},
    {vl2analyzer, "VELMORANTIS 2 ROM-image analyzer", game2_reports, romgen::game12::blank_image,
     "vl2monregist.txt", "vl12monmap.txt", xorshift_noise,
     {{0x5DCDE + 82 * 18, 0, {}}, {0x100000, 0, {}}}, game12_random_names},
};

std::string cannot_create(const std::string &program, const std::string &path, int err) {
    return program + ": Cannot create file - " + path + ": " + system_text(err) + "\n";
}

// The reports and the image, as a directory holds them after a whole run.
std::set<std::string> reports_and(const analyser_case &a, const std::string &image) {
    std::set<std::string> names(a.reports.begin(), a.reports.end());
    names.insert(image);
    return names;
}

void write_blank_image(const analyser_case &a, const std::string &path) {
    write_image(path, a.blank_image(romgen::header_at::ffc0));
}

}  // namespace

// The help is four lines on standard output wherever -h or -H stands;
// a bad option or no image is one line on standard error.
TEST(SuiteDrivers, HelpAndBadOptions) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        std::string path = a.analyzer;
        const std::vector<std::string> helps[] = {{path, "-h"}, {path, "-H", "rom.smc"}, {path, "rom.smc", "-H"}};
        for (const std::vector<std::string> &argv : helps) {
            SCOPED_TRACE(argv[1]);
            run_result r = run(argv);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, std::string(a.banner) + "\n" + path +
                                 ": [option] src-filename [dst-pathname]\n\t-h\tdisplay this help and exit\n\n");
        }
        run_result bad = run({path, "-x", "rom.smc"});
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err, path + ": Invalid option\n");
        run_result none = run({path});
        EXPECT_EQ(none.status, 1);
        EXPECT_EQ(none.out, "");
        EXPECT_EQ(none.err, path + ": Too few arguments\n");
    }
}

TEST(SuiteDrivers, WithoutDestinationTheReportsGoToTheCurrentDirectory) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        scratch dir;
        write_blank_image(a, dir / "rom.smc");
        run_result r = run({a.analyzer, "rom.smc"}, dir.path);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(files_in(dir.path), reports_and(a, "rom.smc"));
    }
}

// A second run writes the same files again, also over longer ones, and
// with the destination ending in a slash.
TEST(SuiteDrivers, ExistingReportsAreReplacedNotAppendedTo) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        scratch dir;
        write_blank_image(a, dir / "rom.smc");
        std::string path = a.analyzer;
        run_result r = run({path, dir / "rom.smc", dir.path});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> first;
        for (const std::string &name : a.reports) {
            first.push_back(read_file(dir / name));
            EXPECT_NE(first.back(), "") << name;
        }
        r = run({path, dir / "rom.smc", dir.path});
        ASSERT_EQ(r.status, 0) << r.err;
        for (std::size_t k = 0; k < a.reports.size(); ++k)
            EXPECT_EQ(read_file(dir / a.reports[k]), first[k]) << a.reports[k];
        for (std::size_t k = 0; k < a.reports.size(); ++k) {
            std::FILE *fp = std::fopen((dir / a.reports[k]).c_str(), "ab");
            ASSERT_NE(fp, nullptr);
            ASSERT_EQ(std::fwrite(first[k].data(), 1, first[k].size(), fp), first[k].size());
            ASSERT_EQ(std::fclose(fp), 0);
        }
        r = run({path, dir / "rom.smc", dir.path + "/"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        for (std::size_t k = 0; k < a.reports.size(); ++k)
            EXPECT_EQ(read_file(dir / a.reports[k]), first[k]) << a.reports[k];
    }
}

TEST(SuiteDrivers, MissingDestinationFailsEveryFileInOrder) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        scratch dir;
        write_blank_image(a, dir / "rom.smc");
        std::string out = dir / "missing";
        std::string path = a.analyzer;
        run_result r = run({path, dir / "rom.smc", out});
        EXPECT_EQ(r.status, 1);
        std::string expected;
        for (const std::string &name : a.reports)
            expected += cannot_create(path, out + "/" + name, ENOENT);
        EXPECT_TRUE(messages_match(r.err, expected));
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(file_exists(out));
    }
}

// One report that cannot be created, one whose writes fail (the name is a
// link to the full device): each fails alone, the others are written.
TEST(SuiteDrivers, AFileThatCannotBeCreatedOrWrittenFailsAlone) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        scratch dir;
        write_blank_image(a, dir / "rom.smc");
        const std::string directory = a.directory_report;
        const std::string full = a.full_report;
        ASSERT_EQ(mkdir((dir / directory).c_str(), 0700), 0);
        ASSERT_EQ(symlink("/dev/full", (dir / full).c_str()), 0);
        std::string path = a.analyzer;
        run_result r = run({path, dir / "rom.smc", dir.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::string expected;
        for (const std::string &name : a.reports) {
            if (name == directory) {
                expected += cannot_create(path, dir.path + "/" + name, EISDIR);
            } else if (name == full) {
                expected += cannot_create(path, dir.path + "/" + name, ENOSPC);
            } else {
                EXPECT_NE(read_file(dir / name), "") << name;
            }
        }
        EXPECT_TRUE(messages_match(r.err, expected));
        EXPECT_EQ(expected, cannot_create(path, dir.path + "/" + directory, EISDIR) +
                                cannot_create(path, dir.path + "/" + full, ENOSPC));
    }
}

// A destination near the length limit: the report names that would make
// the path longer than 1023 bytes fail as names that are too long. With
// 1007 bytes of directories plus the slash, names of up to 15 bytes still
// fit; with 1008, names of up to 14. Each analyser has names on both sides
// of both limits.
TEST(SuiteDrivers, OutputPathsThatDoNotFitFailAsTooLong) {
    for (std::size_t last : {203u, 204u}) {
        std::string out = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + "/" +
                          std::string(200, 'd') + "/" + std::string(last, 'e');
        ASSERT_EQ(out.size(), 804 + last);
        for (const analyser_case &a : analysers) {
            SCOPED_TRACE(std::string(a.analyzer) + " into " + std::to_string(out.size()) + " bytes");
            scratch dir;
            write_blank_image(a, dir / "rom.smc");
            std::filesystem::create_directories(dir / out);
            std::string path = a.analyzer;
            run_result r = run({path, "rom.smc", out}, dir.path);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            std::string expected;
            int fitting = 0;
            for (const std::string &name : a.reports) {
                if (out.size() + 1 + name.size() > 1023) {
                    expected += cannot_create(path, out + "/" + name, ENAMETOOLONG);
                    EXPECT_FALSE(file_exists(dir / out + "/" + name)) << name;
                } else {
                    EXPECT_TRUE(file_exists(dir / out + "/" + name)) << name;
                    ++fitting;
                }
            }
            EXPECT_TRUE(messages_match(r.err, expected));
            EXPECT_GT(fitting, 0);
            EXPECT_NE(expected, "");
        }
    }
}

TEST(SuiteDrivers, ImageThatCannotBeOpened) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        scratch dir;
        std::string path = a.analyzer;
        run_result r = run({path, "no\\such.smc", dir.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, path + ": Invalid ROM-Image file - no/such.smc\n");
        EXPECT_TRUE(files_in(dir.path).empty());
    }
}

// An image or a dump that is not a regular file (a FIFO that nothing
// writes to, a socket, a device, a directory) is refused at once, with the
// program's message for a file that cannot be opened, and nothing is
// written. A program that waited for a writer would be stopped by the time
// limit of run(), and fail.
TEST(SuiteDrivers, AnInputThatIsNoRegularFileIsRefused) {
    scratch dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socket_path = dir / "socket";
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(mkdir((dir / "directory").c_str(), 0700), 0);
    std::vector<std::string> inputs{dir / "fifo", "/dev/zero", dir / "directory"};
    // wine opens a socket as no file at all, like Linux; a FIFO it would
    // open itself, waiting for a writer, before the program could look.
    if (!under_emulation())
        inputs.push_back(socket_path);
    else
        inputs.erase(inputs.begin());
    std::vector<std::string> programs{vl6analyzer, vl5analyzer, vl3analyzer, vl1analyzer, vl2analyzer, vlexport};
    for (const std::string &input : inputs) {
        for (const std::string &program : programs) {
            SCOPED_TRACE(program + " " + input);
            scratch out;
            run_result r = run({program, input, out.path});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, program + ": Invalid ROM-Image file - " + input + "\n");
            EXPECT_TRUE(files_in(out.path).empty());
        }
        for (const std::string &program : {vl6decoder, vl5decoder, vl3decoder, vl12decoder}) {
            for (const char *mode : {"-s", "-m"}) {
                SCOPED_TRACE(program + " " + mode + " " + input);
                scratch out;
                run_result r = run({program, mode, input, out / "out.txt"});
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err, program + ": Cannot decode\n");
                EXPECT_TRUE(files_in(out.path).empty());
            }
        }
    }
    close(sock);
}

// Both paths may be written with backslashes, as on Windows; the reports go
// into the directory they name.
TEST(SuiteDrivers, BackslashPathsNameTheSameFiles) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        scratch dir;
        std::filesystem::create_directories(dir / "in");
        std::filesystem::create_directories(dir / "out/sub");
        write_blank_image(a, dir / "in/rom.smc");
        run_result r = run({a.analyzer, "in\\rom.smc", "out\\sub\\"}, dir.path);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        std::set<std::string> expected(a.reports.begin(), a.reports.end());
        EXPECT_EQ(files_in(dir / "out/sub"), expected);
    }
}

// ---- Where an image's contents begin and where they end --------------------

namespace {

// Per analyser, where its image may end: sizes of images (ROM bytes, before
// any copier header) too short for the tables that are built before the
// first report, each ending in or before the table named, and the size of
// the smallest image that holds everything a run reads, its names included.
struct extent_case {
    const std::string &analyzer;
    const std::vector<std::string> &reports;
    romgen::bytes (*blank_image)(romgen::header_at);
    romgen::bytes (*demo_image)(romgen::header_at);
    std::vector<std::size_t> cuts;
    std::size_t complete;
};

const extent_case extents[] = {
    {vl6analyzer, game6_reports, romgen::game6::blank_image, romgen::game6::demo_image,
     {0, 100,
      0xFFC0 + 10,         // the title without the rest of the header
      0x20154,             // no monster record
      0x20154 + 41,        // the first monster record, one byte short
      0x6843C + 5,         // the encounter groups
      0x89138 + 1535,      // the encounter maps, one byte short
      0x8BD12 + 30,        // the party characters
      0x3B8703,            // the string list (read later; the level-up
      0x3B8703 + 2000,     // records lie after it)
      0x3FB6C2 + 176,      // the first level-up record, one byte short
      0x3FC96C},           // the last level-up record, one byte short
     0x3FC96D},
    {vl5analyzer, game5_reports, romgen::game5::blank_image, romgen::game5::demo_image,
     {0, 100, 0xFFC0 + 10,
      0x118000 + 24,       // the first monster record, one byte short
      0x1196F3 + 5,        // the encounter groups
      0x11B081,            // the item arrays
      0x11B4B9 + 215,      // the last rise value
      0x11F1FC + 849,      // the map's cells, one byte short
      0x11F1FC + 1023,     // the map's block of 1024 bytes, one byte short
      0x138071 + 127},     // the last range pair, one byte short
     0x1380F1},
    {vl3analyzer, game3_reports, romgen::game3::blank_image, romgen::game3::demo_image,
     {0, 100, 0xFFC0 + 10,
      0x20000,             // no monster record
      0x20000 + 37 * 160 - 1,  // the last monster record, one byte short
      0x21860 + 29 * 274 - 1,  // the last spell record
      0x23B44 + 249,       // the last range record
      0x40043 + 19 * 229 - 1,  // the last item record
      0x8ADD1 + 20 * 105 - 1,  // the last encounter group
      0x8B7FD + 1535},     // the last map cell
     0x3ECFB7 + 958},      // the 958 strings, empty
    {vl1analyzer, game1_reports, romgen::game12::blank_image, romgen::game12::demo_image,
     {0, 100, 0xFFC0 + 10,
      0x5B291 + 1023,      // the map block, one byte short
      0x5B52D + 94,        // the last group record
      0x5B591 + 18,        // the last level
      0x5DA0E + 720 - 1},  // the last monster record, one byte short
     0x5DA0E + 720},
    {vl2analyzer, game2_reports, romgen::game12::blank_image, romgen::game12::demo_image,
     {0, 100, 0xFFC0 + 10,
      0x5B291 + 1023,      // the map block, one byte short
      0x5B5A5 + 67,        // the last level
      0x5BEC5 + 68 * 8 - 1,  // the last group record
      0x5C0E5 + 79,        // the sub-parties
      0x5DCDE,             // no monster record
      0x5DCDE + 82 * 18 - 1},  // the last monster record, one byte short
     0x5DCDE + 82 * 18},
};

romgen::bytes cut(const romgen::bytes &rom, std::size_t size, bool copier) {
    romgen::bytes image = copier ? romgen::with_copier_header(rom) : rom;
    image.resize(size + (copier ? 512 : 0));
    return image;
}

// One test per analyser (they are the slowest of the suite: many runs on
// images of cartridge size), named after it.
class SuiteImages : public ::testing::TestWithParam<std::size_t> {
  protected:
    const extent_case &e = extents[GetParam()];
};

std::string analyser_name(const ::testing::TestParamInfo<std::size_t> &info) {
    return std::filesystem::path(extents[info.param].analyzer).stem().string();
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(EachAnalyser, SuiteImages, ::testing::Range(std::size_t{0}, std::size(extents)),
                         analyser_name);

// An image cut short inside a table ends with the read diagnostic before
// any report is written, since every table is built first; an image that
// just holds what the run reads is analysed whole. Behind a copier header
// the sizes count after it: the last cut still fails, the whole image is
// still whole.
TEST_P(SuiteImages, ImagesCutShortFailBeforeAnyReport) {
    const romgen::bytes full = e.blank_image(romgen::header_at::ffc0);
    for (bool copier : {false, true}) {
        for (std::size_t size : copier ? std::vector<std::size_t>{e.cuts.back()} : e.cuts) {
            SCOPED_TRACE(fmt("0x%zX bytes", size) + (copier ? " behind a copier header" : ""));
            scratch dir;
            run_result r = analyse(e.analyzer, dir, cut(full, size, copier));
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, e.analyzer + ": Fatal error in fread(): Unexpected end of file\n");
            EXPECT_EQ(files_in(dir.path), std::set<std::string>{"rom.smc"});
        }
        SCOPED_TRACE(fmt("0x%zX bytes", e.complete) + (copier ? " behind a copier header" : ""));
        scratch dir;
        run_result r = analyse(e.analyzer, dir, cut(full, e.complete, copier));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        std::set<std::string> expected(e.reports.begin(), e.reports.end());
        expected.insert("rom.smc");
        EXPECT_EQ(files_in(dir.path), expected);
    }
}

// Where the header lies and whether a copier header precedes the image
// change only the rom base: every report stays the same. Without the title
// a copier header is not skipped: the tables are read 512 bytes off.
TEST_P(SuiteImages, ReportsDoNotDependOnWhereTheContentsBegin) {
    scratch plain;
    ASSERT_EQ(analyse(e.analyzer, plain, e.demo_image(romgen::header_at::ffc0)).status, 0);
    struct variant {
        const char *what;
        romgen::bytes image;
    };
    const variant variants[] = {
        {"copier header, header at 0xFFC0", romgen::with_copier_header(e.demo_image(romgen::header_at::ffc0))},
        {"header at 0x7FC0", e.demo_image(romgen::header_at::x7fc0)},
        {"copier header, header at 0x7FC0", romgen::with_copier_header(e.demo_image(romgen::header_at::x7fc0))},
        {"no title", e.demo_image(romgen::header_at::none)},
    };
    for (const variant &v : variants) {
        SCOPED_TRACE(v.what);
        scratch dir;
        run_result r = analyse(e.analyzer, dir, v.image);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string &name : e.reports)
            EXPECT_TRUE(read_file(dir / name) == read_file(plain / name)) << name;
    }
    scratch shifted;
    run_result r = analyse(e.analyzer, shifted, romgen::with_copier_header(e.demo_image(romgen::header_at::none)));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_file(shifted / e.reports[0]), read_file(plain / e.reports[0]));
}

// Noise ends every run with a status and no crash (the table above gives
// which runs fail, and why): a whole run writes every report, a failing
// one says why and leaves only the reports written before.
TEST(SuiteDrivers, NoiseIsReadAsAnUntitledImage) {
    for (const analyser_case &a : analysers) {
        for (const noise_case &c : a.noise) {
            SCOPED_TRACE(std::string(a.analyzer) + " on " + std::to_string(c.size) + " bytes of noise");
            scratch dir;
            a.noise_image(dir / "noise.bin", c.size);
            std::string path = a.analyzer;
            run_result r = run({path, dir / "noise.bin", dir.path});
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_EQ(r.out, "");
            if (c.status == 0) {
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(files_in(dir.path), reports_and(a, "noise.bin"));
                for (const std::string &name : a.reports)
                    EXPECT_NE(read_file(dir / name), "") << name;
            } else {
                EXPECT_EQ(r.err, path + ": Fatal error in fread(): Unexpected end of file\n");
                std::set<std::string> left(c.left.begin(), c.left.end());
                left.insert("noise.bin");
                EXPECT_EQ(files_in(dir.path), left);
            }
        }
    }
}

// Every report file that an analyser writes is valid code page 932 text,
// whatever names the image holds: images full of random names (long ones
// included, which are cut) are analysed and every file is decoded. A
// Windows build under test writes the same bytes as this build's program.
TEST(SuiteReports, EveryReportIsValidCodePage932) {
    for (const analyser_case &a : analysers) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(std::string(a.analyzer) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            scratch dir;
            romgen::bytes image = a.random_names(rng);
            run_result r = analyse(a.analyzer, dir, image);
            ASSERT_EQ(r.status, 0) << r.err;
            scratch native;
            if (under_emulation()) {
                ASSERT_EQ(analyse(native_program(a.analyzer), native, image).status, 0);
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

// A report whose path is the image itself, by the image's own name, a
// symbolic link or a hard link to it, is not created: creating it would
// empty the image while it is read. Each such report fails as one that
// cannot be created, the others are written, and the image is untouched.
TEST(SuiteDrivers, AReportThatIsTheImageIsNotCreated) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        scratch dir;
        const std::string by_name = a.reports.front();
        const std::string by_symlink = a.reports[a.reports.size() / 2];
        const std::string by_hard_link = a.reports.back();
        romgen::bytes image = a.blank_image(romgen::header_at::ffc0);
        write_image(dir / by_name, image);
        ASSERT_EQ(symlink((dir / by_name).c_str(), (dir / by_symlink).c_str()), 0);
        ASSERT_EQ(link((dir / by_name).c_str(), (dir / by_hard_link).c_str()), 0);
        std::string path = a.analyzer;
        run_result r = run({path, dir / by_name, dir.path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::string expected;
        for (const std::string &name : a.reports) {
            if (name == by_name || name == by_symlink || name == by_hard_link)
                expected += cannot_create(path, dir / name, EBUSY);
            else
                EXPECT_NE(read_file(dir / name), "") << name;
        }
        EXPECT_TRUE(messages_match(r.err, expected));
        EXPECT_TRUE(read_file(dir / by_name) == std::string(image.begin(), image.end()));
        EXPECT_TRUE(std::filesystem::is_symlink(dir / by_symlink));
        EXPECT_EQ(files_in(dir.path), reports_and(a, by_name));
    }
}

// The help text that cannot be written (standard output is the full
// device) is a failure that says why.
TEST(SuiteDrivers, HelpThatCannotBeWrittenSaysWhy) {
    for (const analyser_case &a : analysers) {
        SCOPED_TRACE(a.analyzer);
        std::string path = a.analyzer;
        run_result r = run({path, "-h"}, "", "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(messages_match(r.err, path + ": Fatal error in fwrite(): " + system_text(ENOSPC) + "\n"));
    }
}

namespace {

// The analysers whose names come from one list of terminated strings, and
// the largest cartridge of their game: 4 MiB for both.
struct string_list_case {
    const std::string &program;
    romgen::bytes (*blank_image)(romgen::header_at);
    void (*put_system_strings)(romgen::bytes &, const std::vector<romgen::bytes> &);
    std::size_t list;
    std::size_t count;
    std::size_t cartridge;
};

const string_list_case string_lists[] = {
    {vl6analyzer, romgen::game6::blank_image, romgen::game6::put_system_strings, romgen::game6::string_list_offset,
     romgen::game6::system_string_count, 0x400000},
    {vl3analyzer, romgen::game3::blank_image, romgen::game3::put_system_strings, romgen::game3::string_list_offset,
     romgen::game3::system_string_count, 0x400000},
};

}  // namespace

// A string list ends inside the cartridge: one whose last terminator is
// the cartridge's last byte is read whole; one that runs one byte further
// fails as an image that ends there, though the file goes on. With a
// copier header the limit moves with the ROM.
TEST(SuiteDrivers, AStringListEndsWithTheCartridge) {
    for (const string_list_case &c : string_lists) {
        for (bool copier : {false, true}) {
            for (std::size_t past : {0u, 1u}) {
                SCOPED_TRACE(c.program + (copier ? " with copier header" : "") +
                             (past != 0 ? ", one byte past the end" : ", up to the end"));
                // String 0 a long run of blanks, then one terminator each.
                romgen::bytes rom = c.blank_image(romgen::header_at::ffc0);
                c.put_system_strings(rom, {romgen::bytes(c.cartridge - c.list - c.count + past, 0x01)});
                ASSERT_EQ(rom.size(), c.cartridge + past);
                rom.resize(c.cartridge + 0x10000, 0xAC);
                if (copier)
                    rom = romgen::with_copier_header(rom);
                scratch dir;
                std::string path = c.program;
                run_result r = analyse(path, dir, rom);
                EXPECT_EQ(r.out, "");
                if (past == 0) {
                    EXPECT_EQ(r.status, 0);
                    EXPECT_EQ(r.err, "");
                } else {
                    EXPECT_EQ(r.status, 1);
                    EXPECT_EQ(r.err, path + ": Fatal error in fread(): Unexpected end of file\n");
                }
            }
        }
    }
}

