#include "support.h"

#include <cerrno>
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
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

std::string program_path(const std::string &name) { return std::string(VL_BIN_DIR) + "/" + name; }

const std::string vl6analyzer = program_path("vl6analyzer");

const std::vector<std::string> game6_reports = {
    "vl6monparam.txt",  "vl6monregist.txt", "vl6monitem.txt",  "vl6monact.txt",
    "vl6monmisc.txt",   "vl6monenc.txt",    "vl6monmap.txt",   "vl6chrregist.txt",
    "vl6chrequip.txt",  "vl6chrlvup.txt",   "vl6itemparam.txt", "vl6spellparam.txt",
};

const std::vector<std::string> game5_reports = {
    "vl5monparam.txt", "vl5monregist.txt", "vl5monitem.txt",   "vl5monact.txt",     "vl5monmisc.txt",
    "vl5monenc.txt",   "vl5monmap.txt",    "vl5itemparam.txt", "vl5spellparam.txt",
};

const std::vector<std::string> game3_reports = {
    "vl3monparam.txt", "vl3monregist.txt", "vl3monitem.txt",   "vl3monact.txt",     "vl3monmisc.txt",
    "vl3monenc.txt",   "vl3monmap.txt",    "vl3itemparam.txt", "vl3spellparam.txt",
};

const std::vector<std::string> game1_reports = {
    "vl1monparam.txt", "vl1monregist.txt", "vl1monact.txt", "vl1monmisc.txt", "vl1monenc.txt", "vl12monmap.txt",
};
const std::vector<std::string> game2_reports = {
    "vl2monparam.txt", "vl2monregist.txt", "vl2monitem.txt", "vl2monact.txt",
    "vl2monmisc.txt",  "vl2monenc.txt",    "vl12monmap.txt",
};

run_result run(const std::vector<std::string> &argv, const std::string &cwd) {
    scratch io;
    std::string out_path = io / "stdout";
    std::string err_path = io / "stderr";
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(127);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(argv[0].c_str(), args.data());
        _exit(127);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    run_result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(out_path);
    r.err = read_file(err_path);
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

bool file_exists(const std::string &path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

void write_image(const std::string &path, const romgen::bytes &rom) { romgen::write_file(path, rom); }

run_result analyse(const scratch &dir, const romgen::bytes &rom) { return analyse_with(vl6analyzer, dir, rom); }

run_result analyse_with(const std::string &analyzer, const scratch &dir, const romgen::bytes &rom) {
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

std::string system_text(int err) { return std::strerror(err); }

::testing::AssertionResult messages_match(const std::string &actual, const std::string &expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "standard error was\n" << actual << "expected\n" << expected;
}

std::string fmt(const char *format, ...) {
    va_list args;
    va_start(args, format);
    char buf[4096];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return std::string(buf, n < 0 ? 0 : static_cast<std::size_t>(n));
}

}  // namespace testing_support
