// Program name, diagnostics, path arguments and the analysers' command line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// printf-style format checking where the compiler offers it.
#if defined(__GNUC__) || defined(__clang__)
#define VL_PRINTF_FORMAT(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define VL_PRINTF_FORMAT(format_index, first_arg)
#endif

namespace framework {

// Size of every path and name buffer of the programs.
constexpr std::size_t path_size = 1024;

void set_progname(const char *name);
const char *get_progname();

// Diagnostics on standard error: "<progname>: <message>", where a format
// that ends in ':' also gets " <system text of errno>", then a line end
// (nothing for a null format).
// Flushes standard output, prints the message, removes every output file
// still being written (files.h: no part of a file is left) and exits with
// the failure status (1, unless the program set another).
[[noreturn]] void error_exit(const char *format, ...) VL_PRINTF_FORMAT(1, 2);
// The status that error_exit ends the program with, for a program whose
// statuses say more than success and failure (vldiff: 2, as 1 means that
// the images differ); returns the status it had.
int set_failure_status(int status);
// Prints the message and returns; the caller records the failure.
void error_report(const char *format, ...) VL_PRINTF_FORMAT(1, 2);

// Copies a path argument, turning every '\' into '/'. A source that does not
// fit (length + 1 >= size) leaves the destination as it was.
char *copy_path(char *dst, const char *src, std::size_t size);
// Same for a directory, which is one byte tighter and gets a trailing '/'
// unless it is empty or already ends in one.
char *copy_dirpath(char *dst, const char *src, std::size_t size);

// Zero-filled heap block of count elements; no memory is fatal.
void *alloc_table(std::size_t count, std::size_t size);

// What a command line asked for besides its file names. Option letters are
// folded to lower case: 'h' asks for help, a letter of the program's
// choices is remembered (the last one given wins), a letter of its switches
// is noted, any other letter is invalid.
struct command_line {
    bool help;
    bool invalid;
    char choice;        // the last of the choices given; 0 when none was
    unsigned switches;  // bit i: the i-th letter of the switches was given
};

// Clears errno, remembers the program name (argv[0]) and scans the other
// arguments in order: an argument that begins with '-' is an option group,
// any other fills the first empty one of first and second (copy_path, or
// copy_dirpath for second when second_is_directory; each path_size bytes,
// cleared first); further file names are ignored.
command_line scan_command_line(int argc, char **argv, const char *choices, const char *switches, char *first,
                               char *second, bool second_is_directory);

// The command line of a program that takes any number of file names: the
// options as scan_command_line scans them, and every other argument, in
// order, as a path in files, every '\\' turned into '/' (of any length:
// the program refuses an output path that does not fit path_size).
command_line scan_command_files(int argc, char **argv, const char *choices, const char *switches,
                                std::vector<std::string> &files);

// The exit status after a help text: flushes standard output and returns 0
// when the text reached it; when it could not be written, ends the process
// through error_exit with "Fatal error in fwrite():" and the system's text.
int help_status();

// The analysers' command line: [option] src-filename [dst-pathname].
// Clears errno, remembers the program name, fills src and dst (each
// path_size bytes) and returns. Prints the help text and exits with 0 when
// -h was given; exits through error_exit on a bad option or without a
// source file.
void scan_analyzer_args(int argc, char **argv, const char *banner, char *src, char *dst);

// The analysers' command line with options of its own besides -h: choices,
// of which the last given wins (command_line::choice), and switches; the
// help text lists help_lines (each "\t-x\twhat it does") before -h. The
// same messages and statuses as scan_analyzer_args.
command_line scan_analyzer_options(int argc, char **argv, const char *banner, const char *choices,
                                   const char *switches, const char *const *help_lines, int help_count, char *src,
                                   char *dst);

}  // namespace framework
