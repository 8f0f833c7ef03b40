// Program name, diagnostics, path copying and the analysers' command line.
#include "framework/cli.h"
#include "support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace testing_support;

namespace {

// Runs f with standard error sent to a file and returns what it printed.
template <typename F>
std::string captured_stderr(F f) {
    scratch dir;
    // Text already buffered belongs to the real standard error, so it has to leave before
    // descriptor 2 is redirected.
    std::fflush(stderr);
    // A second descriptor for the original stream, as dup2() below closes descriptor 2; without it
    // there would be nothing to restore.
    int saved = dup(2);
    std::FILE *file = std::fopen((dir / "err").c_str(), "w");
    dup2(fileno(file), 2);
    f();
    // Flushed while descriptor 2 still leads to the file, or late text from f would miss the
    // capture. f has to return normally: a throw would skip the restoring below.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(file);
    // The result is built before dir is destroyed, which removes the file with its directory.
    return read_file(dir / "err");
}

struct copy_case {
    const char *what;
    std::string src;
    std::string expected;  // what the destination holds afterwards ("" = untouched, initially empty)
};

}  // namespace

TEST(CopyPath, TurnsBackslashesIntoSlashesAndRefusesWhatDoesNotFit) {
    const copy_case cases[] = {
        {"plain", "rom.smc", "rom.smc"},
        {"backslashes", "C:\\roms\\game.smc", "C:/roms/game.smc"},
        // Byte-wise: the second byte of a two-byte character that happens
        // to be 0x5C is replaced too.
        {"two-byte character", "\x95\x5C.smc", "\x95/.smc"},
        {"empty", "", ""},
        {"1022 bytes fit", std::string(1022, 'a'), std::string(1022, 'a')},
        {"1023 bytes do not", std::string(1023, 'a'), ""},
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Zeroed, so that a refused source reads back as "". The limit leaves one byte spare: 1022
        // characters and the terminator take 1023 of the 1024 bytes, while 1023 characters are
        // refused though they would just fit.
        char dst[1024] = {};
        EXPECT_EQ(framework::copy_path(dst, c.src.c_str(), sizeof dst), dst);
        EXPECT_EQ(std::string(dst), c.expected);
    }
    // A marker that must survive the calls below: neither a null source nor a size of 0 may write
    // to the destination, yet both still return it.
    char dst[8] = "keep";
    EXPECT_EQ(framework::copy_path(nullptr, "x", 8), nullptr);
    EXPECT_EQ(framework::copy_path(dst, nullptr, 8), dst);
    EXPECT_EQ(framework::copy_path(dst, "x", 0), dst);
    EXPECT_STREQ(dst, "keep");
}

TEST(CopyDirpath, AppendsOneSlashAndIsOneByteTighter) {
    // Room for the slash is counted even before it is added: 1021 characters, slash and terminator
    // make 1023 bytes, the same ceiling as copy_path() has. An empty path gets no slash, as "/"
    // would mean the root directory.
    const copy_case cases[] = {
        {"backslash separated", "out\\sub", "out/sub/"},
        {"already ends in a slash", "out/", "out/"},
        {"ends in a backslash", "out\\", "out/"},
        {"empty stays empty", "", ""},
        {"1021 bytes fit with the slash", std::string(1021, 'd'), std::string(1021, 'd') + "/"},
        {"1022 bytes do not", std::string(1022, 'd'), ""},
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(c.what);
        char dst[1024] = {};
        EXPECT_EQ(framework::copy_dirpath(dst, c.src.c_str(), sizeof dst), dst);
        EXPECT_EQ(std::string(dst), c.expected);
    }
    EXPECT_EQ(framework::copy_dirpath(nullptr, "x", 8), nullptr);
}

TEST(Diagnostics, MessageGetsProgramNameAndSystemTextAfterTrailingColon) {
    framework::set_progname("vl6analyzer");
    // errno is set inside the lambda because the calls that set up the capture may change it.
    EXPECT_EQ(captured_stderr([] {
                  errno = ENOENT;
                  framework::error_report("Cannot create file - %s:", "out/x.txt");
              }),
              "vl6analyzer: Cannot create file - out/x.txt: " + std::string(std::strerror(ENOENT)) + "\n");
    // The colon of the format counts, not one that the arguments bring.
    EXPECT_EQ(captured_stderr([] {
                  // Set although no system text is expected, so that one appended by mistake would
                  // show up in the output.
                  errno = ENOENT;
                  framework::error_report("Invalid ROM-Image file - %s", "a:");
              }),
              "vl6analyzer: Invalid ROM-Image file - a:\n");
    // Error number 0 still gets its text.
    EXPECT_EQ(captured_stderr([] {
                  errno = 0;
                  framework::error_report("Fatal error in fread():");
              }),
              "vl6analyzer: Fatal error in fread(): " + std::string(std::strerror(0)) + "\n");
    EXPECT_EQ(captured_stderr([] { framework::error_report(nullptr); }), "");
}

TEST(Diagnostics, EmptyOrLongProgramName) {
    framework::set_progname("");
    // With an empty name the ": " separator goes too, not just the name.
    EXPECT_EQ(captured_stderr([] { framework::error_report("Too few arguments"); }), "Too few arguments\n");
    framework::set_progname(nullptr);  // ignored
    EXPECT_STREQ(framework::get_progname(), "");
    // An overlong program name is cut to 1023 characters, whereas an overlong path is refused
    // whole.
    std::string long_name(2000, 'p');
    framework::set_progname(long_name.c_str());
    EXPECT_EQ(std::string(framework::get_progname()), std::string(1023, 'p'));
    // The name is shared by the whole process, so the long one must not stay behind for later
    // tests.
    framework::set_progname("vl6analyzer");
}

TEST(DiagnosticsDeathTest, ErrorExitFlushesStandardOutputFirstAndExitsWithOne) {
    framework::set_progname("prog");
    // The statement runs in a child process, so the exit does not end the test program. The last
    // argument is a regular expression for standard error, hence the escaped parentheses.
    EXPECT_EXIT(
        {
            std::printf("pending");
            framework::error_exit("Fatal error in malloc()");
        },
        ::testing::ExitedWithCode(1), "^prog: Fatal error in malloc\\(\\)\n$");
}

namespace {

struct scanned {
    std::string src;
    std::string dst;
};

// Taken by value because argv needs writable characters; the pointers hold as long as args is not
// changed. Bad options, help or a missing source end the process inside the call, so such cases
// need a death test.
scanned scan(std::vector<std::string> args) {
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // The usual null after the last argument, not counted in argc: {"prog", "rom.smc"} gives three
    // pointers and an argc of 2.
    argv.push_back(nullptr);
    // Left uninitialised on purpose of the check: the scan itself has to make both valid strings,
    // also when no destination is given.
    char src[1024];
    char dst[1024];
    framework::scan_analyzer_args(static_cast<int>(args.size()), argv.data(), "banner", src, dst);
    return {src, dst};
}

}  // namespace

TEST(AnalyzerArgs, FileNamesFillSourceThenDestination) {
    struct arg_case {
        const char *what;
        std::vector<std::string> args;
        std::string src, dst;
    };
    // A place counts as filled only once it holds text. The 1023-character name is refused and
    // leaves the source empty, so "rom.smc" becomes the source and "out" the destination; an empty
    // argument works the same way.
    const arg_case cases[] = {
        {"source only", {"prog", "rom.smc"}, "rom.smc", ""},
        {"source and directory", {"prog", "roms\\a.smc", "out\\sub"}, "roms/a.smc", "out/sub/"},
        {"lone dash is nothing", {"prog", "-", "rom.smc"}, "rom.smc", ""},
        {"third file name ignored", {"prog", "a", "b", "c"}, "a", "b/"},
        {"overlong source skipped", {"prog", std::string(1023, 'x'), "rom.smc", "out"}, "rom.smc", "out/"},
        {"empty destination refilled", {"prog", "rom.smc", "", "out"}, "rom.smc", "out/"},
        {"empty source refilled", {"prog", "", "rom.smc"}, "rom.smc", ""},
    };
    for (const arg_case &c : cases) {
        SCOPED_TRACE(c.what);
        scanned s = scan(c.args);
        EXPECT_EQ(s.src, c.src);
        EXPECT_EQ(s.dst, c.dst);
    }
}

// A command line without even a program name (argc 0), and null entries
// among the arguments, which are skipped.
TEST(CommandLine, NoProgramNameAndNullArguments) {
    char src[1024];
    char dst[1024];
    char *none[] = {nullptr};
    // No argv[0] leaves the name as it was: start from none.
    framework::set_progname("");
    framework::command_line cl = framework::scan_command_line(0, none, "ms", "", src, dst, false);
    EXPECT_STREQ(framework::get_progname(), "");
    EXPECT_STREQ(src, "");
    // A missing source is not flagged as invalid here, and the call returns instead of exiting.
    EXPECT_FALSE(cl.help || cl.invalid || cl.choice != 0);
    char prog[] = "prog", option[] = "-m", rom[] = "rom.smc";
    // Six entries with an argc of 5: the nulls at 1 and 3 lie inside the count and must not end
    // the scan, while the last is the terminator.
    char *with_nulls[] = {prog, nullptr, option, nullptr, rom, nullptr};
    cl = framework::scan_command_line(5, with_nulls, "ms", "", src, dst, false);
    EXPECT_STREQ(framework::get_progname(), "prog");
    EXPECT_STREQ(src, "rom.smc");
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(cl.choice, 'm');
    framework::set_progname("vl6analyzer");
}

TEST(AnalyzerArgsDeathTest, BadOptionsAndMissingSource) {
    struct exit_case {
        const char *what;
        std::vector<std::string> args;
        int status;
        const char *stderr_pattern;
    };
    // Help wins wherever it stands, so "-x" cannot fail before the remaining arguments are read.
    // Next comes an invalid option, and only then a missing source: "-q" alone reports the option.
    // The pattern "^$" demands an empty standard error.
    const exit_case cases[] = {
        {"unknown option", {"prog", "-x", "rom.smc"}, 1, "^prog: Invalid option\n$"},
        {"unknown letter in a group with h", {"prog", "-xh"}, 0, "^$"},
        {"h in a later group", {"prog", "-x", "-h"}, 0, "^$"},
        {"upper-case H", {"prog", "-H"}, 0, "^$"},
        {"help after the file names", {"prog", "rom.smc", "out", "-h"}, 0, "^$"},
        {"no arguments", {"prog"}, 1, "^prog: Too few arguments\n$"},
        {"only options", {"prog", "-"}, 1, "^prog: Too few arguments\n$"},
        {"only an overlong name", {"prog", std::string(1024, 'x')}, 1, "^prog: Too few arguments\n$"},
        {"invalid beats a missing source", {"prog", "-q"}, 1, "^prog: Invalid option\n$"},
    };
    for (const exit_case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(scan(c.args), ::testing::ExitedWithCode(c.status), c.stderr_pattern);
    }
}

TEST(AnalyzerArgs, HelpTextIsExactlyFourLinesOnStandardOutput) {
    for (const char *option : {"-h", "-H", "-hx"}) {
        SCOPED_TRACE(option);
        run_result r = run({vl6analyzer, option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // The usage line shows the program as it was started, so the expected text uses the same
        // path that run() passes as argv[0]. The fourth line is the empty one.
        EXPECT_EQ(r.out, std::string("VELMORANTIS 6 ROM-image analyzer\n") + vl6analyzer +
                             ": [option] src-filename [dst-pathname]\n\t-h\tdisplay this help and exit\n\n");
    }
}

