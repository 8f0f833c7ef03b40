// The decoders' command line, their two files and their exit statuses,
// run on vl6decoder (every decoder shares the driver; the help texts of
// all of them are checked).
#include "decoder_support.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;
using namespace decoder_testing;

namespace {

std::string help_text(const std::string &program, const char *banner, const char *system_mode,
                      const char *message_mode) {
    return std::string(banner) + "\n" + program + ": [option] src-filename dst-filename\n" + "\t-s\tdecode in " +
           system_mode + " mode\n" + "\t-m\tdecode in " + message_mode + " mode\n" +
           "\t-h\tdisplay this help and exit\n\n";
}

std::string diagnostic(const std::string &message) { return vl6decoder + ": " + message + "\n"; }

// The byte 0x55: "ト" as a system string, two line ends as a game-6
// message (its code 0101 twice).
const std::string probe = "\x55";
const std::string as_system = "\x83\x67";
const std::string as_message = "\r\n\r\n";

}  // namespace

TEST(DecoderDriver, HelpIsPrintedWhateverElseIsGiven) {
    scratch dir;
    write_file(dir / "in.bin", probe);
    const std::vector<std::vector<std::string>> cases = {
        {"-h"},
        {"-H"},
        {"-xh"},
        {"-x", "-h"},
        {dir / "in.bin", dir / "out.txt", "-h"},
        {"-m", "-hs"},
    };
    for (const auto &args : cases) {
        std::vector<std::string> argv{vl6decoder};
        argv.insert(argv.end(), args.begin(), args.end());
        run_result r = run(argv);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.out, help_text(vl6decoder, "VELMORANTIS 6 text decoder", "system-string", "message-string"))
            << args[0];
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(file_exists(dir / "out.txt"));
    }
}

TEST(DecoderDriver, EachDecoderNamesItsModes) {
    struct help_case {
        const std::string &program;
        const char *banner;
        const char *system_mode;
        const char *message_mode;
    };
    const help_case cases[] = {
        {vl3decoder, "VELMORANTIS 3 text decoder", "system-string", "message-string"},
        {vl5decoder, "VELMORANTIS 5 text decoder", "system-string", "message-string"},
        {vl6decoder, "VELMORANTIS 6 text decoder", "system-string", "message-string"},
        {vl12decoder, "VELMORANTIS 1/2 text decoder", "single-byte", "multi-byte"},
    };
    for (const help_case &c : cases) {
        run_result r = run({c.program, "-h"});
        EXPECT_EQ(r.status, 0) << c.program;
        EXPECT_EQ(r.out, help_text(c.program, c.banner, c.system_mode, c.message_mode)) << c.program;
    }
}

// The help text that cannot be written (standard output is the full
// device) is a failure that says why.
TEST(DecoderDriver, HelpThatCannotBeWrittenSaysWhy) {
    for (const std::string &program : {vl3decoder, vl5decoder, vl6decoder, vl12decoder}) {
        run_result r = run({program, "-h"}, "", "/dev/full");
        EXPECT_EQ(r.status, 1) << program;
        std::string expected = program + ": Fatal error in fwrite(): " + system_text(ENOSPC) + "\n";
        EXPECT_TRUE(messages_match(r.err, expected)) << program;
    }
}

TEST(DecoderDriver, CommandLineFailures) {
    scratch dir;
    write_file(dir / "in.bin", probe);
    std::string too_long(1023, 'a');
    struct failure_case {
        std::vector<std::string> args;
        const char *message;
    };
    const failure_case cases[] = {
        {{"-x"}, "Invalid option"},
        {{"-mx", dir / "in.bin", dir / "out.txt"}, "Invalid option"},
        {{}, "Too few arguments"},
        {{"-m"}, "Too few arguments"},
        {{dir / "in.bin"}, "Too few arguments"},
        {{"-", dir / "in.bin", "-"}, "Too few arguments"},
        {{too_long, dir / "in.bin"}, "Too few arguments"},
        {{dir / "in.bin", too_long}, "Too few arguments"},
    };
    for (const failure_case &c : cases) {
        std::vector<std::string> argv{vl6decoder};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        run_result r = run(argv);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, diagnostic(c.message));
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(file_exists(dir / "out.txt"));
    }
}

// The mode is the last of -m and -s read, in one group or in several, in
// either case; options may stand anywhere.
TEST(DecoderDriver, TheLastModeLetterWins) {
    struct mode_case {
        std::vector<std::string> options;
        std::string expected;
    };
    const mode_case cases[] = {
        {{}, as_system},
        {{"-s"}, as_system},
        {{"-m"}, as_message},
        {{"-M"}, as_message},
        {{"-m", "-s"}, as_system},
        {{"-sm"}, as_message},
        {{"-ms"}, as_system},
        {{"-m", "-S"}, as_system},
        {{"-", "-m"}, as_message},
    };
    for (const mode_case &c : cases) {
        decoded d = decode(vl6decoder, c.options, probe);
        EXPECT_EQ(d.r.status, 0) << d.r.err;
        EXPECT_EQ(d.r.out + d.r.err, "");
        EXPECT_EQ(d.out, c.expected) << (c.options.empty() ? "" : c.options.back());
    }
}

TEST(DecoderDriver, OptionsBetweenAndAfterTheFilesAndAThirdFileIgnored) {
    scratch dir;
    write_file(dir / "in.bin", probe);
    run_result r = run({vl6decoder, dir / "in.bin", "-m", dir / "out.txt", dir / "third.txt", "-M"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(read_file(dir / "out.txt"), as_message);
    EXPECT_FALSE(file_exists(dir / "third.txt"));
}

// Backslashes in the paths are taken as slashes; a refused overlong name
// leaves its place to the next one.
TEST(DecoderDriver, PathsAreCopiedWithSlashes) {
    scratch dir;
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    write_file(dir / "sub/in.bin", probe);
    run_result r = run({vl6decoder, dir.path + "\\sub\\in.bin", std::string(1023, 'x'), dir.path + "\\sub\\out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "sub/out.txt"), as_system);
}

TEST(DecoderDriver, EmptySourceGivesEmptyDestinationAndReplacesOne) {
    scratch dir;
    write_file(dir / "in.bin", "");
    write_file(dir / "out.txt", "old contents");
    run_result r = run({vl6decoder, dir / "in.bin", dir / "out.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_TRUE(file_exists(dir / "out.txt"));
    EXPECT_EQ(read_file(dir / "out.txt"), "");
}

// A source that cannot be opened or read fails before the destination is
// touched: an existing one keeps its contents, a missing one is not made.
TEST(DecoderDriver, UnreadableSourceLeavesTheDestinationAlone) {
    scratch dir;
    ASSERT_EQ(mkdir((dir / "directory").c_str(), 0700), 0);
    for (const std::string &source : {dir / "missing.bin", dir / "directory"}) {
        for (bool existing : {false, true}) {
            std::remove((dir / "out.txt").c_str());
            if (existing)
                write_file(dir / "out.txt", "keep me");
            run_result r = run({vl6decoder, "-m", source, dir / "out.txt"});
            EXPECT_EQ(r.status, 1) << source;
            EXPECT_EQ(r.err, diagnostic("Cannot decode"));
            EXPECT_EQ(r.out, "");
            if (existing)
                EXPECT_EQ(read_file(dir / "out.txt"), "keep me");
            else
                EXPECT_FALSE(file_exists(dir / "out.txt"));
        }
    }
}

// A destination that cannot be created, or whose writes fail (a link to
// the full device), is a failure, never a success.
TEST(DecoderDriver, UnwritableDestinationFails) {
    scratch dir;
    write_file(dir / "in.bin", std::string(100000, '\x55'));
    ASSERT_EQ(symlink("/dev/full", (dir / "full.txt").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "directory").c_str(), 0700), 0);
    for (const std::string &destination : {dir / "missing/out.txt", dir / "directory", dir / "full.txt"}) {
        for (const char *mode : {"-s", "-m"}) {
            run_result r = run({vl6decoder, mode, dir / "in.bin", destination});
            EXPECT_EQ(r.status, 1) << destination << " " << mode;
            EXPECT_EQ(r.err, diagnostic("Cannot decode")) << destination;
            EXPECT_EQ(r.out, "");
        }
    }
    // A short source fails the same way: its text reaches the device only
    // when the file is closed.
    write_file(dir / "short.bin", probe);
    run_result r = run({vl6decoder, dir / "short.bin", dir / "full.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, diagnostic("Cannot decode"));
}

// A destination that is the source itself, by its own name or another,
// would destroy the source: refused, the file unchanged. (Without the
// refusal the decoder keeps reading its own growing output; run() stops it
// at its file-size bound, and the test fails in well under a second.)
TEST(DecoderDriver, DecodingAFileOntoItselfIsRefused) {
    scratch dir;
    std::string contents(100000, '\x55');
    write_file(dir / "in.bin", contents);
    ASSERT_EQ(link((dir / "in.bin").c_str(), (dir / "hard.bin").c_str()), 0);
    ASSERT_EQ(symlink((dir / "in.bin").c_str(), (dir / "soft.bin").c_str()), 0);
    for (const std::string &destination :
         {dir / "in.bin", dir.path + "/./in.bin", dir / "hard.bin", dir / "soft.bin"}) {
        run_result r = run({vl6decoder, dir / "in.bin", destination});
        EXPECT_EQ(r.status, 1) << destination;
        EXPECT_EQ(r.err, diagnostic("Cannot decode"));
        EXPECT_TRUE(read_file(dir / "in.bin") == contents) << destination;
    }
}
