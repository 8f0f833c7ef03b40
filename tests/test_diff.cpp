// vldiff run end to end: each demo image against a copy changed in a table
// report (a monster's experience), in a block report (an action slot, a
// map cell) and outside every table, the lines of both files written out by
// hand from the tables' places; the same change as an IPS and a BPS patch
// giving the same files; a header checksum byte named as such; the command
// line, the statuses as diff's, and the files it refuses; the texts of its
// files (and of the data package) quoted and escaped as CSV and JSON have
// them.
#include "analyzers/data/package.h"
#include "patch_reference.h"
#include "framework/export.h"
#include "support.h"
#include "tools/romgen/demos.h"

#include "framework/patch.h"
#include "framework/report.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

const std::string bom = "\xEF\xBB\xBF";
const std::string values_header = bom + "report,no,slot,row,column,level,change,key,heading,before,after\r\n";
const std::string bytes_header = bom + "run,offset,length,change,place,report,no,slot,row,column,level,key,heading\r\n";

// An action slot: its monster and slot (from 1), where its code's bits
// lie (a bit of the monster's record), the codes before and after with
// their spells' names and notes as the demo's tables and the game's notes
// give them.
struct action_change {
    std::string report;
    int monster;
    int slot;
    int first_bit;
    int width;
    unsigned before, after;
    std::string before_name, after_name, before_note, after_note;
};

struct demo_case {
    const char *game;
    std::string facts;  // the facts' report: vlNimage
    // The table report: monster 5's experience, 16 bits at `experience`
    // of its record.
    std::string monparam;
    std::size_t monsters, record_size, experience;
    // The block reports: an action of monster 3 (in the monster table of
    // `action_monsters`), cell 0 of map region 1 (row 0, column 0).
    std::size_t action_monsters;
    action_change action;
    std::string map;
    std::size_t region1;
    unsigned empty_cell;
};

const demo_case cases[] = {
    {"6", "vl6image", "vl6monparam", 0x20154, 42, 38, 0x20154,
     {"vl6monact", 3, 2, 16, 9, 158, 130, "ジュモン158", "ジュモン130", "", ""}, "vl6monmap", 561720, 0},
    {"5", "vl5image", "vl5monparam", 0x118000, 25, 5, 0x118000,
     {"vl5monact", 3, 3, 17 * 8 + 16, 8, 141, 142, "ジュモン141", "ジュモン142", "", ""}, "vl5monmap", 1176179, 0},
    {"3", "vl3image", "vl3monparam", 0x20000, 37, 3, 0x20000,
     {"vl3monact", 3, 6, 14 * 8 + 45, 9, 164, 94, "ジュモン164", "ジュモン094", "", "あまいいき"}, "vl3monmap", 571645, 0},
    // Games 1 and 2: game 1's monsters, game 2's actions, the shared map.
    {"12", "vl12image", "vl1monparam", 383502, 18, 16, 384222,
     {"vl2monact", 3, 4, 6 * 8 + 24, 5, 16, 19, "ジュモン10", "ジュモン13", "", ""}, "vl12monmap", 373435, 255},
};

unsigned le16(const romgen::bytes &b, std::size_t at) { return b[at] | b[at + 1] << 8; }

unsigned bits_of(const romgen::bytes &b, std::size_t at, int first, int width) {
    unsigned v = 0;
    for (int i = 0; i < width; ++i)
        v |= ((b[at + (first + i) / 8] >> ((first + i) % 8)) & 1u) << i;
    return v;
}

unsigned byte_sum(const romgen::bytes &b) {
    unsigned sum = 0;
    for (unsigned char c : b)
        sum += c;
    return sum & 0xFFFF;
}

std::string n(std::size_t v) { return std::to_string(v); }

// A line of vlNbytes.csv: a part that is a whole run of its own.
std::string part(std::size_t offset, std::size_t length, const std::string &rest) {
    return n(offset) + "," + n(offset) + "," + n(length) + ",changed," + rest + "\r\n";
}

run_result diff(const std::vector<std::string> &args) {
    std::vector<std::string> argv{vldiff};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

}  // namespace

// Each demo image against its changed copy, as an image and as both kinds
// of patch: the same files, each line as the tables' places say.
TEST(Diff, ATableABlockAndOutsideEveryTable) {
    for (const demo_case &c : cases) {
        SCOPED_TRACE(c.game);
        romgen::bytes a = romgen::find_demo(c.game)->image(romgen::header_at::ffc0);
        romgen::bytes b = a;
        std::string values, bytes;

        std::size_t exp_at = c.monsters + 5 * c.record_size + c.experience;
        unsigned exp = le16(a, exp_at);
        romgen::put16(b, exp_at, exp ^ 0x0101);

        std::size_t act_at = c.action_monsters + 3 * c.record_size;
        int bit = c.action.first_bit + 0;
        ASSERT_EQ(bits_of(a, act_at, bit, c.action.width), c.action.before);
        romgen::put_field(b, act_at, bit, c.action.width, c.action.after);

        std::size_t cell = c.region1;
        unsigned group = a[cell] == 7 ? 8 : 7;
        std::string cell_before = a[cell] == c.empty_cell ? "" : n(a[cell]);
        b[cell] = static_cast<unsigned char>(group);

        std::size_t outside = a.size() - 16;
        b[outside] ^= 0xFF;

        values += c.facts + ",,,,,,changed,checksum_computed,チェックサム(計算)," + n(byte_sum(a)) + "," +
                  n(byte_sum(b)) + "\r\n";
        values += c.facts + ",,,,,,changed,checksum_ok,チェックサム一致,1,0\r\n";
        std::string table_line = c.monparam + ",5,,,,,changed,experience,Ex," + n(exp) + "," + n(exp ^ 0x0101) + "\r\n";
        std::string action_lines = c.action.report + ",3," + n(c.action.slot) + ",,,,changed,action,行動," +
                                   n(c.action.before) + "," + n(c.action.after) + "\r\n" + c.action.report + ",3," +
                                   n(c.action.slot) + ",,,,changed,action_name,行動," + c.action.before_name + "," +
                                   c.action.after_name + "\r\n";
        if (c.action.before_note != c.action.after_note)
            action_lines += c.action.report + ",3," + n(c.action.slot) + ",,,,changed,note,備考," +
                            c.action.before_note + "," + c.action.after_note + "\r\n";
        std::string map_line = c.map + ",1,,0,0,,changed,group,グループ," + cell_before + "," + n(group) + "\r\n";
        // In the order of the reports: the monsters, their actions, the map;
        // games 1 and 2: game 1's reports with the map, then game 2's.
        values += std::string(c.game) == "12" ? table_line + map_line + action_lines
                                              : table_line + action_lines + map_line;

        // The action's bytes: those of its bits that differ.
        unsigned changed_bits = c.action.before ^ c.action.after;
        std::size_t first_byte = 0, last_byte = 0;
        bool any = false;
        for (int i = 0; i < c.action.width; ++i)
            if ((changed_bits >> i) & 1u) {
                std::size_t byte = act_at + static_cast<std::size_t>(bit + i) / 8;
                first_byte = any ? first_byte : byte;
                last_byte = byte;
                any = true;
            }
        std::string action_part = part(first_byte, last_byte - first_byte + 1,
                                       "field," + c.action.report + ",3," + n(c.action.slot) + ",,,,action,行動");
        // In the order of their offsets.
        std::map<std::size_t, std::string> parts{
            {first_byte, action_part},
            {exp_at, part(exp_at, 2, "field," + c.monparam + ",5,,,,,experience,Ex")},
            {cell, part(cell, 1, "field," + c.map + ",1,,0,0,,group,グループ")},
            {outside, part(outside, 1, "outside,,,,,,,,")},
        };
        for (const auto &[at, line] : parts)
            bytes += line;

        scratch dir;
        write_image(dir / "a.smc", a);
        write_image(dir / "b.smc", b);
        std::vector<unsigned char> ips;
        framework::patch_error error;
        ASSERT_TRUE(framework::write_ips(a, b, ips, error));
        std::vector<unsigned char> bps = framework::write_bps(a, b);
        ASSERT_TRUE(patch_reference::apply(a, ips) == b);
        ASSERT_TRUE(patch_reference::apply(a, bps) == b);
        write_file(dir / "b.ips", std::string(ips.begin(), ips.end()));
        write_file(dir / "b.bps", std::string(bps.begin(), bps.end()));
        for (const char *other : {"b.smc", "b.ips", "b.bps"}) {
            SCOPED_TRACE(other);
            std::string out = dir / (std::string("out-") + other);
            std::filesystem::create_directory(out);
            run_result r = diff({dir / "a.smc", dir / other, out});
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(r.out + r.err, "");
            std::string stem = c.facts.substr(0, c.facts.size() - 5);
            EXPECT_EQ(files_in(out), (std::set<std::string>{stem + "diff.csv", stem + "bytes.csv"}));
            EXPECT_EQ(read_file(out + "/" + stem + "diff.csv"), values_header + values);
            EXPECT_EQ(read_file(out + "/" + stem + "bytes.csv"), bytes_header + bytes);
        }
    }
}

// The internal header's checksum bytes are the facts' checksum; a value
// that changes within a byte whose other bits are another value's names
// only the value that changed; identical images are status 0 with files
// that hold their key lines alone; -j writes the same as JSON.
TEST(Diff, TheHeaderAndIdenticalImages) {
    romgen::bytes a = romgen::game6::demo_image(romgen::header_at::ffc0);
    romgen::bytes b = a;
    b[0xFFC0 + 30] ^= 0x01;
    // Monster 2's resistance to fire: bits 2-3 of byte 1 of its record,
    // whose other bits are other values'.
    std::size_t resist = 0x20154 + 2 * 42 + 1;
    unsigned fire = (a[resist] >> 2) & 3;
    b[resist] = static_cast<unsigned char>((a[resist] & ~0x0Cu) | ((fire ^ 1) << 2));
    scratch dir;
    write_image(dir / "a.smc", a);
    write_image(dir / "b.smc", b);
    run_result r = diff({"-j", dir / "a.smc", dir / "b.smc", dir.path});
    EXPECT_EQ(r.status, 1) << r.err;
    unsigned checksum = le16(a, 0xFFC0 + 30);
    EXPECT_EQ(read_file(dir / "vl6diff.csv"),
              values_header + "vl6image,,,,,,changed,checksum,チェックサム," + n(checksum) + "," + n(checksum ^ 1) +
                  "\r\n" + "vl6image,,,,,,changed,checksum_computed,チェックサム(計算)," + n(byte_sum(a)) + "," +
                  n(byte_sum(b)) + "\r\nvl6image,,,,,,changed,checksum_ok,チェックサム一致,1,0\r\n" +
                  "vl6monregist,2,,,,,changed,resist_fire,火炎," + n(fire) + "," + n(fire ^ 1) + "\r\n");
    EXPECT_EQ(read_file(dir / "vl6bytes.csv"),
              bytes_header + part(0xFFC0 + 30, 1, "field,vl6image,,,,,,checksum,チェックサム") +
                  part(resist, 1, "field,vl6monregist,2,,,,,resist_fire,火炎"));
    std::string json = read_file(dir / "vl6diff.json");
    EXPECT_NE(json.find("\"bytes_differing\": 2,"), std::string::npos);
    EXPECT_NE(json.find("{\"report\": \"vl6monregist\", \"no\": 2, \"slot\": null, \"row\": null, \"column\": null, "
                        "\"level\": null, \"change\": \"changed\", \"key\": \"resist_fire\", \"heading\": \"火炎\", "
                        "\"before\": " + n(fire) + ", \"after\": " + n(fire ^ 1) + "}"),
              std::string::npos);
    EXPECT_NE(json.find("{\"run\": 65502, \"offset\": 65502, \"length\": 1, \"change\": \"changed\", \"place\": "
                        "\"field\", \"report\": \"vl6image\""),
              std::string::npos);

    scratch same;
    write_image(same / "a.smc", a);
    write_image(same / "copy.smc", a);
    r = diff({same / "a.smc", same / "copy.smc", same.path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(same / "vl6diff.csv"), values_header);
    EXPECT_EQ(read_file(same / "vl6bytes.csv"), bytes_header);
}

// A longer other image: its bytes past the first's end are added, outside
// every table.
TEST(Diff, BytesOnlyInTheOtherImage) {
    romgen::bytes a = romgen::game5::demo_image(romgen::header_at::ffc0);
    romgen::bytes b = a;
    b.insert(b.end(), {1, 2, 3});
    scratch dir;
    write_image(dir / "a.smc", a);
    write_image(dir / "b.smc", b);
    run_result r = diff({dir / "a.smc", dir / "b.smc", dir.path});
    EXPECT_EQ(r.status, 1) << r.err;
    std::string end = n(a.size());
    EXPECT_EQ(read_file(dir / "vl5bytes.csv"), bytes_header + end + "," + end + ",3,added,outside,,,,,,,,\r\n");
}

// -h, the command line's failures, and the inputs it refuses, each with
// status 2 (1 means that the images differ).
TEST(Diff, CommandLineAndRefusals) {
    run_result r = diff({"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "VELMORANTIS ROM-image comparer\n" + vldiff +
                         ": [option] src-filename other-filename [dst-pathname]\n"
                         "\t-1\tread the images as game 1\n"
                         "\t-2\tread the images as game 2\n"
                         "\t-3\tread the images as game 3\n"
                         "\t-5\tread the images as game 5\n"
                         "\t-6\tread the images as game 6\n"
                         "\t-j\talso write the differences as a JSON document\n"
                         "\t-h\tdisplay this help and exit\n"
                         "\n");
    scratch dir;
    romgen::bytes a = romgen::game6::demo_image(romgen::header_at::ffc0);
    write_image(dir / "a.smc", a);
    write_image(dir / "game5.smc", romgen::game5::demo_image(romgen::header_at::ffc0));
    write_image(dir / "plain.bin", romgen::bytes(0x1000, 0));
    // A BPS patch made for another image.
    romgen::bytes other = a;
    other[0x300000] ^= 1;
    romgen::bytes target = other;
    target[0x300001] ^= 1;
    std::vector<unsigned char> bps = framework::write_bps(other, target);
    write_file(dir / "other.bps", std::string(bps.begin(), bps.end()));
    char crcs[96];
    std::snprintf(crcs, sizeof crcs, "the CRC32 of its source is %08X, this image's is %08X",
                  patch_reference::crc32(other), patch_reference::crc32(a));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } failures[] = {
        {{"-x", dir / "a.smc", dir / "a.smc"}, "Invalid option"},
        {{dir / "a.smc"}, "Too few arguments"},
        {{dir / "a.smc", dir / "missing.smc", dir.path}, "Invalid ROM-Image file - " + dir / "missing.smc"},
        {{dir / "a.smc", dir.path, dir.path}, "Invalid ROM-Image file - " + dir.path},
        {{dir / "plain.bin", dir / "a.smc", dir.path},
         "No game's title in the ROM-Image file, choose the game with -6, -5, -3, -1 or -2 - " + dir / "plain.bin"},
        {{dir / "a.smc", dir / "game5.smc", dir.path},
         "Another game's title in the ROM-Image file - " + dir / "game5.smc"},
        {{dir / "a.smc", dir / "other.bps", dir.path},
         "Invalid patch file - " + dir / "other.bps" + ": The patch was made for another image: " + crcs},
    };
    for (const auto &f : failures) {
        r = diff(f.args);
        EXPECT_EQ(r.status, 2) << f.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, vldiff + ": " + f.message + "\n");
    }
    EXPECT_EQ(files_in(dir.path), (std::set<std::string>{"a.smc", "game5.smc", "plain.bin", "other.bps"}));

    // An output that is an input (a hard link to it) is not created.
    std::filesystem::create_directory(dir / "out");
    ASSERT_EQ(link((dir / "a.smc").c_str(), (dir / "out/vl6diff.csv").c_str()), 0);
    write_image(dir / "b.smc", other);
    r = diff({dir / "a.smc", dir / "b.smc", dir / "out"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(messages_match(r.err, vldiff + ": Cannot create file - " + dir / "out/vl6diff.csv" + ": " +
                                          system_text(EBUSY) + "\n"));
    EXPECT_TRUE(read_file(dir / "a.smc") == std::string(a.begin(), a.end()));
    EXPECT_TRUE(file_exists(dir / "out/vl6bytes.csv"));
    // A cut other image cannot be read as its game.
    romgen::bytes cut = a;
    cut.resize(0x20000);
    write_image(dir / "cut.smc", cut);
    r = diff({dir / "a.smc", dir / "cut.smc", dir.path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, vldiff + ": Fatal error in fread(): Unexpected end of file\n");
}

// A text of vldiff's files or of the data package (UTF-8 already) with
// each character that CSV quotes or JSON escapes: a CSV field is quoted
// for a comma, a quote, CR or LF, its quotes doubled; a JSON string
// escapes a quote and a backslash with a backslash and every control
// character as \\u00XX; anything else is as it is.
TEST(Diff, EachCharacterThatIsQuotedOrEscaped) {
    struct case_ {
        const char *text;
        const char *csv;
        const char *json;
    };
    const case_ cases[] = {
        {"a,b", "\"a,b\"", "\"a,b\""},
        {"a\"b", "\"a\"\"b\"", "\"a\\\"b\""},
        {"a\rb", "\"a\rb\"", "\"a\\u000db\""},
        {"a\nb", "\"a\nb\"", "\"a\\u000ab\""},
        {"a\\b", "a\\b", "\"a\\\\b\""},
        {"a\tb", "a\tb", "\"a\\u0009b\""},
        {"a\x1f" "b", "a\x1f" "b", "\"a\\u001fb\""},
        {"a\x01", "a\x01", "\"a\\u0001\""},
        {"\xE5\x90\x8D\xE5\x89\x8D", "\xE5\x90\x8D\xE5\x89\x8D", "\"\xE5\x90\x8D\xE5\x89\x8D\""},
        {"", "", "\"\""},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.text);
        std::string csv;
        framework::report *out = framework::report_into(csv);
        framework::csv_field(out, c.text);
        framework::report_end(out);
        EXPECT_EQ(csv, c.csv);
        std::string json;
        out = framework::report_into(json);
        framework::json_string(out, c.text);
        framework::report_end(out);
        EXPECT_EQ(json, c.json);
    }
}
