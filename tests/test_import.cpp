// vlimport run end to end on the demo images: its command line and
// messages, the image or patch it writes (the bytes expected written out
// from the records' layouts and the checksum rule, the patches applied by
// the tests' own applier), names, references by name, values that lie in
// records others name too, every refusal with its message, and CSV files
// as LibreOffice saves them.
#include "import_support.h"
#include "framework/export.h"
#include "patch_reference.h"
#include "tools/romgen/demos.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testing_support;
using namespace import_support;

namespace {

namespace g6 = romgen::game6;

// A demo image in a scratch directory, exported there (export/).
struct demo_files {
    scratch dir;
    std::string rom;
    bytes image;
    std::string exported(const std::string &name) const { return dir / ("export/" + name); }
};

// The demo image of a game, its header where given, behind a copier
// header with copier, exported (with options, or else -j).
void export_demo(demo_files &d, const char *game, romgen::header_at where = romgen::header_at::ffc0,
                 bool copier = false, const std::string &option = "-j") {
    d.image = romgen::find_demo(game)->image(where);
    if (copier)
        d.image = romgen::with_copier_header(d.image);
    d.rom = d.dir / "rom.smc";
    write_image(d.rom, d.image);
    std::filesystem::create_directory(d.dir / "export");
    run_result r = run({vlexport, option, d.rom, d.dir / "export"});
    ASSERT_EQ(r.status, 0) << r.err;
}

// A cell to change: its row by its key fields ("no=5", "no=0,slot=2"), its
// key and the text it is to hold.
struct edit {
    std::string row;
    std::string key;
    std::string value;
};

// The CSV file at path with the edits made, as a spreadsheet would save it
// (written as vlexport writes, which the import reads as any other file).
std::string edited_csv(const std::string &path, const std::vector<edit> &edits) {
    std::vector<std::vector<std::string>> rows = read_rows(path);
    const std::vector<std::string> &keys = rows[0];
    for (const edit &e : edits) {
        bool found = false;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            bool match = true;
            std::size_t start = 0;
            while (start < e.row.size()) {
                std::size_t end = e.row.find(',', start);
                std::string pair = e.row.substr(start, end == std::string::npos ? std::string::npos : end - start);
                std::size_t eq = pair.find('=');
                auto k = std::find(keys.begin(), keys.end(), pair.substr(0, eq));
                match = match && k != keys.end() &&
                        rows[i][static_cast<std::size_t>(k - keys.begin())] == pair.substr(eq + 1);
                start = end == std::string::npos ? e.row.size() : end + 1;
            }
            if (!match)
                continue;
            auto k = std::find(keys.begin(), keys.end(), e.key);
            if (k == keys.end())
                throw std::runtime_error("no key " + e.key);
            rows[i][static_cast<std::size_t>(k - keys.begin())] = e.value;
            found = true;
        }
        if (!found)
            throw std::runtime_error("no row " + e.row);
    }
    std::vector<cartridges::row_fields> body(rows.begin() + 1, rows.end());
    return csv_text(keys, body);
}

// Writes the export's file `name` with the edits made into dir/edited/.
std::string write_edited(const demo_files &d, const std::string &name, const std::vector<edit> &edits) {
    std::filesystem::create_directories(d.dir / "edited");
    std::string path = d.dir / ("edited/" + name);
    write_file(path, edited_csv(d.exported(name), edits));
    return path;
}

run_result import(const std::vector<std::string> &args) {
    std::vector<std::string> argv{vlimport};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

bytes bytes_of(const std::string &path) {
    std::string s = read_file(path);
    return bytes(s.begin(), s.end());
}

// The messages of a run that found faults: each line, then the count.
std::string faults(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &l : lines)
        text += vlimport + ": " + l + "\n";
    return text + vlimport + ": " + std::to_string(lines.size()) + (lines.size() == 1 ? " fault" : " faults") +
           ", nothing written\n";
}

// The image with its header's checksum and complement as the cartridge rule
// gives them (the demo images' header is at 0xFFC0 and they are 4, 2 or 1
// MiB, a power of two).
bytes with_checksum(bytes image) {
    romgen::complete_header(image, romgen::header_at::ffc0);
    return image;
}

// A BPS number as the format writes it: 7 bits a byte, the last with the
// high bit set, one less carried into each further byte.
std::string bps_number(unsigned long long n) {
    std::string out;
    for (;;) {
        unsigned char x = n & 0x7F;
        n >>= 7;
        if (n == 0) {
            out += static_cast<char>(x | 0x80);
            return out;
        }
        out += static_cast<char>(x);
        --n;
    }
}

std::string le32(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>(v >> 24)};
}

const char *const help_text =
    "VELMORANTIS ROM-image importer\n"
    "%s: [option] src-filename data-file... dst-filename\n"
    "\t-1\tread the image as game 1\n"
    "\t-2\tread the image as game 2\n"
    "\t-3\tread the image as game 3\n"
    "\t-5\tread the image as game 5\n"
    "\t-6\tread the image as game 6\n"
    "\t-b\twrite a BPS patch instead of the image\n"
    "\t-i\twrite an IPS patch instead of the image\n"
    "\t-h\tdisplay this help and exit\n"
    "\n";

}  // namespace

// -h prints the help; a bad option, too few files, both patch kinds, an
// image or data file that cannot be read, one too large, an image without
// a title and a destination that is one of the inputs are failures that
// say so and write nothing.
TEST(ImportCommandLine, HelpAndFailures) {
    demo_files d;
    export_demo(d, "6");
    run_result r = import({"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, fmt(help_text, vlimport.c_str()));
    r = run({vlimport, "-h"}, "", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(messages_match(r.err, vlimport + ": Fatal error in fwrite(): " + system_text(ENOSPC) + "\n"));

    std::string csv = d.exported("vl6monparam.csv");
    std::string out = d.dir / "out.smc";
    write_image(d.dir / "plain.bin", bytes(0x1000, 0));
    write_image(d.dir / "large.bin", bytes((std::size_t{16} << 20) + 1, 0));
    write_file(d.dir / "large.csv", std::string((std::size_t{16} << 20) + 1, ' '));
    std::filesystem::create_hard_link(d.rom, d.dir / "link.smc");
    std::filesystem::create_symlink(d.rom, d.dir / "symlink.smc");
    std::filesystem::create_hard_link(csv, d.dir / "csvlink.csv");
    std::string busy = ": " + system_text(EBUSY);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } failures[] = {
        {{"-x", d.rom, csv, out}, "Invalid option"},
        {{"-6k", d.rom, csv, out}, "Invalid option"},
        {{d.rom, csv}, "Too few arguments"},
        {{"-6", d.rom}, "Too few arguments"},
        {{"-b", "-i", d.rom, csv, out}, "Options -b and -i cannot be given together"},
        {{"-Bi", d.rom, csv, out}, "Options -b and -i cannot be given together"},
        {{d.dir / "missing.smc", csv, out}, "Invalid ROM-Image file - " + d.dir / "missing.smc"},
        {{d.dir.path, csv, out}, "Invalid ROM-Image file - " + d.dir.path},
        {{d.dir / "large.bin", csv, out}, "ROM-Image file larger than 16 MiB - " + d.dir / "large.bin"},
        {{d.dir / "plain.bin", csv, out},
         "No game's title in the ROM-Image file, choose the game with -6, -5, -3, -1 or -2 - " + d.dir / "plain.bin"},
        {{d.rom, d.dir / "missing.csv", out}, "Invalid data file - " + d.dir / "missing.csv"},
        {{d.rom, d.dir / "export", out}, "Invalid data file - " + d.dir / "export"},
        {{d.rom, d.dir / "large.csv", out}, "Data file larger than 16 MiB - " + d.dir / "large.csv"},
        {{d.rom, csv, d.rom}, "Cannot create file - " + d.rom + busy},
        {{d.rom, csv, d.dir / "link.smc"}, "Cannot create file - " + d.dir / "link.smc" + busy},
        {{d.rom, csv, d.dir / "symlink.smc"}, "Cannot create file - " + d.dir / "symlink.smc" + busy},
        {{"-b", d.rom, csv, d.dir / "csvlink.csv"}, "Cannot create file - " + d.dir / "csvlink.csv" + busy},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.message);
        r = import(f.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(messages_match(r.err, vlimport + ": " + f.message + "\n"));
        EXPECT_FALSE(file_exists(out));
    }
    EXPECT_TRUE(bytes_of(d.rom) == d.image);
    EXPECT_EQ(read_file(csv), read_file(d.dir / "csvlink.csv"));
}

// Every file vlexport wrote, given back unchanged (all the CSV files, or
// the JSON documents, on each cartridge, with the header at either place
// and a copier header), gives the image byte for byte; the BPS patch is
// one read of the whole source and the IPS patch has no records.
TEST(ImportFiles, UnchangedGivesTheSameImage) {
    for (const romgen::demo &game : romgen::demos)
        for (bool json : {false, true}) {
            SCOPED_TRACE(std::string(game.game) + (json ? " json" : " csv"));
            demo_files d;
            export_demo(d, game.game, json ? romgen::header_at::x7fc0 : romgen::header_at::ffc0, json);
            std::vector<std::string> args{d.rom};
            for (const auto &entry : std::filesystem::directory_iterator(d.dir / "export"))
                if ((entry.path().extension() == ".json") == json)
                    args.push_back(entry.path().string());
            args.push_back(d.dir / "out.smc");
            run_result r = import(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(bytes_of(d.dir / "out.smc") == d.image);
            args.back() = d.dir / "out.ips";
            args.insert(args.begin(), "-i");
            ASSERT_EQ(import(args).status, 0);
            EXPECT_EQ(read_file(d.dir / "out.ips"), "PATCHEOF");
            args.front() = "-b";
            args.back() = d.dir / "out.bps";
            ASSERT_EQ(import(args).status, 0);
            std::string size = bps_number(d.image.size());
            std::string body = "BPS1" + size + size + bps_number(0) + bps_number((d.image.size() - 1) << 2) +
                               le32(patch_reference::crc32(d.image)) + le32(patch_reference::crc32(d.image));
            body += le32(patch_reference::crc32(reinterpret_cast<const unsigned char *>(body.data()), body.size()));
            EXPECT_EQ(read_file(d.dir / "out.bps"), body);
        }
}

// A changed value is written in its bits and nothing else moves but the
// checksum and its complement, which match again; the patches of the same
// change give the same image; an earlier file of the destination's name is
// replaced.
TEST(ImportFiles, ChangedValuesAreWrittenWhereTheyLie) {
    demo_files d;
    export_demo(d, "6");
    // Monster 5: HP 70 (bytes 36-37 of its record), experience 65535
    // (bytes 38-39), agility 511 (9 bits from byte 12), its drop absent
    // (byte 32: 0).
    std::string monsters = write_edited(
        d, "vl6monparam.csv", {{"no=5", "hp", "70"}, {"no=5", "experience", "65535"}, {"no=5", "agility", " 511 "}});
    std::string items = write_edited(d, "vl6monitem.csv", {{"no=5", "drop_item", ""}, {"no=5", "drop_item_name", ""}});
    write_file(d.dir / "out.smc", "an earlier file");
    run_result r = import({d.rom, monsters, items, d.dir / "out.smc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    bytes expected = d.image;
    std::size_t record = 0x20154 + 42 * 5;
    romgen::put16(expected, record + 36, 70);
    romgen::put16(expected, record + 38, 65535);
    romgen::put8(expected, record + 12, 0xFF);
    romgen::put_bits(expected, record + 13, 0, 1, 1);
    romgen::put8(expected, record + 32, 0);
    expected = with_checksum(expected);
    bytes written = bytes_of(d.dir / "out.smc");
    EXPECT_TRUE(written == expected);
    for (const char *option : {"-i", "-b"}) {
        ASSERT_EQ(import({option, d.rom, monsters, items, d.dir / "out.patch"}).status, 0) << option;
        EXPECT_TRUE(patch_reference::apply(d.image, bytes_of(d.dir / "out.patch")) == expected) << option;
    }
}

// An image without a title, read as the game chosen, gets its changes and
// nothing else: it has no header whose checksum could be set.
TEST(ImportFiles, AnImageWithoutATitleGetsItsChangesOnly) {
    demo_files d;
    export_demo(d, "6", romgen::header_at::none, false, "-6");
    std::string monsters = write_edited(d, "vl6monparam.csv", {{"no=7", "mp", "9"}});
    ASSERT_EQ(import({d.rom, monsters, d.dir / "out.smc"}).status, 1);
    run_result r = import({"-6", d.rom, monsters, d.dir / "out.smc"});
    ASSERT_EQ(r.status, 0) << r.err;
    bytes expected = d.image;
    romgen::put8(expected, 0x20154 + 42 * 7 + 31, 9);
    EXPECT_TRUE(bytes_of(d.dir / "out.smc") == expected);
}

// A name is written in the game's codes (game 5: a voiced kana as the kana
// and its mark), filled to its room with the game's blank, so that no
// other byte moves; it reads back as given wherever the record's name is
// shown. A reference given by a name is the number of the record of that
// name, also of a name changed in the same run; a changed number wins
// over a name left as it was.
TEST(ImportNames, WrittenInTheGamesCodesAndLookedUp) {
    demo_files d;
    export_demo(d, "6");
    std::string monsters = write_edited(d, "vl6monparam.csv", {{"no=5", "name", "スライム"}});
    std::string items = write_edited(d, "vl6itemparam.csv", {{"no=20", "name", "ヤクソウ"}});
    std::string drops = write_edited(d, "vl6monitem.csv",
                                     {{"no=5", "drop_item_name", "ヤクソウ"},
                                      {"no=6", "drop_item_name", "アイテム010"},
                                      {"no=7", "drop_item", "30"}});
    run_result r = import({d.rom, monsters, items, drops, d.dir / "out.smc"});
    ASSERT_EQ(r.status, 0) << r.err;
    bytes expected = d.image;
    auto replace = [&](const std::string &was, const std::string &now) {
        bytes old_codes = g6::codes(was);
        old_codes.push_back(0xAC);
        bytes new_codes = g6::codes(now);
        bytes blank = g6::codes(" ");
        while (new_codes.size() < old_codes.size() - 1)
            new_codes.push_back(blank[0]);
        new_codes.push_back(0xAC);
        auto at =
            std::search(expected.begin() + g6::string_list_offset, expected.end(), old_codes.begin(), old_codes.end());
        ASSERT_NE(at, expected.end()) << was;
        std::copy(new_codes.begin(), new_codes.end(), at);
    };
    replace("モンスター005", "スライム");
    replace("アイテム020", "ヤクソウ");
    romgen::put8(expected, 0x20154 + 42 * 5 + 32, 20);
    romgen::put8(expected, 0x20154 + 42 * 6 + 32, 10);
    romgen::put8(expected, 0x20154 + 42 * 7 + 32, 30);
    EXPECT_TRUE(bytes_of(d.dir / "out.smc") == with_checksum(expected));
    std::filesystem::create_directory(d.dir / "again");
    ASSERT_EQ(run({vlexport, d.dir / "out.smc", d.dir / "again"}).status, 0);
    std::vector<std::vector<std::string>> acts = read_rows(d.dir / "again/vl6monact.csv");
    EXPECT_EQ(acts[1 + 6 * 5][1], "スライム");
    std::vector<std::vector<std::string>> items_after = read_rows(d.dir / "again/vl6monitem.csv");
    EXPECT_EQ(items_after[6], (std::vector<std::string>{"5", "スライム", items_after[6][2], "20", "ヤクソウ"}));
    EXPECT_EQ(items_after[8][4], "アイテム030");

    demo_files five;
    export_demo(five, "5");
    std::string names = write_edited(five, "vl5monparam.csv", {{"no=2", "name", "ゴーレム"}});
    r = import({five.rom, names, five.dir / "out.smc"});
    ASSERT_EQ(r.status, 0) << r.err;
    bytes five_expected = five.image;
    bytes old_codes = romgen::game5::codes("マモノ002");
    bytes new_codes = romgen::game5::codes("ゴーレム");
    ASSERT_EQ(new_codes.size(), 5u);  // ゴ is コ and its mark
    new_codes.push_back(romgen::game5::codes(" ")[0]);
    bytes with_length{static_cast<unsigned char>(old_codes.size())};
    with_length.insert(with_length.end(), old_codes.begin(), old_codes.end());
    auto at = std::search(five_expected.begin(), five_expected.end(), with_length.begin(), with_length.end());
    ASSERT_NE(at, five_expected.end());
    std::copy(new_codes.begin(), new_codes.end(), at + 1);
    EXPECT_TRUE(bytes_of(five.dir / "out.smc") == with_checksum(five_expected));
}

// Values that lie in one record that several records name (game 6's range
// records) change only when every one of them is given the change; game
// 5's high end of a range is kept where its low end moves, written again
// as the width from the new low end.
TEST(ImportShared, ValuesOfARecordOthersNameToo) {
    demo_files d;
    export_demo(d, "6");
    // Spells 1, 67, 159, 181, 280, 333, 334 and 400 name range record 4.
    std::vector<edit> all;
    for (const char *spell : {"no=1", "no=67", "no=159", "no=181", "no=280", "no=333", "no=334", "no=400"})
        all.push_back({spell, "enemy_min", "100"});
    std::string spells = write_edited(d, "vl6spellparam.csv", all);
    run_result r = import({d.rom, spells, d.dir / "out.smc"});
    ASSERT_EQ(r.status, 0) << r.err;
    bytes expected = d.image;
    std::size_t range = 0x8FC9B + 5 * 4;
    romgen::put8(expected, range, 100);
    romgen::put_bits(expected, range + 1, 0, 2, 0);
    EXPECT_TRUE(bytes_of(d.dir / "out.smc") == with_checksum(expected));

    demo_files five;
    export_demo(five, "5");
    // Spell 0: 5-53 (pair 0, which most spells use); spell 1: 65-65, pair 1,
    // its own; spell 3: 183-233.
    std::string ranges = write_edited(five, "vl5spellparam.csv", {{"no=1", "range_min", "60"}});
    r = import({five.rom, ranges, five.dir / "out.smc"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::filesystem::create_directory(five.dir / "again");
    ASSERT_EQ(run({vlexport, five.dir / "out.smc", five.dir / "again"}).status, 0);
    std::vector<std::vector<std::string>> rows = read_rows(five.dir / "again/vl5spellparam.csv");
    EXPECT_EQ(rows[2], (std::vector<std::string>{"1", "ジュモン001", rows[2][2], "60", "65"}));
}

namespace {

// A refusal: the files (their edits), the messages.
struct refusal {
    const char *name;
    const char *game;
    std::vector<std::pair<std::string, std::vector<edit>>> files;  // export file and its edits
    std::vector<std::string> messages;  // with FILE for the first file's path, FILE2 for the second's
};

std::string with_paths(std::string text, const std::vector<std::string> &paths) {
    auto put = [&](const std::string &mark, const std::string &path) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
            text.replace(at, mark.size(), path);
    };
    if (paths.size() > 1)
        put("FILE2", paths[1]);
    put("FILE", paths[0]);
    return text;
}

}  // namespace

// Every refusal of a changed value says what is wrong, where (file, line,
// row, key) and why, and nothing is written.
TEST(ImportRefusals, EachSaysWhatIsWrong) {
    const refusal cases[] = {
        {"not a number",
         "6",
         {{"vl6monparam.csv", {{"no=5", "hp", "12a"}, {"no=6", "mp", "1.5"}}}},
         {"FILE line 7 (no=5), hp: 12a is not a whole number", "FILE line 8 (no=6), mp: 1.5 is not a whole number"}},
        {"out of range",
         "6",
         {{"vl6monparam.csv", {{"no=5", "hp", "70000"}, {"no=6", "level", "-1"}}},
          {"vl6itemparam.csv", {{"no=4", "style", "-40000"}}}},
         {"FILE line 7 (no=5), hp: 70000 is not in 0-65535", "FILE line 8 (no=6), level: -1 is not in 0-127",
          "FILE2 line 6 (no=4), style: -40000 is not in -32768 to 32767"}},
        {"empty without an absent value",
         "6",
         {{"vl6monparam.csv", {{"no=5", "hp", ""}}}},
         {"FILE line 7 (no=5), hp: is empty; a value in 0-65535 is needed"}},
        {"no code for the value",
         "5",
         {{"vl5monparam.csv", {{"no=2", "hp", "3000"}}}, {"vl5itemparam.csv", {{"no=1", "price", "1234"}}}},
         {"FILE line 4 (no=2), hp: 3000 cannot be stored: HP are 0-2047, 4500 or 9000",
          "FILE2 line 3 (no=1), price: 1234 cannot be stored: a price is 1-255 times 1, 10, 100 or 1000, or 0"}},
        {"a label, a note, a count",
         "6",
         {{"vl6monact.csv", {{"no=5,slot=2", "action_count_label", "x"}, {"no=5,slot=3", "note", "y"}}},
          {"vl6chrlvup.csv", {{"no=0,level=2", "max_hp", "99"}}}},
         {"FILE line 33 (no=5, slot=2), action_count_label: is a text that follows from stored values (a label, a "
          "note or a name); it is not stored and cannot be changed",
          "FILE line 34 (no=5, slot=3), note: is a text that follows from stored values (a label, a note or a name); "
          "it is not stored and cannot be changed",
          "FILE2 line 3 (no=0, level=2), max_hp: is read-only: the report's values are worked out from packed tables, "
          "which are not changed here"}},
        {"not stored for the record",
         "6",
         {{"vl6itemparam.csv", {{"no=1", "defence", "5"}}}},
         {"FILE line 3 (no=1), defence: is not stored for this record: it is stored only where bits 0-7 of byte 6 are "
          "3, and they hold 1"}},
        {"fixed by the program",
         "12",
         {{"vl2monparam.csv", {{"no=79", "hp", "99"}}}},
         {"FILE line 81 (no=79), hp: is not stored for this record: the program fixes it at 320"}},
        {"an empty slot",
         "5",
         {{"vl5monenc.csv", {{"no=0,slot=5", "monster", "3"}}}},
         {"FILE line 7 (no=0, slot=5), monster: is not stored for this record: it is stored only where bits 0-2 of "
          "byte 1 of its slot are not 0, and they hold 0"}},
        {"names that do not fit",
         "6",
         {{"vl6monparam.csv", {{"no=5", "name", "アイテムアイテムアイテム"}, {"no=6", "name", "ｽﾗｲﾑ"}}}},
         {"FILE line 7 (no=5), name: アイテムアイテムアイテム does not fit: it takes 12 codes, and the name's "
          "room holds 8",
          "FILE line 8 (no=6), name: the game has no code for the character ｽ (U+FF7D) of ｽﾗｲﾑ"}},
        {"a shared range record",
         "6",
         {{"vl6spellparam.csv", {{"no=1", "enemy_min", "100"}, {"no=67", "enemy_min", "101"}}}},
         {"FILE line 3 (no=1), enemy_min: 100 and FILE line 69 (no=67), enemy_min: 101 are stored in one place (record "
          "4 of the records they name)"}},
        {"one value given two values",
         "6",
         {{"vl6monenc.csv", {{"no=0,slot=1", "level", "50"}, {"no=0,slot=2", "level", "60"}}}},
         {"FILE line 4 (no=0, slot=2), level: 60, but FILE line 3 (no=0, slot=1), level gives 50"}},
        {"references by name",
         "6",
         {{"vl6monitem.csv",
           {{"no=5", "drop_item_name", "ヤクソウ"},
            {"no=6", "drop_item", "20"},
            {"no=6", "drop_item_name", "アイテム030"},
            {"no=7", "drop_item_name", "アイテム010"}}},
          {"vl6itemparam.csv", {{"no=11", "name", "アイテム010"}}}},
         {"FILE line 7 (no=5), drop_item_name: no record of vl6itemparam is named ヤクソウ",
          "FILE line 9 (no=7), drop_item_name: アイテム010 is the name of more than one record of vl6itemparam (10, "
          "11): give drop_item instead",
          "FILE line 8 (no=6), drop_item_name: アイテム030 is not the name of drop_item 20 (アイテム020)"}},
        {"a name of records without a report",
         "12",
         {{"vl2monitem.csv", {{"no=3", "drop_item_name", "アイテム05"}}}},
         {"FILE line 5 (no=3), drop_item_name: a name of a record that has no report of its own, which cannot be "
          "looked up: give drop_item instead"}},
        {"a high end that the low end leaves out",
         "5",
         {{"vl5spellparam.csv", {{"no=3", "range_min", "240"}}}},
         {"FILE line 5 (no=3), range_min: 240 would change range_max, 233 now, which then cannot be stored (the high "
          "end is the low end to 254 above it): give range_max as well"}},
        {"the image's facts",
         "6",
         {{"vl6image.csv", {{"image_size=4194304", "checksum", "5"}}}},
         {"FILE line 2, checksum: 5 is not this image's (64355); the facts of the image are checked, not changed"}},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.name);
        demo_files d;
        export_demo(d, c.game);
        std::vector<std::string> args{d.rom};
        for (const auto &[file, edits] : c.files)
            args.push_back(write_edited(d, file, edits));
        std::vector<std::string> paths(args.begin() + 1, args.end());
        args.push_back(d.dir / "out.smc");
        run_result r = import(args);
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> expected;
        for (const std::string &m : c.messages)
            expected.push_back(with_paths(m, paths));
        EXPECT_EQ(r.err, faults(expected));
        EXPECT_FALSE(file_exists(d.dir / "out.smc"));
    }
}

// A data file that is not one of the image's, or not one as vlexport
// writes it, is a fault of its own; every fault is listed, up to a
// hundred, and the count said.
TEST(ImportRefusals, FilesThatAreNotTheImagesData) {
    demo_files d;
    export_demo(d, "6");
    std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char *file;
        std::string text;
        std::string message;  // FILE for the file's path
    } cases[] = {
        {"monsters.csv", bom + "no,hp\r\n5,70\r\n",
         "FILE: not a data file of this image: a CSV file is known by its name (vl6monparam.csv, vl6image.csv, ...), "
         "a JSON document by its content"},
        {"vl5monparam.csv", "no,hp\r\n5,70\r\n", "FILE: a report of game 5, which this run does not read"},
        {"vl6monparam.csv", "no,hitpoints,hp\r\n5,1,2\r\n", "FILE line 1: hitpoints is not a key of vl6monparam"},
        {"vl6monparam.csv", "no,hp,hp\r\n5,1,2\r\n", "FILE line 1: the key hp is given twice"},
        {"vl6monact.csv", "no,action\r\n5,1\r\n", "FILE line 1: the key column slot is missing"},
        {"vl6monparam.csv", "no,hp\r\n500,70\r\n",
         "FILE line 2 (no=500): no row of vl6monparam in the image has this key"},
        {"vl6monparam.csv", "no,hp\r\n5,70\r\n05,70\r\n", "FILE line 3 (no=5): the same row as FILE line 2"},
        {"vl6monparam.csv", "no,hp\r\nfive,70\r\n", "FILE line 2, no: five is not a whole number"},
        {"vl6monparam.csv", "no,hp\r\n5,70,1\r\n", "FILE line 2: 3 fields, and the key line has 2"},
        {"vl6monparam.csv", "no,name\r\n5,\"a\r\n",
         "FILE line 2: the quoted field that begins on this line is not closed"},
        {"vl6monparam.csv", "", "FILE: no key line: the file is empty"},
        {"vl6monparam.csv", "\xFF\xFEn\0o\0",
         "FILE line 1: the file is UTF-16 text: save it as CSV in UTF-8 or Shift-JIS"},
        {"vl6.json", "{\"game\": 6,\n \"reports\": [}",
         "FILE line 2, column 14: syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"},
        {"vl6.json", "{\"reports\": {}}",
         "FILE: not a document as vlexport -j writes it: an object with the game's number (\"game\") and its reports "
         "(\"reports\")"},
        {"any.json", "{\"game\": 5, \"reports\": {}}", "FILE: a document of game 5, which this run does not read"},
        {"vl6.json", "{\"game\": 6, \"reports\": {\"vl5monparam\": {\"rows\": []}}}",
         "FILE vl5monparam: not a report of game 6"},
        {"vl6.json",
         "{\"game\": 6, \"reports\": {\"vl6monparam\": {\"rows\": [{\"no\": 5, \"hp\": \"x\"}, {\"no\": 6, \"name\": "
         "5}, {\"hp\": 1}, 7]}}}",
         "FILE vl6monparam row 1 (no=5), hp: x is not a whole number\n"
         "FILE vl6monparam row 2, name: is not a text\n"
         "FILE vl6monparam row 3: the key no is missing\n"
         "FILE vl6monparam row 4: not an object of keys and values"},
        {"vl6.json", "{\"game\": 6, \"image\": {\"image_size\": 5}}",
         "FILE image, image_size: 5 is not this image's (4194304); the facts of the image are checked, not changed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::create_directories(d.dir / "given");
        std::string path = d.dir / (std::string("given/") + c.file);
        write_file(path, c.text);
        run_result r = import({d.rom, path, d.dir / "out.smc"});
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> lines;
        std::string m = with_paths(c.message, {path});
        for (std::size_t start = 0; start <= m.size();) {
            std::size_t end = m.find('\n', start);
            lines.push_back(m.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? m.size() + 1 : end + 1;
        }
        EXPECT_EQ(r.err, faults(lines));
        EXPECT_FALSE(file_exists(d.dir / "out.smc"));
        std::filesystem::remove(path);
    }

    // A hundred and fifty faults: the first hundred listed.
    std::vector<edit> bad;
    for (int k = 1; k <= 150; ++k)
        bad.push_back({"no=" + std::to_string(k), "hp", "x"});
    std::string many = write_edited(d, "vl6monparam.csv", bad);
    run_result r = import({d.rom, many, d.dir / "out.smc"});
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (int k = 1; k <= 100; ++k)
        expected += vlimport + ": " + many + " line " + std::to_string(k + 2) + " (no=" + std::to_string(k) +
                    "), hp: x is not a whole number\n";
    expected +=
        vlimport + ": 50 more faults not listed (the first 100 are)\n" + vlimport + ": 150 faults, nothing written\n";
    EXPECT_EQ(r.err, expected);
}

namespace {

std::string man_number(std::int64_t n) { return n < 0 ? "\\-" + std::to_string(-n) : std::to_string(n); }

// The lines of the manual page's entry of a report: a line for each key
// that can change, written from the report's meta data (and, for a name,
// whether the game keeps any of the report's names where the image holds
// them).
std::vector<std::string> changeable(const report_view &r, const image_view &v) {
    std::vector<std::pair<std::string, std::string>> keys;  // key, what it takes
    for (const cartridges::report_key &key : r.rows.keys) {
        const framework::column_meta &c = *key.column;
        if (c.row_key)
            continue;
        if (key.name) {
            if (c.stored != nullptr && c.refers != nullptr)
                keys.emplace_back(key.key,
                                  std::string("a name of a record of ") + c.refers + ", to set " + c.key + " by");
            continue;
        }
        if (c.names != nullptr) {
            bool kept = false;
            for (const auto &[place_key, place] : v.names)
                kept = kept || (std::get<0>(place_key) == r.game->number && std::get<1>(place_key) == c.names &&
                                place.offset >= 0);
            if (kept)
                keys.emplace_back(key.key, "a name, in the room of the name it replaces");
            continue;
        }
        if (c.stored == nullptr)
            continue;
        std::int64_t least = 0;
        std::int64_t most = 0;
        framework::export_detail::value_range(c, least, most);
        std::string line = man_number(least) + (least < 0 ? " to " : "\\(en") + man_number(most);
        if (c.has_none)
            line += " or empty";
        if (c.stored->code != nullptr)
            line += ", as far as its code holds them";
        if (c.condition != nullptr) {
            const framework::bits &b = c.condition->low;
            line += "; only where bits " + std::to_string(b.shift) + "\\(en" + std::to_string(b.shift + b.width - 1) +
                    " of byte " + std::to_string(b.byte) + (c.condition->slot_bits != 0 ? " of its slot" : "") +
                    (c.wanted_not ? " are not " : " are ") + std::to_string(c.wanted);
        }
        if (!c.fixed.empty()) {
            std::string records;
            for (std::size_t i = 0; i < c.fixed.size(); ++i)
                records += (i == 0 ? "" : i + 1 == c.fixed.size() ? " and " : ", ") + std::to_string(c.fixed[i].record);
            line += "; not for records " + records + ", whose value the program fixes";
        }
        if (c.stored->via != nullptr)
            line += c.stored->via->fixed != nullptr ? "; in the record the program assigns, which others may share"
                                                    : "; in the record that the record names, which others may share";
        keys.emplace_back(key.key, line);
    }
    // Keys one after another that take the same values share a line.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i;
        std::string line;
        for (; j < keys.size() && keys[j].second == keys[i].second; ++j)
            line += (j == i ? "\\fB" : ", \\fB") + keys[j].first + "\\fR";
        lines.push_back(line + ": " + keys[i].second);
        i = j;
    }
    return lines;
}

}  // namespace

// The manual page lists, for every report of every game, each key that
// can change and the values it takes, as the program has them.
TEST(ImportManual, ListsWhatCanChange) {
    std::string page = read_file(std::string(VL_SOURCE_DIR) + "/man/vlimport.1");
    std::string all;
    for (const romgen::demo &game : romgen::demos) {
        bytes image = game.image(romgen::header_at::ffc0);
        image_view v = view_of(image);
        for (const report_view &r : v.reports) {
            std::string entry = ".TP\n.I " + std::string(r.name()) + ".csv\n";
            std::vector<std::string> lines = changeable(r, v);
            for (std::size_t i = 0; i < lines.size(); ++i)
                entry += (i == 0 ? "" : ".br\n") + lines[i] + "\n";
            if (lines.empty())
                entry += "Nothing.\n";
            all += entry;
            if (std::getenv("VL_PRINT_MANUAL") == nullptr) {
                EXPECT_NE(page.find(entry), std::string::npos) << entry;
            }
        }
    }
    if (std::getenv("VL_PRINT_MANUAL") != nullptr)
        std::printf("%s", all.c_str());
}

namespace {

// A program on the PATH; empty where there is none.
std::string on_path(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end == std::string::npos ? dirs.size() + 1 : end + 1;
    }
    return "";
}

}  // namespace

// A report's CSV file, edited, opened by LibreOffice Calc as a sheet (the
// import filter of vlexport's files: comma, double quote, UTF-8) and saved
// by it as CSV again, in UTF-8 and in Shift-JIS (its own way: no
// byte-order mark, LF, texts quoted): imported, the changes are in the
// image as meant and nothing else changed.
TEST(ImportLibreOffice, ASheetSavedAsCsvImportsAsMeant) {
    std::string soffice = on_path("soffice");
    if (soffice.empty())
        GTEST_SKIP() << "soffice (LibreOffice) is not installed: CSV files as it saves them are not tried";
    demo_files d;
    export_demo(d, "6");
    std::string edited = write_edited(d, "vl6monparam.csv",
                                      {{"no=5", "hp", "777"}, {"no=6", "name", "スライム"}, {"no=7", "gold", "4095"}});
    const struct {
        const char *what;
        const char *options;  // the CSV filter's: separator, quote, character set, first line
        bool utf8;
    } savings[] = {
        {"UTF-8", "44,34,76,1", true},
        {"Shift-JIS", "44,34,64,1", false},
    };
    for (const auto &saving : savings) {
        SCOPED_TRACE(saving.what);
        std::string out = d.dir / (std::string("saved-") + saving.what);
        std::filesystem::create_directories(out);
        run_result r = run({soffice, "-env:UserInstallation=file://" + d.dir / "profile", "--headless",
                            "--infilter=CSV:44,34,76,1", "--convert-to",
                            std::string("csv:Text - txt - csv (StarCalc):") + saving.options, "--outdir", out, edited});
        ASSERT_EQ(r.status, 0) << r.err;
        std::string saved = out + "/vl6monparam.csv";
        std::string bytes = read_file(saved);
        ASSERT_FALSE(bytes.empty()) << r.out << r.err;
        EXPECT_NE(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
        EXPECT_EQ(bytes.find(sj("スライム")) != std::string::npos, !saving.utf8);
        r = import({d.rom, saved, d.dir / "out.smc"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::filesystem::remove_all(d.dir / "again");
        std::filesystem::create_directory(d.dir / "again");
        ASSERT_EQ(run({vlexport, d.dir / "out.smc", d.dir / "again"}).status, 0);
        std::vector<std::vector<std::string>> before = read_rows(d.exported("vl6monparam.csv"));
        std::vector<std::vector<std::string>> after = read_rows(d.dir / "again/vl6monparam.csv");
        ASSERT_EQ(before.size(), after.size());
        before[6][3] = "777";
        before[7][1] = "スライム";
        before[8][6] = "4095";
        EXPECT_EQ(after, before);
    }
}
