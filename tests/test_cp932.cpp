// Code page 932 both ways against the C library's iconv (CP932), which
// shares nothing with our tables, over every character and every code; and
// against the programs' own reading of their output (sjis_to_utf8).
#include "framework/cp932.h"
#include "framework/sjis.h"
#include "framework/utf8.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

using framework::sjis_stop;

namespace {

std::string utf8_of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// One iconv conversion descriptor for many short conversions.
class iconv_converter {
  public:
    iconv_converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open");
    }
    ~iconv_converter() { iconv_close(cd_); }
    iconv_converter(const iconv_converter &) = delete;
    iconv_converter &operator=(const iconv_converter &) = delete;
    // False when in does not convert whole.
    bool operator()(const std::string &in, std::string &out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[64];
        char *src = const_cast<char *>(in.data());
        size_t in_left = in.size();
        char *dst = buf;
        size_t out_left = sizeof buf;
        size_t rc = iconv(cd_, &src, &in_left, &dst, &out_left);
        if (rc != static_cast<size_t>(-1) && iconv(cd_, nullptr, nullptr, &dst, &out_left) == static_cast<size_t>(-1))
            rc = static_cast<size_t>(-1);
        out.assign(buf, dst);
        return rc != static_cast<size_t>(-1) && in_left == 0;
    }

  private:
    iconv_t cd_;
};

std::string sjis_of(std::uint16_t code) {
    return code > 0xFF ? std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}
                       : std::string(1, static_cast<char>(code));
}

}  // namespace

// Every character of the Basic Multilingual Plane is written as iconv
// writes it, or refused where iconv has no code; the private-use
// characters of the user-defined area, which we leave out, are refused.
TEST(Cp932, EveryCharacterAsIconvWritesIt) {
    iconv_converter iconv_cp932("CP932", "UTF-8");
    int compared = 0;
    for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string in = utf8_of(cp);
        std::string ours;
        sjis_stop stop{};
        bool converted = framework::utf8_to_sjis(in, ours, stop);
        if (cp >= 0xE000 && cp <= 0xF8FF) {
            EXPECT_FALSE(converted) << std::hex << static_cast<unsigned>(cp);
            continue;
        }
        std::string theirs;
        bool iconv_converted = iconv_cp932(in, theirs);
        ASSERT_EQ(converted, iconv_converted) << "U+" << std::hex << static_cast<unsigned>(cp);
        if (converted)
            ASSERT_EQ(ours, theirs) << "U+" << std::hex << static_cast<unsigned>(cp);
        else
            ASSERT_EQ(stop.code_point, cp);
        compared += converted;
    }
    EXPECT_GT(compared, 7000);
}

// Every single byte and every two bytes that begin with a lead byte are
// read as iconv reads them, or refused where iconv refuses them; the
// user-defined area (lead bytes 0xF0-0xF9) is refused.
TEST(Cp932, EveryCodeAsIconvReadsIt) {
    iconv_converter iconv_utf8("UTF-8", "CP932");
    auto compare = [&iconv_utf8](const std::string &in) {
        std::string ours, theirs;
        std::size_t bad = 99;
        bool read = framework::sjis_to_utf8_strict(in, ours, bad);
        auto lead = static_cast<unsigned char>(in[0]);
        if (lead >= 0xF0 && lead <= 0xF9 && in.size() == 2) {
            EXPECT_FALSE(read);
            return;
        }
        ASSERT_EQ(read, iconv_utf8(in, theirs)) << testing::PrintToString(in);
        if (read)
            ASSERT_EQ(ours, theirs) << testing::PrintToString(in);
        else
            ASSERT_EQ(bad, 0u) << testing::PrintToString(in);
    };
    for (unsigned b = 0; b < 256; ++b)
        compare(std::string(1, static_cast<char>(b)));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
        if (lead <= 0x9F || lead >= 0xE0)
            for (unsigned trail = 0; trail < 256; ++trail)
                compare(std::string{static_cast<char>(lead), static_cast<char>(trail)});
}

// What the programs write comes back: every character of their texts, read
// as the exporter reads it, is written as the same code again, and both
// readings agree.
TEST(Cp932, TheProgramsCharactersComeBack) {
    std::vector<std::uint16_t> codes;
    for (const sjis::code_entry &e : sjis::kanji_and_symbols)
        codes.push_back(e.code);
    for (char32_t cp = U'ぁ'; cp <= U'ん'; ++cp)
        codes.push_back(sjis::two_byte_code(cp));
    for (char32_t cp = U'ァ'; cp <= U'ヶ'; ++cp)
        codes.push_back(sjis::two_byte_code(cp));
    for (unsigned b = 0x20; b < 0x7F; ++b)
        codes.push_back(static_cast<std::uint16_t>(b));
    for (unsigned b = 0xA1; b <= 0xDF; ++b)
        codes.push_back(static_cast<std::uint16_t>(b));
    for (std::uint16_t code : codes) {
        std::string sjis = sjis_of(code);
        char buf[8];
        std::string exported(buf, framework::sjis_to_utf8(sjis.data(), sjis.size(), buf));
        std::string back, strict;
        sjis_stop stop{};
        std::size_t bad = 0;
        ASSERT_TRUE(framework::utf8_to_sjis(exported, back, stop)) << std::hex << code;
        EXPECT_EQ(back, sjis) << std::hex << code;
        ASSERT_TRUE(framework::sjis_to_utf8_strict(sjis, strict, bad)) << std::hex << code;
        EXPECT_EQ(strict, exported) << std::hex << code;
    }
    // The sources' own characters too, where they are not the code page's
    // reading (U+2212 MINUS SIGN for 0x817C).
    for (const sjis::code_entry &e : sjis::kanji_and_symbols) {
        std::string back;
        sjis_stop stop{};
        ASSERT_TRUE(framework::utf8_to_sjis(utf8_of(e.code_point), back, stop));
        EXPECT_EQ(back, sjis_of(e.code)) << std::hex << static_cast<unsigned>(e.code_point);
    }
}

TEST(Cp932, VariantsAndDoubleCodes) {
    struct {
        char32_t cp;
        std::uint16_t code;
    } cases[] = {
        {U'〜', 0x8160}, {U'～', 0x8160},  // WAVE DASH and FULLWIDTH TILDE
        {U'‖', 0x8161}, {U'∥', 0x8161}, {U'−', 0x817C}, {U'－', 0x817C}, {U'—', 0x815C}, {U'―', 0x815C},
        {U'¢', 0x8191}, {U'￠', 0x8191}, {U'£', 0x8192}, {U'¬', 0x81CA}, {U'¥', 0x5C},  {U'‾', 0x7E},
        {U'\\', 0x5C},  {U'＼', 0x815F},
        // Characters with two codes: JIS X 0208 or NEC row 13 first, then
        // the IBM extension, never the NEC-selected copy.
        {U'∵', 0x81E6}, {U'≒', 0x81E0}, {U'Ⅰ', 0x8754}, {U'ⅰ', 0xFA40}, {U'纊', 0xFA5C}, {U'￢', 0x81CA},
    };
    for (const auto &c : cases) {
        std::string out;
        sjis_stop stop{};
        ASSERT_TRUE(framework::utf8_to_sjis(utf8_of(c.cp), out, stop)) << std::hex << static_cast<unsigned>(c.cp);
        EXPECT_EQ(out, sjis_of(c.code)) << std::hex << static_cast<unsigned>(c.cp);
    }
}

TEST(Cp932, WhereAConversionStops) {
    struct {
        std::string utf8;
        std::size_t offset;
        char32_t code_point;
        std::string before;
    } cases[] = {
        {"ア" "a" "\xF0\x9F\x98\x80" "b", 4, 0x1F600, "\x83\x41" "a"},  // an emoji
        {"名前\xEF\xBB\xBF", 6, 0xFEFF, "\x96\xBC\x91\x4F"},               // a byte-order mark inside
        {"\xEE\x80\x80", 0, 0xE000, ""},                                   // private use
        {"ab\xC3", 2, framework::malformed_utf8, "ab"},                    // cut short
        {"\xC0\x80", 0, framework::malformed_utf8, ""},                    // overlong
        {"\xE0\x80\x80", 0, framework::malformed_utf8, ""},                // overlong
        {"\xED\xA0\x80", 0, framework::malformed_utf8, ""},                // a surrogate
        {"\xF4\x90\x80\x80", 0, framework::malformed_utf8, ""},            // past U+10FFFF
        {"a\x80", 1, framework::malformed_utf8, "a"},                      // a stray continuation byte
        {"\xE3\x81" "a", 0, framework::malformed_utf8, ""},
    };
    for (const auto &c : cases) {
        std::string out;
        sjis_stop stop{};
        EXPECT_FALSE(framework::utf8_to_sjis(c.utf8, out, stop)) << testing::PrintToString(c.utf8);
        EXPECT_EQ(stop.offset, c.offset) << testing::PrintToString(c.utf8);
        EXPECT_EQ(stop.code_point, c.code_point) << testing::PrintToString(c.utf8);
        EXPECT_EQ(out, c.before) << testing::PrintToString(c.utf8);
    }
    struct {
        std::string sjis;
        std::size_t offset;
    } bad[] = {
        {"ab\x82", 2}, {"\x85\x40", 0}, {"a\x80", 1}, {"\xA0", 0}, {"\xFD", 0},
        {"\xF0\x40", 0}, {"\x81\x20", 0}, {"\x83\x41\x83\x7F", 2},
    };
    for (const auto &c : bad) {
        std::string out;
        std::size_t offset = 99;
        EXPECT_FALSE(framework::sjis_to_utf8_strict(c.sjis, out, offset)) << testing::PrintToString(c.sjis);
        EXPECT_EQ(offset, c.offset) << testing::PrintToString(c.sjis);
    }
    std::string out;
    sjis_stop stop{};
    EXPECT_TRUE(framework::utf8_to_sjis("", out, stop));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(framework::utf8_to_sjis(std::string("a\0b", 3), out, stop));
    EXPECT_EQ(out, std::string("a\0b", 3));
}

TEST(Cp932, ValidUtf8Length) {
    struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"", 0}, {"abc", 3}, {"名前", 6}, {"\xF0\x9F\x98\x80", 4}, {"a\xFF", 1},
        {"名\xE5\x89", 3}, {"\xC2\x80\xC1\xBF", 2}, {"\xEF\xBB\xBF" "a", 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(framework::valid_utf8_length(c.text), c.length) << testing::PrintToString(c.text);
}
