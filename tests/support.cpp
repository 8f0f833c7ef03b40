#include "support.h"

#include "analyzers/game12/game12.h"
#include "analyzers/game3/game3.h"
#include "analyzers/game5/game5.h"
#include "analyzers/game6/game6.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

// The directory of a Windows build of the programs, when the end-to-end
// tests run against it under wine (the test configuration sets it); null
// for the programs of this build.
const char *windows_programs() {
    const char *dir = std::getenv("VL_WINDOWS_PROGRAMS");
    return dir != nullptr && dir[0] != '\0' ? dir : nullptr;
}

// What wine passes to a program as its first argument for the path it was
// started with: the absolute path on drive Z: (the whole Unix tree) with
// backslashes.
std::string windows_path(const std::string &path) {
    std::string unix_path = std::filesystem::absolute(path).lexically_normal().string();
    std::string dos = "Z:";
    for (char c : unix_path)
        dos += c == '/' ? '\\' : c;
    return dos;
}

bool ends_with(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Console output of a Windows program as a Linux one prints it: text-mode
// line ends CR LF become LF, and the program name, which the program takes
// from its first argument, becomes the path the test started it with.
std::string from_windows_console(const std::string &text, const std::string &program) {
    std::string name = windows_path(program);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, name.size(), name) == 0) {
            out += program;
            i += name.size();
        } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += '\n';
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Standard error of a wine start without wine's own lines about setting up
// its prefix: a start that finds no prefix (or an outdated one) begins
// standard error with "wine: created the configuration directory ...",
// maybe more "wine: " lines, and "wine: configuration in ... has been
// updated.". Everything after those lines stays, and so does standard
// error without them.
std::string without_prefix_setup(const std::string &err) {
    const std::string wine = "wine: ", updated = "has been updated.";
    std::size_t setup_end = 0;
    for (std::size_t line = 0; err.compare(line, wine.size(), wine) == 0;) {
        std::size_t end = err.find('\n', line);
        if (end == std::string::npos)
            break;
        std::string text = err.substr(line, end - line);
        line = end + 1;
        if (text.size() >= updated.size() && text.compare(text.size() - updated.size(), updated.size(), updated) == 0)
            setup_end = line;
    }
    return err.substr(setup_end);
}

// Stands in for a system text under emulation: the platform words its
// texts (and picks its error numbers) differently, so any text matches.
const std::string any_system_text = "\x01(system text)\x01";

}  // namespace

bool under_emulation() { return windows_programs() != nullptr; }

namespace {

std::string native_program_path(const std::string &name) { return std::string(VL_BIN_DIR) + "/" + name; }

}  // namespace

std::string native_program(const std::string &program) {
    std::string name = std::filesystem::path(program).filename().string();
    if (ends_with(name, ".exe"))
        name.resize(name.size() - 4);
    return native_program_path(name);
}

namespace {

// The programs of the suite ("vl6analyzer;vl5analyzer;..."), as the build
// lists them; other executables of the build are tools of the tests.
bool suite_program(const std::string &name) {
    std::string list = read_file(VL_PROGRAM_LIST);
    if (list.empty())
        throw std::runtime_error("no list of the suite's programs in " VL_PROGRAM_LIST);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, name) == 0 && end - start == name.size())
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string program_path(const std::string &name) {
    // Under emulation the programs of the suite are the Windows ones; the
    // build's tools (image and data generators) stay this build's.
    if (const char *dir = windows_programs(); dir != nullptr && suite_program(name))
        return std::string(dir) + "/" + name + ".exe";
    return native_program_path(name);
}

const std::string vl6analyzer = program_path("vl6analyzer");
const std::string vl5analyzer = program_path("vl5analyzer");
const std::string vl3analyzer = program_path("vl3analyzer");
const std::string vl1analyzer = program_path("vl1analyzer");
const std::string vl2analyzer = program_path("vl2analyzer");
const std::string vl6decoder = program_path("vl6decoder");
const std::string vl5decoder = program_path("vl5decoder");
const std::string vl3decoder = program_path("vl3decoder");
const std::string vl12decoder = program_path("vl12decoder");
const std::string vlexport = program_path("vlexport");
const std::string vldiff = program_path("vldiff");
const std::string vlimport = program_path("vlimport");

namespace {

// The text files of a list of reports, in its order.
template <typename Entry>
std::vector<std::string> text_files(std::span<const Entry> reports) {
    std::vector<std::string> files;
    for (const Entry &entry : reports)
        files.push_back(std::string(entry.name) + ".txt");
    return files;
}

}  // namespace

const std::vector<std::string> game6_reports = text_files(game6::reports);
const std::vector<std::string> game5_reports = text_files(game5::reports);
const std::vector<std::string> game3_reports = text_files(game3::reports);
const std::vector<std::string> game1_reports = text_files(game12::game1_reports);
const std::vector<std::string> game2_reports = text_files(game12::game2_reports);

namespace {

// Bounds of every program run, so that a program that runs away (one that
// keeps reading its own growing output, or never ends) is stopped by the
// system instead of filling the disk or holding up the suite: no file
// larger than this (a write beyond it ends the program with SIGXFSZ), and
// no run longer than this (SIGALRM, which survives the exec). The programs'
// files in the tests are a few MiB at most, and their runs take well under
// a second; wine's first start in a new prefix takes the longest, some
// seconds.
constexpr rlim_t file_size_limit = rlim_t{64} << 20;
constexpr unsigned time_limit_seconds = 60;

run_result run_once(const std::vector<std::string> &argv, const std::string &cwd, const std::string &out_to,
                    bool emulated) {
    std::vector<std::string> command;
    if (emulated) {
        const char *wine = std::getenv("VL_WINE");
        command.push_back(wine != nullptr && wine[0] != '\0' ? wine : "wine");
    }
    command.insert(command.end(), argv.begin(), argv.end());
    scratch io;
    std::string out_path = io / "stdout";
    std::string err_path = io / "stderr";
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int out = out_to.empty() ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                 : open(out_to.c_str(), O_WRONLY);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open("/dev/null", O_RDONLY);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        close(in);
        close(out);
        close(err);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(127);
        const rlimit fsize = {file_size_limit, file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &fsize) != 0)
            _exit(127);
        alarm(time_limit_seconds);
        std::vector<char *> args;
        for (const std::string &a : command)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        if (emulated) {
            setenv("WINEDEBUG", "-all", 0);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            execvp(args[0], args.data());
        } else {
            execv(args[0], args.data());
        }
        _exit(127);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGXFSZ)
        std::fprintf(stderr, "note: %s stopped: it wrote a file of more than %llu MiB\n", argv[0].c_str(),
                     static_cast<unsigned long long>(file_size_limit >> 20));
    if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGALRM)
        std::fprintf(stderr, "note: %s stopped: it ran longer than %u s\n", argv[0].c_str(), time_limit_seconds);
    run_result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    if (emulated) {
        r.out = from_windows_console(r.out, argv[0]);
        r.err = from_windows_console(without_prefix_setup(r.err), argv[0]);
    }
    return r;
}

}  // namespace

run_result run(const std::vector<std::string> &argv, const std::string &cwd, const std::string &out_to) {
    // A Windows program is started through wine, quietly and without a
    // display; it sees the same arguments.
    bool emulated = under_emulation() && !argv.empty() && ends_with(argv[0], ".exe");
    run_result r = run_once(argv, cwd, out_to, emulated);
    // Now and then (about once in some hundred starts from a test) wine
    // ends a program with status 1 before it has done anything: no output,
    // no file. The programs never fail without a message, so such a run is
    // started again, at most twice, and said so in the test's output
    // (vldiff's status 1 without a message is its answer "the images
    // differ": running it again gives the same answer and the same files).
    for (int again = 0; emulated && again < 2 && r.status == 1 && r.out.empty() && r.err.empty(); ++again) {
        std::fprintf(stderr, "note: %s ended with status 1 and no output under wine; started again\n",
                     argv[0].c_str());
        r = run_once(argv, cwd, out_to, emulated);
    }
    return r;
}

scratch::scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vltest-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = buf.data();
}

scratch::~scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool file_exists(const std::string &path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

void write_image(const std::string &path, const romgen::bytes &rom) { romgen::write_file(path, rom); }

run_result analyse(const std::string &analyzer, const scratch &dir, const romgen::bytes &rom) {
    write_image(dir / "rom.smc", rom);
    return run({analyzer, dir / "rom.smc", dir.path});
}

std::string name_field(const std::string &utf8, std::size_t width) {
    std::size_t bytes = sj(utf8).size();
    return utf8 + std::string(width > bytes ? width - bytes : 0, ' ');
}

namespace {

// Converts between two encodings with the C library's iconv; false when the
// input does not convert whole.
bool convert(const char *to, const char *from, const std::string &in, std::string &out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open failed");
    out.assign(in.size() * 3 + 16, '\0');
    char *src = const_cast<char *>(in.data());
    size_t in_left = in.size();
    char *o = out.data();
    size_t out_left = out.size();
    size_t rc = iconv(cd, &src, &in_left, &o, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return rc != static_cast<size_t>(-1) && in_left == 0;
}

}  // namespace

std::string sj(const std::string &utf8) {
    std::string out;
    if (!convert("CP932", "UTF-8", utf8, out))
        throw std::runtime_error("no Shift-JIS for: " + utf8);
    return out;
}

std::string utf8_of(const std::string &sjis) {
    std::string out;
    if (!convert("UTF-8", "CP932", sjis, out))
        throw std::runtime_error("not code page 932 text");
    return out;
}

bool valid_cp932(const std::string &bytes) {
    std::string utf8;
    return convert("UTF-8", "CP932", bytes, utf8);
}

std::string report(const std::string &utf8) {
    std::string s = sj(utf8);
    std::string out;
    out.reserve(s.size() + s.size() / 40);
    for (char c : s) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

std::string system_text(int err) { return under_emulation() ? any_system_text : std::strerror(err); }

namespace {

// One line against its expectation, in which the stand-in for a system text
// matches any non-empty text.
bool line_matches(const std::string &actual, const std::string &expected) {
    std::size_t at = expected.find(any_system_text);
    if (at == std::string::npos)
        return actual == expected;
    std::string head = expected.substr(0, at);
    std::string tail = expected.substr(at + any_system_text.size());
    return actual.size() > head.size() + tail.size() && actual.compare(0, head.size(), head) == 0 &&
           ends_with(actual, tail);
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

}  // namespace

::testing::AssertionResult messages_match(const std::string &actual, const std::string &expected) {
    std::vector<std::string> a = lines_of(actual);
    std::vector<std::string> e = lines_of(expected);
    bool same = a.size() == e.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
        same = line_matches(a[i], e[i]);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "standard error was\n" << actual << "expected\n" << expected;
}

std::string zero_columns(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += i == 0 ? "  0" : ",   0";
    return s;
}

std::string report_rows(int count, const std::function<std::string(int)> &default_row,
                        const std::map<int, std::string> &exceptions, const std::string &between) {
    std::string rows;
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            rows += between;
        auto e = exceptions.find(k);
        rows += e != exceptions.end() ? e->second : default_row(k);
    }
    return rows;
}

std::string row_number(int k) { return fmt("%03d(%02X): ", k, k); }

std::string fmt(const char *format, ...) {
    va_list args;
    va_start(args, format);
    char buf[4096];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return std::string(buf, n < 0 ? 0 : static_cast<std::size_t>(n));
}

std::set<std::string> files_in(const std::string &dir) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace testing_support
