// Paths with characters beyond ASCII. Every program reads and writes its
// files in a folder named ゲームソフト (whose ソ has the second byte 0x5C in
// Shift-JIS) or 게임🎮 (outside code page 932, and 🎮 beyond 16 bits in
// UTF-16), given with backslashes, under a Japanese and a neutral locale;
// the files come out as the same bytes as a run of this build's program on
// an ASCII path. Under wine this tries the Windows programs' UTF-16 command
// line and file names; on Unix the paths are bytes, and UTF-8 names pass
// the byte-wise backslash rule unharmed.
#include "support.h"
#include "tools/romgen/demos.h"

#include "framework/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <locale.h>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace testing_support;

namespace {

// Both locales under which the programs run: with LANG=ja_JP.UTF-8 wine
// gives a Windows program the code page 932, with C.UTF-8 a Western one.
const char *const locales[] = {"ja_JP.UTF-8", "C.UTF-8"};

// LANG set for the programs started while it lives (LC_ALL and LC_CTYPE,
// which would override it, unset), then put back.
class locale_environment {
  public:
    explicit locale_environment(const char *lang) {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const char *v = std::getenv(names[i]);
            had[i] = v != nullptr;
            if (had[i])
                saved[i] = v;
        }
        setenv("LANG", lang, 1);
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
    }
    ~locale_environment() {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (had[i])
                setenv(names[i], saved[i].c_str(), 1);
            else
                unsetenv(names[i]);
        }
    }
    locale_environment(const locale_environment &) = delete;
    locale_environment &operator=(const locale_environment &) = delete;

  private:
    static constexpr const char *names[] = {"LANG", "LC_ALL", "LC_CTYPE"};
    bool had[3] = {};
    std::string saved[3];
};

bool locale_installed(const char *name) {
    locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr))
        return false;
    freelocale(l);
    return true;
}

// One run of a program on a file in the folder: an analyser on the demo
// image of its game into the folder's out/, or a decoder with an option
// on a dump of every byte value twice.
struct path_case {
    const std::string *program;  // one of the programs under test
    const char *option;  // the decoder's mode, or an option of a program that reads an image
    const char *game;    // the demo image of a program that reads one; null for a decoder
    bool import = false;  // vlimport: a data file beside the image, and an image as the output
    bool diff = false;    // vldiff: a second image beside the first (one byte changed), status 1
};

// vldiff's second image, beside the first.
const char *const other_image = "other.smc";

// vlimport's data file, beside the image, and its output.
const char *const import_data = "vl12monmap.csv";
const char *const import_text = "no,row,column,group\r\n0,0,0,3\r\n";

// The program's name ("vl6analyzer"), for the names of the tests.
std::string name_of(const path_case &c) { return std::filesystem::path(*c.program).stem().string(); }

void PrintTo(const path_case &c, std::ostream *os) {
    *os << name_of(c);
    if (c.option != nullptr)
        *os << ' ' << c.option;
}

const path_case cases[] = {
    {&vl6analyzer, nullptr, "6"}, {&vl5analyzer, nullptr, "5"}, {&vl3analyzer, nullptr, "3"},
    {&vl1analyzer, nullptr, "12"}, {&vl2analyzer, nullptr, "12"},
    {&vl6decoder, "-s", nullptr}, {&vl6decoder, "-m", nullptr},
    {&vl5decoder, "-s", nullptr}, {&vl5decoder, "-m", nullptr},
    {&vl3decoder, "-s", nullptr}, {&vl3decoder, "-m", nullptr},
    {&vl12decoder, "-s", nullptr}, {&vl12decoder, "-m", nullptr},
    {&vlexport, "-j", "12"},
    {&vlimport, "-b", "12", true},
    {&vldiff, "-j", "6", false, true},
};

// The second image of a vldiff case: the first with a byte of its first
// table changed.
std::string other_of(const std::string &image) {
    std::string other = image;
    other[0x20000] = static_cast<char>(other[0x20000] ^ 0x5A);
    return other;
}

const char *const folders[] = {"ゲームソフト", "게임🎮"};

// "ja_JP" of "ja_JP.UTF-8", for the names of the tests.
std::string locale_name(const char *lang) { return std::string(lang, std::strchr(lang, '.')); }

using path_param = std::tuple<path_case, const char *, const char *>;

std::string param_name(const ::testing::TestParamInfo<path_param> &info) {
    const path_case &c = std::get<0>(info.param);
    std::string name = name_of(c);
    if (c.option != nullptr)
        name += std::string("_") + (c.option + 1);
    name += std::get<1>(info.param) == folders[0] ? "_in_kana" : "_in_hangul";
    return name + "_under_" + locale_name(std::get<2>(info.param));
}

std::string dump_bytes() {
    std::string bytes;
    for (int round = 0; round < 2; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    return bytes;
}

// The input file's bytes for a case.
std::string input_of(const path_case &c) {
    if (c.game == nullptr)
        return dump_bytes();
    romgen::bytes image = romgen::find_demo(c.game)->image(romgen::header_at::ffc0);
    return std::string(image.begin(), image.end());
}

// The same files in both directories, byte for byte.
void expect_same_files(const std::string &dir, const std::string &expected_dir) {
    std::set<std::string> names = files_in(dir);
    EXPECT_EQ(names, files_in(expected_dir));
    for (const std::string &name : names)
        EXPECT_TRUE(read_file(dir + "/" + name) == read_file(expected_dir + "/" + name)) << name << " differs";
}

// A Windows program under a locale needs that locale on the host: wine
// takes the code page from it, and falls back to a Western one without it.
void require_locale(const char *lang) {
    if (under_emulation() && !locale_installed(lang))
        FAIL() << "locale " << lang << " is not installed; generate it with: localedef -i ja_JP -f UTF-8 " << lang;
}

class ProgramPaths : public ::testing::TestWithParam<path_param> {};

}  // namespace

TEST_P(ProgramPaths, ReadAndWriteFilesInTheFolderAsTyped) {
    const auto &[c, folder, lang] = GetParam();
    ASSERT_NO_FATAL_FAILURE(require_locale(lang));
    const std::string input = input_of(c);
    const std::string in_name = c.game == nullptr ? "dump.bin" : "rom.smc";
    const std::string f = folder;

    // The reference: this build's program on an ASCII path.
    scratch ref;
    std::filesystem::create_directory(ref / "out");
    write_file(ref / in_name, input);
    std::vector<std::string> ref_argv{native_program(*c.program)};
    if (c.option != nullptr)
        ref_argv.push_back(c.option);
    if (c.import)
        write_file(ref / import_data, import_text);
    if (c.diff)
        write_file(ref / other_image, other_of(input));
    if (c.game == nullptr)
        ref_argv.insert(ref_argv.end(), {ref / in_name, ref / "out/dump.txt"});
    else if (c.import)
        ref_argv.insert(ref_argv.end(), {ref / in_name, ref / import_data, ref / "out/out.bps"});
    else if (c.diff)
        ref_argv.insert(ref_argv.end(), {ref / in_name, ref / other_image, ref / "out"});
    else
        ref_argv.insert(ref_argv.end(), {ref / in_name, ref / "out"});
    run_result expected = run(ref_argv);
    // vldiff's answer for two images that differ is status 1.
    const int done = c.diff ? 1 : 0;
    ASSERT_EQ(expected.status, done) << expected.err;

    scratch dir;
    std::filesystem::create_directories(dir / (f + "/out"));
    write_file(dir / (f + "/" + in_name), input);
    std::vector<std::string> argv{*c.program};
    if (c.option != nullptr)
        argv.push_back(c.option);
    if (c.import)
        write_file(dir / (f + "/" + import_data), import_text);
    if (c.diff)
        write_file(dir / (f + "/" + other_image), other_of(input));
    if (c.game == nullptr)
        argv.insert(argv.end(), {f + "\\" + in_name, f + "\\out\\dump.txt"});
    else if (c.import)
        argv.insert(argv.end(), {f + "\\" + in_name, f + "\\" + import_data, f + "\\out\\out.bps"});
    else if (c.diff)
        argv.insert(argv.end(), {f + "\\" + in_name, f + "\\" + other_image, f + "\\out"});
    else
        argv.insert(argv.end(), {f + "\\" + in_name, f + "\\out"});
    locale_environment env(lang);
    run_result r = run(argv, dir.path);

    EXPECT_EQ(r.status, done);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    expect_same_files(dir / (f + "/out"), ref / "out");
    EXPECT_EQ(read_file(dir / (f + "/" + in_name)), input);
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramPaths,
                         ::testing::Combine(::testing::ValuesIn(cases), ::testing::ValuesIn(folders),
                                            ::testing::ValuesIn(locales)),
                         param_name);

// Messages name the path as it was typed, its backslashes turned into
// slashes; in a file, as here, in UTF-8.
class PathMessages : public ::testing::TestWithParam<const char *> {};

TEST_P(PathMessages, NameThePathAsTyped) {
    const char *lang = GetParam();
    ASSERT_NO_FATAL_FAILURE(require_locale(lang));
    const std::string f = folders[0];
    scratch dir;
    std::filesystem::create_directory(dir / f);
    romgen::bytes image = romgen::game6::demo_image();
    write_image(dir / (f + "/rom.smc"), image);
    locale_environment env(lang);

    run_result missing = run({vl6analyzer, f + "\\none.smc"}, dir.path);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, vl6analyzer + ": Invalid ROM-Image file - " + f + "/none.smc\n");

    run_result no_dir = run({vl6analyzer, f + "\\rom.smc", f + "\\none"}, dir.path);
    std::string expected;
    for (const std::string &name : game6_reports)
        expected += vl6analyzer + ": Cannot create file - " + f + "/none/" + name + ": " + system_text(ENOENT) + "\n";
    EXPECT_EQ(no_dir.status, 1);
    EXPECT_TRUE(messages_match(no_dir.err, expected));

    // The decoder knows its source and destination for one file under the
    // folder's name, and leaves it as it was.
    write_file(dir / (f + "/dump.bin"), dump_bytes());
    run_result onto_itself = run({vl6decoder, f + "\\dump.bin", f + "/dump.bin"}, dir.path);
    EXPECT_EQ(onto_itself.status, 1);
    EXPECT_EQ(onto_itself.err, vl6decoder + ": Cannot decode\n");
    EXPECT_EQ(read_file(dir / (f + "/dump.bin")), dump_bytes());
}

INSTANTIATE_TEST_SUITE_P(BothLocales, PathMessages, ::testing::ValuesIn(locales),
                         [](const ::testing::TestParamInfo<const char *> &info) { return locale_name(info.param); });

// The conversions between UTF-16 and the programs' UTF-8 paths.
TEST(PathEncoding, NoByteOfAMultiByteCharacterIsASCII) {
    // So the backslash rule, byte by byte, never splits a character.
    for (char16_t u = 0x80; u != 0; ++u) {
        std::string bytes = framework::utf8_of(&u, 1);
        for (char b : bytes)
            ASSERT_GE(static_cast<unsigned char>(b), 0x80) << std::hex << static_cast<unsigned>(u);
    }
}

TEST(PathEncoding, EveryUTF16NameRoundTrips) {
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"ゲームソフト\\表", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\\\xE8\xA1\xA8"},
        {u"a\u00E9\u07FF\u0800", "a\xC3\xA9\xDF\xBF\xE0\xA0\x80"},
        // A pair of surrogates is one character of four bytes.
        {u"\U0001F3AE\U0010FFFF", "\xF0\x9F\x8E\xAE\xF4\x8F\xBF\xBF"},
        // Unpaired surrogates, which Windows allows in names, keep their
        // own three bytes: a high one at the end, a low one alone, a high
        // one before something other than a low one.
        {std::u16string(u"x") + char16_t(0xD800), "x\xED\xA0\x80"},
        {std::u16string(1, char16_t(0xDC00)) + u"y", "\xED\xB0\x80y"},
        {std::u16string(1, char16_t(0xDBFF)) + u"z" + char16_t(0xDFFF), "\xED\xAF\xBFz\xED\xBF\xBF"},
        {u"", ""},
    };
    for (const auto &[utf16, utf8] : cases) {
        EXPECT_EQ(framework::utf8_of(utf16.data(), utf16.size()), utf8);
        EXPECT_EQ(framework::utf16_of<char16_t>(utf8.data(), utf8.size()), utf16);
    }
}

TEST(PathEncoding, BytesThatAreNoCharacterBecomeReplacementCharacters) {
    const std::u16string bad(1, char16_t(0xFFFD));
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"\xC0\x80", bad + bad},                       // overlong forms
        {"\xE0\x9F\xBF", bad + bad + bad},
        {"\xF0\x8F\xBF\xBF", bad + bad + bad + bad},
        {"\xF4\x90\x80\x80", bad + bad + bad + bad},   // beyond U+10FFFF
        {"\xF5", bad},
        {"\xE3\x82", bad + bad},                       // cut short
        {"\xE3\x82" "a", bad + bad + u"a"},
        {"\x80", bad},                                 // a lone continuation byte
    };
    for (const auto &[utf8, utf16] : cases)
        EXPECT_EQ(framework::utf16_of<char16_t>(utf8.data(), utf8.size()), utf16) << utf8.size();
}
