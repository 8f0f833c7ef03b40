// The CSV reader on files as spreadsheet programs save them: byte-order
// marks, line ends, quoting, trailing empty lines and columns, Shift-JIS
// whose second bytes look like ASCII, and malformed files with the line of
// the fault. Shift-JIS input is made with the C library's iconv.
#include "framework/csv.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using framework::csv_error;
using framework::csv_table;
using framework::text_encoding;
using testing_support::sj;

namespace {

using rows = std::vector<std::pair<std::size_t, std::vector<std::string>>>;

rows records_of(const csv_table &t) {
    rows r;
    for (const auto &rec : t.records)
        r.emplace_back(rec.line, rec.fields);
    return r;
}

csv_table read_ok(const std::string &bytes) {
    csv_table t;
    csv_error e;
    EXPECT_TRUE(framework::read_csv(bytes, t, e)) << "line " << e.line << ": " << e.message;
    return t;
}

}  // namespace

TEST(CsvReader, FieldsAndLinesAsSpreadsheetsWriteThem) {
    const std::string bom = "\xEF\xBB\xBF";
    struct {
        const char *name;
        std::string bytes;
        rows expected;
    } cases[] = {
        {"vlexport's own form: a byte-order mark, CR LF, quoted fields",
         bom + "no,name,hp\r\n0,スライム,8\r\n1,\"A, \"\"B\"\"\r\nC\",9\r\n2,\"\",10\r\n",
         {{1, {"no", "name", "hp"}}, {2, {"0", "スライム", "8"}}, {3, {"1", "A, \"B\"\r\nC", "9"}}, {5, {"2", "", "10"}}}},
        {"LF, no byte-order mark, no line end at the end", "no,name\n1,x\n2,y",
         {{1, {"no", "name"}}, {2, {"1", "x"}}, {3, {"2", "y"}}}},
        {"lone CRs", "no,name\r1,x\r", {{1, {"no", "name"}}, {2, {"1", "x"}}}},
        {"line ends mixed", "a\r\nb\nc\rd", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}}},
        {"a line break inside quotes counts", "a,\"x\ny\rz\"\nb,c\n", {{1, {"a", "x\ny\rz"}}, {4, {"b", "c"}}}},
        {"quotes: doubled, empty, and inside an unquoted field", "\"a\"\"b\",\"\",a\"b,\"a,b\"\n",
         {{1, {"a\"b", "", "a\"b", "a,b"}}}},
        {"trailing empty lines", "a,b\r\n1,2\r\n\r\n\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        {"rows of empty fields anywhere", "a,b\r\n,\r\n\r\n1,2\r\n,,\r\n", {{1, {"a", "b"}}, {4, {"1", "2"}}}},
        {"trailing empty columns", "no,name,,\r\n1,x,,\r\n2,,,\r\n",
         {{1, {"no", "name"}}, {2, {"1", "x"}}, {3, {"2", ""}}}},
        {"an empty last field stays where its column is used", "no,drop\r\n1,\r\n2,5\r\n",
         {{1, {"no", "drop"}}, {2, {"1", ""}}, {3, {"2", "5"}}}},
        {"rows of other lengths stay so", "a,b,c\r\n1,2\r\n1,2,3,4\r\n",
         {{1, {"a", "b", "c"}}, {2, {"1", "2"}}, {3, {"1", "2", "3", "4"}}}},
        {"blanks are kept", " a , b \r\n", {{1, {" a ", " b "}}}},
        {"an empty file", "", {}},
        {"a byte-order mark alone", bom, {}},
        {"only line ends", "\r\n\n\r", {}},
    };
    for (const auto &c : cases) {
        csv_table t = read_ok(c.bytes);
        EXPECT_EQ(records_of(t), c.expected) << c.name;
        EXPECT_EQ(t.encoding, text_encoding::utf8) << c.name;
        EXPECT_EQ(t.byte_order_mark, c.bytes.rfind(bom, 0) == 0) << c.name;
    }
}

// Second bytes 0x5C (ソ 表 能 十), 0x7C (ポ), 0x40 ('@': ァ) and 0x60 ('`':
// ～), half-width katakana, and quoted fields ending in such a character:
// the same records as the UTF-8 file.
TEST(CsvReader, ShiftJisNeverSplitsACharacter) {
    const std::string utf8 =
        "no,name,note\r\n"
        "1,ソ,\"表,能\"\r\n"
        "2,\"ポ\"\"十\"\"ソ\",ｿﾌﾄ\r\n"
        "3,\"ァ～\r\nソ\",ﾎﾟ|ソ\r\n";
    const std::string sjis = sj(utf8);
    ASSERT_NE(sjis.find("\x83\x5C\","), std::string::npos);  // ソ and the closing quote
    csv_table from_sjis = read_ok(sjis);
    csv_table from_utf8 = read_ok(utf8);
    EXPECT_EQ(from_sjis.encoding, text_encoding::shift_jis);
    EXPECT_FALSE(from_sjis.byte_order_mark);
    EXPECT_EQ(records_of(from_sjis), records_of(from_utf8));
    EXPECT_EQ(records_of(from_sjis), (rows{{1, {"no", "name", "note"}},
                                           {2, {"1", "ソ", "表,能"}},
                                           {3, {"2", "ポ\"十\"ソ", "ｿﾌﾄ"}},
                                           {4, {"3", "ァ～\r\nソ", "ﾎﾟ|ソ"}}}));
}

TEST(CsvReader, MalformedFilesSayTheLine) {
    struct {
        const char *name;
        std::string bytes;
        std::size_t line;
        std::string message;
    } cases[] = {
        {"an unclosed quote", "a,b\r\n1,\"x\r\n2,y\r\n3,z\r\n", 2,
         "the quoted field that begins on this line is not closed"},
        {"text after a closing quote", "a,b\r\n1,\"x\"y\r\n", 2, "text follows the closing quote of a field"},
        {"a blank after a closing quote", "a,\"b\nc\" \n", 2, "text follows the closing quote of a field"},
        {"a byte of neither", "a,b\r\n1,\xFF\r\n", 2, "the byte 0xFF is neither UTF-8 nor Shift-JIS text"},
        {"UTF-8 broken on line 3", "名前\nスライム\n\xE3\x81\n", 3, "the byte 0xE3 is neither UTF-8 nor Shift-JIS text"},
        {"Shift-JIS broken on line 3", sj("名前\nスライム\n") + "\x85\x40\n", 3,
         "the byte 0x85 is neither UTF-8 nor Shift-JIS text"},
        {"a byte-order mark before Shift-JIS", "\xEF\xBB\xBF" "a\r\n" + sj("あ"), 2,
         "the text is not UTF-8, though it begins with UTF-8's byte-order mark (byte 0x82)"},
        {"UTF-16", std::string("\xFF\xFEn\0o\0", 6), 1, "the file is UTF-16 text: save it as CSV in UTF-8 or Shift-JIS"},
        {"UTF-16, big-endian", std::string("\xFE\xFF\0n\0o", 6), 1,
         "the file is UTF-16 text: save it as CSV in UTF-8 or Shift-JIS"},
    };
    for (const auto &c : cases) {
        csv_table t;
        t.records.push_back({1, {"old"}});
        csv_error e;
        EXPECT_FALSE(framework::read_csv(c.bytes, t, e)) << c.name;
        EXPECT_EQ(e.line, c.line) << c.name;
        EXPECT_EQ(e.message, c.message) << c.name;
        EXPECT_TRUE(t.records.empty()) << c.name;
    }
}
