// The files of every program under hostile conditions: an input that
// shrinks while it is read, a file system that fills up, a run ended by a
// signal; and how an output replaces what was there (permissions, links,
// devices).
#include "framework/files.h"
#include "support.h"
#include "tools/romgen/demos.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

// A program of the suite and its input: an analyser, vlexport, vlimport or
// vldiff on a demo image, a decoder in one mode on a dump; and its exit
// status when it has done its work (vldiff: 1, the images differ) and when
// it fails (vldiff: 2).
struct program_case {
    std::string program;  // its name
    std::vector<std::string> options;
    bool decoder;
    const char *game;  // the demo image's; null for a dump
    int done = 0;
    int failed = 1;
};

const program_case programs[] = {
    {"vl6analyzer", {}, false, "6"},
    {"vl5analyzer", {}, false, "5"},
    {"vl3analyzer", {}, false, "3"},
    {"vl1analyzer", {}, false, "12"},
    {"vl2analyzer", {}, false, "12"},
    {"vlexport", {"-j"}, false, "6"},
    {"vlexport", {}, false, "5"},
    {"vlexport", {"-j"}, false, "3"},
    {"vlexport", {"-j"}, false, "12"},
    {"vlimport", {}, false, "6"},
    {"vlimport", {"-i"}, false, "12"},
    {"vldiff", {}, false, "6", 1, 2},
    {"vldiff", {"-j"}, false, "12", 1, 2},
    {"vl6decoder", {"-m"}, true, nullptr},
    {"vl5decoder", {"-s"}, true, nullptr},
    {"vl3decoder", {"-m"}, true, nullptr},
    {"vl12decoder", {"-m"}, true, nullptr},
};

std::string name_of(const program_case &c) {
    std::string name = c.program;
    for (const std::string &o : c.options)
        name += " " + o;
    return c.game != nullptr ? name + " on game " + c.game : name;
}

// A dump of pseudo-random bytes, a few blocks of the decoders' reads long.
std::string dump_bytes() {
    std::mt19937 random(26);
    std::string bytes(200000, '\0');
    for (char &b : bytes)
        b = static_cast<char>(random() >> 24);
    return bytes;
}

std::string input_bytes(const program_case &c) {
    if (c.decoder)
        return dump_bytes();
    romgen::bytes rom = romgen::find_demo(c.game)->image(romgen::header_at::ffc0);
    return std::string(rom.begin(), rom.end());
}

// The command line of the program (at path) on the input, writing into out
// (a directory, or a decoder's file in it). vlimport takes a data file that
// changes a value, beside the input (made here), and writes one file.
std::vector<std::string> command(const std::string &path, const program_case &c, const std::string &input,
                                 const std::string &out) {
    std::vector<std::string> args{path};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(input);
    if (c.program == "vldiff") {
        // The other image: the input with one byte of its first table
        // changed, beside it.
        std::string other = read_file(input);
        other[0x20000] = static_cast<char>(other[0x20000] ^ 0x5A);
        std::string other_path = std::filesystem::path(input).parent_path() / "other.smc";
        write_file(other_path, other);
        args.push_back(other_path);
        args.push_back(out);
        return args;
    }
    if (c.program == "vlimport") {
        std::string data = std::filesystem::path(input).parent_path() / "vl12monmap.csv";
        if (std::string(c.game) == "6")
            data = std::filesystem::path(input).parent_path() / "vl6monparam.csv";
        write_file(data, std::string(c.game) == "6" ? "no,hp\r\n5,70\r\n" : "no,row,column,group\r\n0,0,0,3\r\n");
        args.push_back(data);
        args.push_back(out + "/out.smc");
        return args;
    }
    args.push_back(c.decoder ? out + "/out.txt" : out);
    return args;
}

std::string failure_of(const std::string &path, const program_case &c) {
    return path + (c.decoder ? ": Cannot decode\n" : ": Fatal error in fread(): Unexpected end of file\n");
}

// The files of a directory and their bytes.
std::map<std::string, std::string> contents_of(const std::string &dir) {
    std::map<std::string, std::string> files;
    for (const std::string &name : files_in(dir))
        files[name] = read_file(dir + "/" + name);
    return files;
}

// Sets the environment of the program runs that follow, and clears it again.
struct environment {
    std::vector<std::string> names;
    void set(const std::string &name, const std::string &value) {
        setenv(name.c_str(), value.c_str(), 1);
        names.push_back(name);
    }
    ~environment() {
        for (const std::string &n : names)
            unsetenv(n.c_str());
    }
};

std::string cannot_create(const std::string &program, const std::string &path, int err) {
    return program + ": Cannot create file - " + path + ": " + system_text(err) + "\n";
}

std::string shrunk(const std::string &program) { return std::string(VL_SHRUNK_DIR) + "/" + program; }

}  // namespace

// The input cut short before each of the program's reads in turn, in the
// middle of that read: every run ends with the message and status of a
// file that ends too soon, and what it leaves is only whole files, each
// the same as a run on the whole input writes, never a part of one.
TEST(ShrinkingInput, EveryReadThatComesUpShortIsAFailure) {
    if (under_emulation())
        GTEST_SKIP() << "the test builds whose reads are wrapped are Linux programs";
    for (const program_case &c : programs) {
        SCOPED_TRACE(name_of(c));
        const std::string bytes = input_bytes(c);
        scratch dir;
        const std::string input = dir / "input.bin";
        write_file(input, bytes);
        ASSERT_EQ(mkdir((dir / "whole").c_str(), 0700), 0);
        run_result whole = run(command(native_program(c.program), c, input, dir / "whole"));
        ASSERT_EQ(whole.status, c.done) << whole.err;
        const std::map<std::string, std::string> complete = contents_of(dir / "whole");

        // The reads of the input, counted on a run on the whole of it.
        environment env;
        env.set("VL_SHRINK_FILE", input);
        env.set("VL_SHRINK_COUNT", dir / "count");
        const std::string path = shrunk(c.program);
        ASSERT_EQ(mkdir((dir / "counted").c_str(), 0700), 0);
        ASSERT_EQ(run(command(path, c, input, dir / "counted")).status, c.done);
        EXPECT_EQ(contents_of(dir / "counted"), complete);
        const long reads = std::atol(read_file(dir / "count").c_str());
        ASSERT_EQ(read_file(dir / "count"), std::to_string(reads) + " 0\n");
        ASSERT_GT(reads, 1);
        for (long at = 1; at <= reads; ++at) {
            SCOPED_TRACE("cut at read " + std::to_string(at) + " of " + std::to_string(reads));
            write_file(input, bytes);
            scratch out;
            env.set("VL_SHRINK_AT", std::to_string(at));
            run_result r = run(command(path, c, input, out.path));
            EXPECT_EQ(r.out, "");
            // A read at the end of the input leaves nothing to cut.
            if (read_file(dir / "count").find(" 1") != std::string::npos) {
                EXPECT_EQ(r.status, c.failed);
                EXPECT_EQ(r.err, failure_of(path, c));
            } else {
                EXPECT_EQ(at, reads);
                EXPECT_EQ(r.status, c.done);
                EXPECT_EQ(contents_of(out.path), complete);
            }
            for (const auto &[name, content] : contents_of(out.path)) {
                ASSERT_TRUE(complete.count(name) == 1) << name << " is no file of a whole run";
                EXPECT_TRUE(content == complete.at(name)) << name << " is not whole";
            }
        }
    }
}

// An image cut short that grows back whole while it is read, before each
// of the program's reads in turn: the image is the file as it was when it
// was opened, so every run ends as a run on the cut image ends (its
// status, its message, the same files), and never reports what lies past
// the size it measured. (vldiff reads its images as vlimport does, whole
// and at once; a decoder decodes the bytes it reads, to the file's end.)
TEST(ShrinkingInput, AnImageThatGrowsWhileItIsReadIsReadAsItWasOpened) {
    if (under_emulation())
        GTEST_SKIP() << "the test builds whose reads are wrapped are Linux programs";
    for (const program_case &c : programs) {
        if (c.decoder || c.program == "vldiff")
            continue;
        SCOPED_TRACE(name_of(c));
        const std::string bytes = input_bytes(c);
        scratch dir;
        const std::string whole = dir / "whole.bin";
        write_file(whole, bytes);
        // Up to the end of the internal header: the tables lie after it.
        const std::string cut_bytes = bytes.substr(0, 0x10000);
        const std::string input = dir / "input.bin";
        write_file(input, cut_bytes);
        ASSERT_EQ(mkdir((dir / "cut").c_str(), 0700), 0);
        run_result cut = run(command(native_program(c.program), c, input, dir / "cut"));
        ASSERT_EQ(cut.status, c.failed);
        ASSERT_EQ(cut.err, failure_of(native_program(c.program), c));
        const std::map<std::string, std::string> left = contents_of(dir / "cut");

        environment env;
        env.set("VL_SHRINK_FILE", input);
        env.set("VL_SHRINK_COUNT", dir / "count");
        const std::string path = shrunk(c.program);
        ASSERT_EQ(mkdir((dir / "counted").c_str(), 0700), 0);
        ASSERT_EQ(run(command(path, c, input, dir / "counted")).status, c.failed);
        const long reads = std::atol(read_file(dir / "count").c_str());
        ASSERT_GT(reads, 0);
        env.set("VL_SHRINK_GROW", whole);
        for (long at = 1; at <= reads; ++at) {
            SCOPED_TRACE("grown at read " + std::to_string(at) + " of " + std::to_string(reads));
            write_file(input, cut_bytes);
            scratch out;
            env.set("VL_SHRINK_AT", std::to_string(at));
            run_result r = run(command(path, c, input, out.path));
            ASSERT_NE(read_file(dir / "count").find(" 1"), std::string::npos) << "the input did not grow";
            EXPECT_EQ(r.status, c.failed);
            EXPECT_EQ(r.err, failure_of(path, c));
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(contents_of(out.path) == left);
        }
    }
}

// A run ended by a signal while it writes a report (game 3 reads names
// while it writes): interrupted, terminated or hung up, it removes the
// file it was writing; killed outright, it leaves that file under a name
// that says what it is. Every report of an earlier run is either as it
// was or replaced whole.
TEST(ShrinkingInput, ARunEndedWhileItWritesLeavesNoPartOfAReport) {
    if (under_emulation())
        GTEST_SKIP() << "the test builds whose reads are wrapped are Linux programs";
    const program_case c{"vl3analyzer", {}, false, "3"};
    scratch dir;
    const std::string input = dir / "input.bin";
    write_file(input, input_bytes(c));
    scratch whole;
    ASSERT_EQ(run(command(native_program(c.program), c, input, whole.path)).status, 0);
    const std::map<std::string, std::string> complete = contents_of(whole.path);
    environment env;
    env.set("VL_SHRINK_FILE", input);
    env.set("VL_SHRINK_COUNT", dir / "count");
    const std::string path = shrunk(c.program);
    ASSERT_EQ(mkdir((dir / "counted").c_str(), 0700), 0);
    ASSERT_EQ(run(command(path, c, input, dir / "counted")).status, 0);
    const std::string last = std::to_string(std::atol(read_file(dir / "count").c_str()));
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        scratch out;
        for (const auto &[name, content] : complete)
            write_file(out / name, "earlier\r\n");
        env.set("VL_SHRINK_AT", last);
        env.set("VL_SHRINK_SIGNAL", std::to_string(signal));
        run_result r = run(command(path, c, input, out.path));
        EXPECT_EQ(r.status, -1);
        std::vector<std::string> incomplete;
        int earlier = 0;
        for (const auto &[name, content] : contents_of(out.path)) {
            if (complete.count(name) == 0)
                incomplete.push_back(name);
            else if (content == "earlier\r\n")
                ++earlier;
            else
                EXPECT_TRUE(content == complete.at(name)) << name << " is not whole";
        }
        EXPECT_GT(earlier, 0);
        if (signal != SIGKILL) {
            EXPECT_TRUE(incomplete.empty()) << incomplete.front();
        } else {
            ASSERT_EQ(incomplete.size(), 1u);
            const std::string &name = incomplete.front();
            std::size_t mark = name.find(framework::incomplete_mark);
            ASSERT_NE(mark, std::string::npos) << name;
            EXPECT_EQ(complete.count(name.substr(0, mark)), 1u) << name;
            EXPECT_EQ(read_file(out / name.substr(0, mark)), "earlier\r\n");
            EXPECT_EQ(name.size(), mark + std::string(".incomplete-XXXXXX").size()) << name;
        }
    }
}

namespace {

// A small file system (a tmpfs) mounted on dir; the test makes a mount
// namespace of its process first, so that nothing outside sees it and it
// goes when the process ends.
bool mount_small_file_system(const std::string &dir, std::size_t bytes) {
    std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    return mount("vltest", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

}  // namespace

// On a file system that fills up, every program fails where a file does
// not fit: that file is said, it is not there (no part of it, no file
// beside it) and a file of the same name from an earlier run is as it
// was; the files that fit are whole.
TEST(FullFileSystem, NoPartOfAFileAndTheEarlierOneIntact) {
    if (under_emulation())
        GTEST_SKIP() << "the small file system is mounted for this test's process; wine's server is not in it";
    scratch dir;
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here (this needs the right to make a mount namespace)";
    int number = 0;
    for (const program_case &c : programs) {
        SCOPED_TRACE(name_of(c));
        const std::string input = dir / "input.bin";
        write_file(input, input_bytes(c));
        scratch whole;
        run_result complete_run = run(command(native_program(c.program), c, input, whole.path));
        ASSERT_EQ(complete_run.status, c.done) << complete_run.err;
        const std::map<std::string, std::string> complete = contents_of(whole.path);

        // Room for the earlier files (a page each) and half the largest file.
        constexpr std::size_t page = 4096;
        std::size_t largest = 0;
        for (const auto &[name, content] : complete)
            largest = std::max(largest, content.size());
        std::size_t room = complete.size() * page + (largest / page + 1) / 2 * page;
        const std::string out = dir / ("small" + std::to_string(++number));
        ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        ASSERT_TRUE(mount_small_file_system(out, room)) << std::strerror(errno);
        // Every file of the program there from an earlier run, small.
        for (const auto &[name, content] : complete)
            write_file(out + "/" + name, "earlier " + name + "\r\n");
        const std::string path = native_program(c.program);
        run_result r = run(command(path, c, input, out));
        EXPECT_EQ(r.status, c.failed);
        EXPECT_EQ(r.out, "");
        std::string expected;
        int failed = 0;
        for (const std::string &name : files_in(whole.path)) {
            std::string content = read_file(out + "/" + name);
            if (content == "earlier " + name + "\r\n") {
                ++failed;
                if (!c.decoder)
                    expected += cannot_create(path, out + "/" + name, ENOSPC);
            } else {
                EXPECT_TRUE(content == complete.at(name)) << name << " is not whole";
            }
        }
        EXPECT_GT(failed, 0) << "every file fitted";
        if (c.decoder)
            expected = path + ": Cannot decode\n";
        // The analysers name the files in the order written, which for
        // vlexport is not the order of their names: compared as sets of lines.
        std::multiset<std::string> got_lines, expected_lines;
        for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1)
            got_lines.insert(r.err.substr(at, end - at));
        for (std::size_t at = 0, end; (end = expected.find('\n', at)) != std::string::npos; at = end + 1)
            expected_lines.insert(expected.substr(at, end - at));
        EXPECT_EQ(got_lines, expected_lines);
        EXPECT_EQ(files_in(out).size(), complete.size()) << "a file left beside the others";
        umount2(out.c_str(), MNT_DETACH);
    }
}

// A program that writes one file (a decoder, vlimport) writes it into a
// pipe given as /dev/stdout, whose link reads "pipe:[N]", no file's name:
// the bytes are those it writes into a file.
TEST(OutputFiles, StandardOutputIntoAPipe) {
    if (under_emulation())
        GTEST_SKIP() << "/dev/stdout of the Linux file system";
    for (const program_case &c : programs) {
        if (!c.decoder && c.program != "vlimport")
            continue;
        SCOPED_TRACE(name_of(c));
        scratch dir;
        const std::string input = dir / "in.bin";
        write_file(input, input_bytes(c));
        ASSERT_EQ(mkdir((dir / "file").c_str(), 0700), 0);
        run_result to_file = run(command(native_program(c.program), c, input, dir / "file"));
        ASSERT_EQ(to_file.status, c.done) << to_file.err;
        const std::string written = dir / (c.decoder ? "file/out.txt" : "file/out.smc");
        // The same command line with /dev/stdout for its file, into cat.
        std::vector<std::string> args = command(native_program(c.program), c, input, dir / "file");
        args.back() = "/dev/stdout";
        std::string line;
        for (const std::string &a : args)
            line += "'" + a + "' ";
        run_result piped = run({"/bin/sh", "-c", line + "| cat"});
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.err, "");
        EXPECT_TRUE(piped.out == read_file(written)) << piped.out.size() << " bytes through the pipe";
    }
}

// A new file gets the permissions that creating it gives (the umask
// respected); a file replaced keeps its own; a symbolic link to a report
// stays a link and the file it leads to is replaced, also one in another
// directory; a link that leads nowhere yet makes that file; a device is
// written to as it is.
TEST(OutputFiles, PermissionsLinksAndDevices) {
    if (under_emulation())
        GTEST_SKIP() << "modes and symbolic links of the Linux file system";
    scratch dir;
    const std::string input = dir / "rom.smc";
    romgen::bytes rom = romgen::find_demo("5")->image(romgen::header_at::ffc0);
    write_image(input, rom);
    scratch whole;
    ASSERT_EQ(run({native_program("vl5analyzer"), input, whole.path}).status, 0);
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0700), 0);
    write_file(dir / "out/vl5monparam.txt", "earlier\r\n");
    ASSERT_EQ(chmod((dir / "out/vl5monparam.txt").c_str(), 0640), 0);
    write_file(dir / "elsewhere/monregist.txt", "earlier\r\n");
    ASSERT_EQ(chmod((dir / "elsewhere/monregist.txt").c_str(), 0604), 0);
    ASSERT_EQ(symlink("../elsewhere/monregist.txt", (dir / "out/vl5monregist.txt").c_str()), 0);
    ASSERT_EQ(symlink((dir / "elsewhere/monitem.txt").c_str(), (dir / "out/vl5monitem.txt").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", (dir / "out/vl5monact.txt").c_str()), 0);
    mode_t before = umask(027);
    run_result r = run({native_program("vl5analyzer"), input, dir / "out"});
    umask(before);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string &name : game5_reports) {
        if (name != "vl5monact.txt") {
            EXPECT_TRUE(read_file(dir / ("out/" + name)) == read_file(whole / name)) << name;
        }
    }
    auto mode_of = [](const std::string &path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    EXPECT_EQ(mode_of(dir / "out/vl5monparam.txt"), 0640u);
    EXPECT_EQ(mode_of(dir / "out/vl5monmisc.txt"), 0640u);  // 0666 less the umask 027
    EXPECT_EQ(mode_of(dir / "elsewhere/monregist.txt"), 0604u);
    EXPECT_EQ(mode_of(dir / "elsewhere/monitem.txt"), 0640u);
    for (const char *link : {"vl5monregist.txt", "vl5monitem.txt", "vl5monact.txt"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir / (std::string("out/") + link))) << link;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(files_in(dir / "elsewhere"), (std::set<std::string>{"monitem.txt", "monregist.txt"}));
    EXPECT_EQ(files_in(dir / "out").size(), game5_reports.size());
}
