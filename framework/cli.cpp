#include "cli.h"

#include "files.h"
#include "paths.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace framework {

namespace {

char progname[path_size];
int failure_status = 1;

// The printer of every diagnostic; nothing for a null format.
void error_print(const char *format, std::va_list args) {
    if (format == nullptr)
        return;
    // Take the error number before any output call can change it.
    int err = errno;
    if (progname[0] != '\0')
        print_to(stderr, "%s: ", progname);
    vprint_to(stderr, format, args);
    std::size_t len = std::strlen(format);
    if (len > 0 && format[len - 1] == ':')
        print_to(stderr, " %s", std::strerror(err));
    std::fputc('\n', stderr);
}

// Copies src into dst with every '\' turned into '/', provided that it
// leaves `spare` bytes of the buffer free besides the terminator; returns
// the length copied, or -1 with dst untouched when it does not fit.
long copy_slashed(char *dst, const char *src, std::size_t size, std::size_t spare) {
    if (src == nullptr || size == 0)
        return -1;
    std::size_t len = std::strlen(src);
    if (len + 1 + spare >= size)
        return -1;
    for (std::size_t i = 0; i < len; ++i)
        dst[i] = src[i] == '\\' ? '/' : src[i];
    dst[len] = '\0';
    return static_cast<long>(len);
}

// The letters of an option group ("-6j"), folded to lower case, into cl.
void scan_option_group(const char *arg, const char *choices, const char *switches, command_line &cl) {
    for (const char *p = arg + 1; *p != '\0'; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c == 'h')
            cl.help = true;
        else if (std::strchr(choices, c) != nullptr)
            cl.choice = c;
        else if (const char *s = std::strchr(switches, c); s != nullptr)
            cl.switches |= 1u << (s - switches);
        else
            cl.invalid = true;
    }
}

}  // namespace

void set_progname(const char *name) {
    if (name == nullptr)
        return;
    std::size_t len = std::strlen(name);
    if (len > path_size - 1)
        len = path_size - 1;
    std::memcpy(progname, name, len);
    progname[len] = '\0';
}

const char *get_progname() { return progname; }

void error_exit(const char *format, ...) {
    int err = errno;
    std::fflush(stdout);
    errno = err;
    std::va_list args;
    va_start(args, format);
    error_print(format, args);
    va_end(args);
    // A file that was being written is left out rather than left short.
    discard_outputs();
    std::exit(failure_status);
}

int set_failure_status(int status) {
    int was = failure_status;
    failure_status = status;
    return was;
}

void error_report(const char *format, ...) {
    std::va_list args;
    va_start(args, format);
    error_print(format, args);
    va_end(args);
}

char *copy_path(char *dst, const char *src, std::size_t size) {
    if (dst != nullptr)
        copy_slashed(dst, src, size, 0);
    return dst;
}

// A directory keeps one byte spare for the '/' that lets a file name be
// joined straight after it.
char *copy_dirpath(char *dst, const char *src, std::size_t size) {
    if (dst == nullptr)
        return nullptr;
    long len = copy_slashed(dst, src, size, 1);
    if (len > 0 && dst[len - 1] != '/') {
        dst[len] = '/';
        dst[len + 1] = '\0';
    }
    return dst;
}

void *alloc_table(std::size_t count, std::size_t size) {
    void *block = std::calloc(count, size);
    if (block == nullptr)
        error_exit("Fatal error in malloc()");
    return block;
}

command_line scan_command_line(int argc, char **argv, const char *choices, const char *switches, char *first,
                               char *second, bool second_is_directory) {
    std::vector<std::string> files;
    command_line cl = scan_command_files(argc, argv, choices, switches, files);
    std::memset(first, 0, path_size);
    std::memset(second, 0, path_size);
    for (const std::string &file : files) {
        if (first[0] == '\0')
            copy_path(first, file.c_str(), path_size);
        else if (second[0] == '\0' && second_is_directory)
            copy_dirpath(second, file.c_str(), path_size);
        else if (second[0] == '\0')
            copy_path(second, file.c_str(), path_size);
    }
    return cl;
}

command_line scan_command_files(int argc, char **argv, const char *choices, const char *switches,
                                std::vector<std::string> &files) {
    argv = program_arguments(argc, argv);
    errno = 0;
    files.clear();
    set_progname(argc > 0 ? argv[0] : nullptr);
    command_line cl{false, false, 0, 0};
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg == nullptr)
            continue;
        if (arg[0] == '-') {
            scan_option_group(arg, choices, switches, cl);
        } else {
            std::string path(arg);
            for (char &c : path)
                if (c == '\\')
                    c = '/';
            files.push_back(std::move(path));
        }
    }
    return cl;
}

int help_status() {
    // Help that could not be written is not a success, and says why. The
    // error number is cleared first: setting up the stream may have left
    // one behind that tells nothing about the write.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        if (errno == 0)
            errno = EIO;
        error_exit("Fatal error in fwrite():");
    }
    return 0;
}

command_line scan_analyzer_options(int argc, char **argv, const char *banner, const char *choices,
                                   const char *switches, const char *const *help_lines, int help_count, char *src,
                                   char *dst) {
    argv = program_arguments(argc, argv);
    command_line cl = scan_command_line(argc, argv, choices, switches, src, dst, true);
    if (cl.help) {
        // An option was given, so there is a program name before it.
        std::printf("%s\n", banner);
        print_to(stdout, "%s: [option] src-filename [dst-pathname]\n", argv[0]);
        for (int i = 0; i < help_count; ++i)
            std::printf("%s\n", help_lines[i]);
        std::printf("\t-h\tdisplay this help and exit\n");
        std::printf("\n");
        std::exit(help_status());
    }
    if (cl.invalid)
        error_exit("Invalid option");
    if (src[0] == '\0')
        error_exit("Too few arguments");
    return cl;
}

void scan_analyzer_args(int argc, char **argv, const char *banner, char *src, char *dst) {
    scan_analyzer_options(argc, argv, banner, "", "", nullptr, 0, src, dst);
}

}  // namespace framework
