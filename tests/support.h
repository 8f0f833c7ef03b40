// Helpers shared by the tests: running the real programs in scratch
// directories, expected text written as readable UTF-8, and what the tests
// of each game need to know about its reports and names.
#pragma once

#include "framework/rom_image.h"
#include "tools/romgen/romgen.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// ---- Running programs ------------------------------------------------------

// The programs under test, as the tests start them. With
// VL_WINDOWS_PROGRAMS set to the bin directory of a Windows build, the
// Windows executables there (name.exe), which run() starts through wine (or
// the emulator that VL_WINE names) and whose console output it gives as a
// Linux program would print it: LF line ends, and the program name in
// messages as the path the test gave.
extern const std::string vl6analyzer, vl5analyzer, vl3analyzer, vl1analyzer, vl2analyzer;
extern const std::string vl6decoder, vl5decoder, vl3decoder, vl12decoder;
extern const std::string vlexport, vldiff, vlimport;

// Path of an executable of this build by its name: one of the programs
// above (under emulation the Windows one), or one of the tests' tools
// ("vlmsggen"), which are always this build's.
std::string program_path(const std::string &name);
// The same program as `program` (one of the constants above) in this build,
// also under emulation (to compare with).
std::string native_program(const std::string &program);
// True when the programs under test are Windows executables run under
// emulation; system_text() then stands for any system text.
bool under_emulation();

struct run_result {
    int status = -1;  // exit status, or -1 if the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs argv[0] with the arguments argv (argv[0] is passed as given, so it is
// the program name in diagnostics), in directory cwd if not empty. With
// out_to, standard output goes to that file instead (the full device, say),
// and out is empty. The run is bounded in time and in the size of the files
// it writes, so a program that runs away is stopped (status -1, with a note
// on standard error).
run_result run(const std::vector<std::string> &argv, const std::string &cwd = "", const std::string &out_to = "");

// A fresh directory, removed with everything in it when the object goes
// (also when a failing assertion ends the test).
struct scratch {
    std::string path;
    scratch();
    ~scratch();
    scratch(const scratch &) = delete;
    scratch &operator=(const scratch &) = delete;
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

std::string read_file(const std::string &path);
// Makes (or replaces) the file at path with bytes as its whole content.
void write_file(const std::string &path, const std::string &bytes);
bool file_exists(const std::string &path);
void write_image(const std::string &path, const romgen::bytes &rom);
// The names of the files (and directories) in a directory.
std::set<std::string> files_in(const std::string &dir);

// Writes rom as dir/rom.smc and runs the analyser on it with dir as the
// destination.
run_result analyse(const std::string &analyzer, const scratch &dir, const romgen::bytes &rom);

// ---- Expectations ----------------------------------------------------------

// UTF-8 to Shift-JIS (code page 932), converted by the C library's iconv,
// independently of the programs' own tables.
std::string sj(const std::string &utf8);
// Code page 932 to UTF-8, by the C library's iconv.
std::string utf8_of(const std::string &sjis);
// Whether bytes are valid code page 932 text (the C library's iconv decodes
// them whole).
bool valid_cp932(const std::string &bytes);
// Report text: Shift-JIS with every "\n" stored as CR LF.
std::string report(const std::string &utf8);
// printf into a std::string.
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The rows of a report that has one per record 0..count-1, written out by
// hand: the row given in exceptions for each record listed there, and
// default_row(k) for every other record k; between goes before every row
// but the first.
std::string report_rows(int count, const std::function<std::string(int)> &default_row,
                        const std::map<int, std::string> &exceptions, const std::string &between = "");
// "%03d(%02X): " of record k, the start of a table report's row.
std::string row_number(int k);
// A name left-aligned in a name column of `width` bytes (counted in
// Shift-JIS), as UTF-8 for the expected report text.
std::string name_field(const std::string &utf8, std::size_t width);
// count zeros in "%3d" columns separated by ", ", as a resistance row with
// nothing set prints them.
std::string zero_columns(int count);

// The system's text for an error number, as the programs append it to a
// diagnostic that ends in ':'. Build expected diagnostics with it and
// compare them with messages_match, so that a platform that words its
// system texts differently can be told apart from a wrong message.
std::string system_text(int err);
// Standard-error text against the expected text, line by line.
::testing::AssertionResult messages_match(const std::string &actual, const std::string &expected);

// ---- Per-game helpers ------------------------------------------------------

// The report files of each analyser, in the order it writes them.
extern const std::vector<std::string> game6_reports;
extern const std::vector<std::string> game5_reports;
extern const std::vector<std::string> game3_reports;
extern const std::vector<std::string> game1_reports;
extern const std::vector<std::string> game2_reports;

// A test of one game's name lookups: open() writes a synthetic image, opens
// it with the game's title and makes the run's names (nothing is read until
// a lookup needs it); the image is closed and the names freed afterwards.
template <const char *title, typename Names, Names *(*new_names)()>
class name_lookup_test : public ::testing::Test {
  protected:
    scratch dir;
    Names *run_names = nullptr;
    void open(const romgen::bytes &rom) {
        framework::rom_close();
        std::free(run_names);
        write_image(dir / "rom.smc", rom);
        ASSERT_TRUE(framework::rom_open((dir / "rom.smc").c_str(), title));
        run_names = new_names();
    }
    Names &names() { return *run_names; }
    void TearDown() override {
        framework::rom_close();
        std::free(run_names);
    }
};

}  // namespace testing_support
