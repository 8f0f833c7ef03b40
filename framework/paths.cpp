// The Windows side of paths.h: the UTF-16 command line, files opened by
// UTF-16 name, and text shown on a console through its UTF-16 output.
#include "paths.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <io.h>
#include <stdlib.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The C runtime's own split of the UTF-16 command line, the one it makes
// for wmain(): the same rules as for the narrow arguments of main(), so
// both give the same count. The last argument sets the runtime's new-handler
// mode, which stays at its default 0.
struct vl_startup_info {
    int new_mode;
};
extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env, int expand_wildcards,
                              vl_startup_info *info);

namespace framework {

namespace {

char **utf8_arguments = nullptr;
int utf8_argument_count = 0;

// Whether argv holds what the C runtime gave main(), string for string
// (the array itself may be a copy).
bool runtime_arguments(int argc, char **argv) {
    if (argc != __argc || __argv == nullptr)
        return false;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] == nullptr || __argv[i] == nullptr || std::strcmp(argv[i], __argv[i]) != 0)
            return false;
    }
    return true;
}

char *copy_of(const std::string &text) {
    char *copy = static_cast<char *>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        error_exit("Fatal error in malloc()");
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

std::wstring wide(const char *text) { return utf16_of<wchar_t>(text, std::strlen(text)); }

char **program_arguments(int &argc, char **argv) {
    if (argv != nullptr && argv == utf8_arguments) {
        argc = utf8_argument_count;
        return argv;
    }
    if (argv == nullptr || !runtime_arguments(argc, argv))
        return argv;
    int count = 0;
    wchar_t **wide_argv = nullptr;
    wchar_t **wide_env = nullptr;
    vl_startup_info info{0};
    // The file names are taken as typed: no wildcard is expanded, as for
    // the narrow arguments.
    if (__wgetmainargs(&count, &wide_argv, &wide_env, 0, &info) != 0 || wide_argv == nullptr || count < 0)
        return argv;
    char **list = static_cast<char **>(std::calloc(static_cast<std::size_t>(count) + 1, sizeof(char *)));
    if (list == nullptr)
        error_exit("Fatal error in malloc()");
    for (int i = 0; i < count; ++i) {
        if (wide_argv[i] != nullptr)
            list[i] = copy_of(utf8_of(wide_argv[i], std::wcslen(wide_argv[i])));
    }
    utf8_arguments = list;
    utf8_argument_count = count;
    argc = count;
    return list;
}

std::FILE *open_file(const char *path, const char *mode) { return _wfopen(wide(path).c_str(), wide(mode).c_str()); }

int vprint_to(std::FILE *stream, const char *format, std::va_list args) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD console_mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &console_mode))
        return std::vfprintf(stream, format, args);

    // A console: the text is put together whole, then shown as UTF-16.
    char small[1024];
    std::va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    char *text = small;
    char *block = nullptr;
    if (n >= 0 && static_cast<std::size_t>(n) >= sizeof small) {
        block = static_cast<char *>(std::malloc(static_cast<std::size_t>(n) + 1));
        if (block == nullptr) {
            n = std::vfprintf(stream, format, again);
            va_end(again);
            return n;
        }
        std::vsnprintf(block, static_cast<std::size_t>(n) + 1, format, again);
        text = block;
    }
    va_end(again);
    if (n < 0)
        return n;

    // Line ends as a text-mode stream stores them.
    std::wstring units = utf16_of<wchar_t>(text, static_cast<std::size_t>(n));
    std::wstring shown;
    shown.reserve(units.size() + 8);
    for (wchar_t c : units) {
        if (c == L'\n')
            shown += L'\r';
        shown += c;
    }
    // What the stream holds comes out first.
    std::fflush(stream);
    DWORD written = 0;
    if (!WriteConsoleW(handle, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr))
        std::fwrite(text, 1, static_cast<std::size_t>(n), stream);
    std::free(block);
    return n;
}

}  // namespace framework
