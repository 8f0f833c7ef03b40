// Report descriptions and their three views, on a small made-up report:
// the text must be laid out exactly as the formats say, the CSV must be
// RFC 4180 UTF-8 that a spreadsheet reads as it is, and the JSON must hold
// the same values under the same keys.
#include "framework/analyzer.h"
#include "framework/description.h"
#include "framework/export.h"
#include "framework/sjis.h"
#include "framework/utf8.h"
#include "charts.h"
#include "support.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

using namespace testing_support;

namespace {

// Made-up names of four records, and records that refer to them.
struct names {
    const char *list[4];
};
const char *thing_name(names &n, int k) { return k >= 0 && k < 4 ? n.list[k] : ""; }

struct thing {
    int level;
    int flag;
    int ref;  // -1: none
    int codes[3];
    int slots;
};

std::int64_t ref_of(names &, const thing &t, int, int) { return t.ref < 0 ? framework::absent : t.ref; }
const char *mark(std::int64_t flag) { return flag != 0 ? "o" : "x"; }
const char *status(names &, const thing &t, int, int) { return t.level > 3 ? "high" : nullptr; }
std::int64_t code(names &, const thing &t, int, int slot) { return t.codes[slot] < 0 ? framework::absent : t.codes[slot]; }
const char *parity(names &, const thing &t, int, int slot) { return t.codes[slot] % 2 == 1 ? "odd" : nullptr; }

using col = framework::column<names, thing>;
using framework::field;
using framework::record_name;
using framework::record_number;

constexpr col table_columns[] = {
    col::value("no", "No.     ", "%03d(%02X): ", record_number).keyed(),
    col::label("name", "NAME    ", "%-6s :", record_name<thing_name>),
    col::value("level", "  Lv", "  %2d", field<&thing::level>),
    col::marked("flag", "  F", "  %s", field<&thing::flag>, mark),
    col::reference("ref", " REF", ", %-6s", framework::field_or_absent<&thing::ref, -1>, framework::name_of<thing_name>)
        .refers_to("things"),
    col::label("status", "", ", %s", status).headed("State").omitted_when_empty(),
};
constexpr framework::description<names, thing> table{table_columns};

constexpr col block_fields[] = {
    col::value("no", "", "[%02d]\n", record_number).headed("No.").keyed(),
    col::value("level", "", "level %d\n", field<&thing::level>).headed("Level"),
    col::reference("ref", "", "ref: %s\n", ref_of, framework::name_of<thing_name>).headed("Ref").after_the_slots(),
};
constexpr col block_slots[] = {
    col::value("slot", "No.", "%d:", framework::slot_number_from_1).keyed(),
    col::reference("code", " CODE", " %s", code, framework::name_of<thing_name>).omitted_when_empty(),
    col::label("parity", "", " (%s)", parity).headed("Parity").omitted_when_empty(),
};
constexpr framework::description<names, thing> blocks{block_fields, block_slots,
                                                      [](names &, const thing &t, int) { return t.slots; }};

// A grid of the slots, two to a line.
constexpr col grid_fields[] = {col::value("no", "", "<%d>\n", record_number).headed("No.")};
constexpr col grid_slots[] = {col::value("cell", "", "%03d", code).headed("Cell")};
constexpr framework::description<names, thing> grid{grid_fields, grid_slots,
                                                    [](names &, const thing &t, int) { return t.slots; }, true,
                                                    [](names &, const thing &, int) { return 2; }};

// Where a thing's level and reference are stored: the level a two's
// complement number in bits 3-7 of byte 0, the reference byte 2.
constexpr framework::stored<thing> thing_layout[] = {
    framework::at<&thing::level>(0, 3, 5).as_signed(),
    framework::at<&thing::ref>(2, 0, 8),
};

}  // namespace

template <>
inline constexpr std::span<const framework::stored<thing>> framework::layout_of<thing> = thing_layout;

namespace {

const thing things[3] = {
    {5, 1, 2, {0, -1, 3}, 3},
    {-3, 0, -1, {1, 2, 3}, 0},
    {12345, 2, 3, {2, 1, 0}, 1},
};

template <const auto &D>
std::string written(framework::view v, names n) {
    scratch dir;
    framework::report *out = framework::report_create((dir / "r").c_str());
    if (v == framework::view::text)
        framework::write_views<framework::views::text, D>(out, v, n, things, 3);
    else
        framework::write_views<framework::views::data, D>(out, v, n, things, 3);
    EXPECT_TRUE(framework::report_close(out));
    return read_file(dir / "r");
}

const std::string bom = "\xEF\xBB\xBF";

}  // namespace

// The text: the headers as the heading line, each record's parts in
// order; hyphens as wide as the field for an absent value; a part left
// out where its text is absent; a wider value pushes the line right.
TEST(ReportViews, TableText) {
    names n{{"A,\"q\"", "plain", "", "x\ny"}};
    EXPECT_EQ(written<table>(framework::view::text, n),
              "No.     NAME      Lv  F REF\r\n"
              "000(00): A,\"q\"  :   5  o,       , high\r\n"
              "001(01): plain  :  -3  x, ------\r\n"
              "002(02):        :  12345  o, x\r\ny   , high\r\n");
}

// CSV: the keys, then a row per record; a reference as its number and
// its name; quotes where a field holds a comma, a quote or a line end, the
// quotes doubled; an absent value empty; a flag as its number.
TEST(ReportViews, TableCsv) {
    names n{{"A,\"q\"", "plain", "", "x\ny"}};
    EXPECT_EQ(written<table>(framework::view::csv, n),
              bom + "no,name,level,flag,ref,ref_name,status\r\n"
                    "0,\"A,\"\"q\"\"\",5,1,2,,high\r\n"
                    "1,plain,-3,0,,,\r\n"
                    "2,,12345,2,3,\"x\ny\",high\r\n");
}

// JSON: the columns with their headings (the header without its blanks,
// or the title) and types, then the rows keyed alike; absent values null;
// quotes, backslashes and control characters escaped.
TEST(ReportViews, TableJson) {
    names n{{"A,\"q\"\\", "plain", "", "x\ny"}};
    EXPECT_EQ(written<table>(framework::view::json, n),
              "{\"columns\": [\r\n"
              "{\"key\": \"no\", \"heading\": \"No.\", \"type\": \"number\"},\r\n"
              "{\"key\": \"name\", \"heading\": \"NAME\", \"type\": \"text\"},\r\n"
              "{\"key\": \"level\", \"heading\": \"Lv\", \"type\": \"number\", \"stored\": {\"byte\": 0, \"shift\": 3, "
              "\"bits\": 5, \"signed\": true, \"minimum\": -16, \"maximum\": 15}},\r\n"
              "{\"key\": \"flag\", \"heading\": \"F\", \"type\": \"number\"},\r\n"
              "{\"key\": \"ref\", \"heading\": \"REF\", \"type\": \"number\", \"refers\": \"things\", \"stored\": {\"byte\": 2, "
              "\"shift\": 0, \"bits\": 8, \"minimum\": 0, \"maximum\": 255, \"none\": -1}},\r\n"
              "{\"key\": \"ref_name\", \"heading\": \"REF\", \"type\": \"text\"},\r\n"
              "{\"key\": \"status\", \"heading\": \"State\", \"type\": \"text\"}],\r\n"
              "\"primary_key\": [\"no\"],\r\n"
              "\"rows\": [\r\n"
              "{\"no\": 0, \"name\": \"A,\\\"q\\\"\\\\\", \"level\": 5, \"flag\": 1, \"ref\": 2, \"ref_name\": \"\", "
              "\"status\": \"high\"},\r\n"
              "{\"no\": 1, \"name\": \"plain\", \"level\": -3, \"flag\": 0, \"ref\": null, \"ref_name\": null, "
              "\"status\": null},\r\n"
              "{\"no\": 2, \"name\": \"\", \"level\": 12345, \"flag\": 2, \"ref\": 3, \"ref_name\": \"x\\u000ay\", "
              "\"status\": \"high\"}]}");
}

// Blocks: each record's own parts (their line ends in their formats), the
// heading line of the slots, a line per slot, then the parts after the
// slots; an empty line between blocks. In CSV a row per slot with the
// block's values repeated, and one row for a block without slots.
TEST(ReportViews, BlocksInTextAndCsv) {
    names n{{"zero", "one", "", "three"}};
    EXPECT_EQ(written<blocks>(framework::view::text, n),
              "[00]\r\nlevel 5\r\nNo. CODE\r\n1: zero\r\n2:\r\n3: three (odd)\r\nref: \r\n"
              "\r\n"
              "[01]\r\nlevel -3\r\nNo. CODE\r\nref: \r\n"
              "\r\n"
              "[02]\r\nlevel 12345\r\nNo. CODE\r\n1:\r\nref: three\r\n");
    EXPECT_EQ(written<blocks>(framework::view::csv, n),
              bom + "no,level,ref,ref_name,slot,code,code_name,parity\r\n"
                    "0,5,2,,1,0,zero,\r\n"
                    "0,5,2,,2,,,\r\n"
                    "0,5,2,,3,3,three,odd\r\n"
                    "1,-3,,,,,,\r\n"
                    "2,12345,3,three,1,2,,\r\n");
}

// Blocks in JSON: a row per slot as in CSV; an absent value (a number, a
// name, a label), of a block or of a slot, and every slot value of a block
// without slots, null; an empty name "".
TEST(ReportViews, BlocksInJson) {
    names n{{"zero", "one", "", "three"}};
    EXPECT_EQ(written<blocks>(framework::view::json, n),
              "{\"columns\": [\r\n"
              "{\"key\": \"no\", \"heading\": \"No.\", \"type\": \"number\"},\r\n"
              "{\"key\": \"level\", \"heading\": \"Level\", \"type\": \"number\", \"stored\": {\"byte\": 0, \"shift\": 3, "
              "\"bits\": 5, \"signed\": true, \"minimum\": -16, \"maximum\": 15}},\r\n"
              "{\"key\": \"ref\", \"heading\": \"Ref\", \"type\": \"number\"},\r\n"
              "{\"key\": \"ref_name\", \"heading\": \"Ref\", \"type\": \"text\"},\r\n"
              "{\"key\": \"slot\", \"heading\": \"No.\", \"type\": \"number\"},\r\n"
              "{\"key\": \"code\", \"heading\": \"CODE\", \"type\": \"number\"},\r\n"
              "{\"key\": \"code_name\", \"heading\": \"CODE\", \"type\": \"text\"},\r\n"
              "{\"key\": \"parity\", \"heading\": \"Parity\", \"type\": \"text\"}],\r\n"
              "\"primary_key\": [\"no\", \"slot\"],\r\n"
              "\"rows\": [\r\n"
              "{\"no\": 0, \"level\": 5, \"ref\": 2, \"ref_name\": \"\", \"slot\": 1, \"code\": 0, "
              "\"code_name\": \"zero\", \"parity\": null},\r\n"
              "{\"no\": 0, \"level\": 5, \"ref\": 2, \"ref_name\": \"\", \"slot\": 2, \"code\": null, "
              "\"code_name\": null, \"parity\": null},\r\n"
              "{\"no\": 0, \"level\": 5, \"ref\": 2, \"ref_name\": \"\", \"slot\": 3, \"code\": 3, "
              "\"code_name\": \"three\", \"parity\": \"odd\"},\r\n"
              "{\"no\": 1, \"level\": -3, \"ref\": null, \"ref_name\": null, \"slot\": null, \"code\": null, "
              "\"code_name\": null, \"parity\": null},\r\n"
              "{\"no\": 2, \"level\": 12345, \"ref\": 3, \"ref_name\": \"three\", \"slot\": 1, \"code\": 2, "
              "\"code_name\": \"\", \"parity\": null}]}");
}

// A grid: the slots side by side, a blank between two, so many to a line.
TEST(ReportViews, GridText) {
    names n{{"", "", "", ""}};
    EXPECT_EQ(written<grid>(framework::view::text, n), "<0>\r\n000 ---\r\n003\r\n\r\n<1>\r\n\r\n<2>\r\n002\r\n");
}

// Shift-JIS texts reach CSV and JSON as UTF-8: the characters of every
// character chart, and of a name cut anywhere.
TEST(ReportViews, ShiftJisBecomesUtf8) {
    // 〓 and the half-width katakana ｶﾅ; a lead byte that ends the text.
    names n{{u8"名前"_sj, "\x81\xAC\xB6\xC5", u8"～"_sj, "\x82"}};
    EXPECT_EQ(written<table>(framework::view::csv, n),
              bom + "no,name,level,flag,ref,ref_name,status\r\n"
                    "0,名前,5,1,2,～,high\r\n"
                    "1,〓ｶﾅ,-3,0,,,\r\n"
                    "2,～,12345,2,3,\xEF\xBF\xBD,high\r\n");
}

// Each character that CSV quotes or JSON escapes, alone in an otherwise
// plain text; a CSV field is quoted for any one of them, its quotes
// doubled; JSON escapes a quote and a backslash with a backslash and every
// control character as \\u00XX.
TEST(ReportViews, EachCharacterThatIsQuotedOrEscaped) {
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
        {"plain", "plain", "\"plain\""},
        // After a two-byte code of lead byte F0-FC (read as U+FFFD) whose
        // second byte could lead a code too: the next byte is a character.
        {"\xF0\x81\\", "\xEF\xBF\xBD\\", "\"\xEF\xBF\xBD\\\\\""},
        {"\xFC\xE0\"", "\"\xEF\xBF\xBD\"\"\"", "\"\xEF\xBF\xBD\\\"\""},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.text);
        for (bool json : {false, true}) {
            scratch dir;
            framework::report *out = framework::report_create((dir / "r").c_str());
            if (json)
                framework::export_detail::json_text(out, c.text);
            else
                framework::export_detail::csv_text(out, c.text);
            ASSERT_TRUE(framework::report_close(out));
            EXPECT_EQ(read_file(dir / "r"), json ? c.json : c.csv);
        }
    }
}

// Lead bytes up to 0xFC take the next byte as theirs, also where a long
// text is cut into pieces; 0xA1-0xDF are the half-width katakana, 0xDF
// the last of them. A code that is no character of the tables is one
// U+FFFD.
TEST(ReportViews, LeadBytesAndHalfWidthKatakana) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"\xF0\x40", replacement},
        {"\xFC\x4B", replacement},
        {"\xE0\x40", replacement},
        {"\xDF", "\xEF\xBE\x9F"},
        {"\xA1", "\xEF\xBD\xA1"},
        {"\xA0", replacement},
        {"\xFD", replacement},
    };
    for (const auto &[sjis, utf8] : cases) {
        std::string out(framework::utf8_bound(sjis.size()), '\0');
        out.resize(framework::sjis_to_utf8(sjis.data(), sjis.size(), out.data()));
        EXPECT_EQ(out, utf8) << std::hex << (static_cast<unsigned>(sjis[0]) & 0xFF);
    }
    // Longer than a piece (4096 bytes), each two-byte code across the cut.
    for (const char *lead : {"\x81", "\x9F", "\xE0", "\xF0", "\xFC"}) {
        std::string text = std::string(4095, 'a') + lead + "\x40" + "b";
        scratch dir;
        framework::report *out = framework::report_create((dir / "r").c_str());
        framework::export_detail::csv_text(out, text.c_str());
        ASSERT_TRUE(framework::report_close(out));
        std::string two(framework::utf8_bound(2), '\0');
        two.resize(framework::sjis_to_utf8(text.data() + 4095, 2, two.data()));
        EXPECT_EQ(read_file(dir / "r"), "\"" + std::string(4095, 'a') + two + "b\"") << lead;
    }
}

// Every character that a character table or a literal of the programs can
// produce converts as the C library's code page 932 converts it.
TEST(ReportViews, EveryTableCharacterConvertsAsCodePage932) {
    for (const sjis::code_entry &e : sjis::kanji_and_symbols) {
        char sj[3] = {static_cast<char>(e.code >> 8), static_cast<char>(e.code & 0xFF), 0};
        char out[8];
        std::string utf8(out, framework::sjis_to_utf8(sj, 2, out));
        EXPECT_EQ(utf8, utf8_of(sj)) << std::hex << e.code;
    }
    // Every cell of every character chart, as the C library converts it.
    for (const char *chart : {game6_chart, game5_chart, game3_chart, game12_system_chart, game12_message_chart})
        for (const std::string &cell : chart_cells(chart)) {
            std::string utf8(framework::utf8_bound(cell.size()), '\0');
            utf8.resize(framework::sjis_to_utf8(cell.data(), cell.size(), utf8.data()));
            EXPECT_EQ(utf8, utf8_of(cell)) << utf8;
        }
}

// Creating, filling and closing a report file: a file that cannot be
// created is said with its path and the system's text, and fails.
TEST(ReportViews, AReportFileThatCannotBeCreatedIsSaid) {
    scratch dir;
    std::string missing = dir / "missing/";
    framework::set_progname("vlexport");
    testing::internal::CaptureStderr();
    bool ok = framework::write_report_file(missing.c_str(), "vl6monparam.csv",
                                           [](framework::report *out) { framework::report_text(out, "x"); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(messages_match(
        err, "vlexport: Cannot create file - " + missing + "vl6monparam.csv: " + system_text(ENOENT) + "\n"));
    EXPECT_TRUE(framework::write_report_file((dir.path + "/").c_str(), "r.csv",
                                             [](framework::report *out) { framework::report_text(out, "x\n"); }));
    EXPECT_EQ(read_file(dir / "r.csv"), "x\r\n");
}
