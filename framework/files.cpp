#include "files.h"

#include "paths.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace framework {

namespace {

// The outputs being written, newest first.
output_file *open_outputs = nullptr;

// A name in a directory holds at most this many bytes.
constexpr std::size_t longest_name = 255;
constexpr std::size_t suffix_length = 6;

// The file beside target: its name cut, where it would be too long, on a
// character's first byte (paths are UTF-8 on Windows), then the mark and a
// suffix that `attempt` varies.
void temp_name(char (&temp)[path_size + 32], const char *target, unsigned long long attempt) {
    const char *slash = std::strrchr(target, '/');
#ifdef _WIN32
    const char *backslash = std::strrchr(target, '\\');
    if (backslash != nullptr && (slash == nullptr || backslash > slash))
        slash = backslash;
#endif
    std::size_t dir = slash != nullptr ? static_cast<std::size_t>(slash + 1 - target) : 0;
    std::size_t name = std::strlen(target) - dir;
    std::size_t room = longest_name - (sizeof incomplete_mark - 1) - suffix_length;
    if (name > room) {
        name = room;
        while (name > 0 && (static_cast<unsigned char>(target[dir + name]) & 0xC0) == 0x80)
            --name;
    }
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    char suffix[suffix_length + 1];
    for (std::size_t k = 0; k < suffix_length; ++k) {
        suffix[k] = digits[attempt % 36];
        attempt /= 36;
    }
    suffix[suffix_length] = '\0';
    std::snprintf(temp, sizeof temp, "%.*s%s%s", static_cast<int>(dir + name), target, incomplete_mark, suffix);
}

// Suffixes that differ from run to run and from one output to the next.
unsigned long long next_attempt() {
    static unsigned long long state = 0;
    if (state == 0) {
#ifdef _WIN32
        unsigned long long process = static_cast<unsigned long long>(_getpid());
#else
        unsigned long long process = static_cast<unsigned long long>(getpid());
#endif
        state = process * 0x9E3779B97F4A7C15ULL ^ static_cast<unsigned long long>(std::time(nullptr)) ^
                reinterpret_cast<std::uintptr_t>(&state);
    }
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 16;
}

void forget_output(output_file &out) {
    for (output_file **at = &open_outputs; *at != nullptr; at = &(*at)->next)
        if (*at == &out) {
            *at = out.next;
            return;
        }
}

#ifdef _WIN32

int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

// What is known of a destination once its links are followed (nothing kept
// here: each question asks the system).
struct target_info {};

// The file a path leads to, through any symbolic link or junction; the
// path itself where it is none or leads nowhere yet.
void follow_links(char (&target)[path_size], const char *path, target_info &) {
    std::snprintf(target, sizeof target, "%s", path);
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return;
    HANDLE h = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    wchar_t final_path[4 * path_size];
    DWORD n = GetFinalPathNameByHandleW(h, final_path, sizeof final_path / sizeof final_path[0], FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= sizeof final_path / sizeof final_path[0])
        return;
    std::string utf8 = utf8_of(final_path, n);
    if (utf8.size() < sizeof target)
        std::memcpy(target, utf8.c_str(), utf8.size() + 1);
}

bool open_beside(output_file &out, const target_info &) {
    DWORD attributes = GetFileAttributesW(wide(out.target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        errno = EACCES;
        return false;
    }
    for (int tries = 0; tries < 100; ++tries) {
        temp_name(out.temp, out.target, next_attempt());
        int fd = _wopen(wide(out.temp).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        out.fp = _fdopen(fd, "wb");
        if (out.fp == nullptr) {
            int err = errno;
            _close(fd);
            _wremove(wide(out.temp).c_str());
            errno = err;
            return false;
        }
        return true;
    }
    return false;
}

// A device (the null device, a console) is no file on a disk.
bool is_device(const char *path, const target_info &) {
    HANDLE h = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool device = GetFileType(h) != FILE_TYPE_DISK;
    CloseHandle(h);
    return device;
}

bool put_in_place(const output_file &out) {
    if (MoveFileExW(wide(out.temp).c_str(), wide(out.target).c_str(), MOVEFILE_REPLACE_EXISTING) != 0)
        return true;
    errno = errno_of(GetLastError());
    return false;
}

void remove_file(const char *path) { _wremove(wide(path).c_str()); }

#else

// What is known of a destination once its links are followed: whether
// something is there, and what (the one look at it that every output
// needs, so that writing a report asks the system no more than it must).
struct target_info {
    bool exists;
    struct stat st;
};

// The file a path leads to, through any symbolic links (relative ones from
// the link's own directory); the path itself where it is none. A link that
// leads nowhere yet gives the file it names, which is then created. A link
// whose text names no file while the system still opens what it leads to
// (/dev/stdout to /proc/self/fd/1, which reads "pipe:[N]" for a pipe) is
// the path itself, as the system finds it.
void follow_links(char (&target)[path_size], const char *path, target_info &info) {
    std::snprintf(target, sizeof target, "%s", path);
    info.exists = false;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat &st = info.st;
        info.exists = lstat(target, &st) == 0;
        if (!info.exists && hops > 0 && stat(path, &st) == 0) {
            std::snprintf(target, sizeof target, "%s", path);
            info.exists = true;
            return;
        }
        if (!info.exists || !S_ISLNK(st.st_mode))
            return;
        char link[path_size];
        ssize_t n = readlink(target, link, sizeof link - 1);
        if (n < 0)
            return;
        link[n] = '\0';
        char next[path_size];
        const char *slash = std::strrchr(target, '/');
        int made = link[0] == '/' || slash == nullptr
                       ? std::snprintf(next, sizeof next, "%s", link)
                       : std::snprintf(next, sizeof next, "%.*s%s", static_cast<int>(slash + 1 - target), target, link);
        if (made < 0 || static_cast<std::size_t>(made) >= sizeof next)
            return;
        std::memcpy(target, next, static_cast<std::size_t>(made) + 1);
    }
    // A loop of links: whatever stat makes of it.
    info.exists = stat(target, &info.st) == 0;
}

// Removes the files beside their destinations on a signal that ends the
// program, then ends it as the signal would.
extern "C" void discard_on_signal(int signal) {
    for (output_file *o = open_outputs; o != nullptr; o = o->next)
        if (o->beside)
            unlink(o->temp);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Once, for the signals that the program does not ignore.
void catch_ending_signals() {
#ifndef __EMSCRIPTEN__
    static bool caught = false;
    if (caught)
        return;
    caught = true;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now;
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
            struct sigaction handler {};
            handler.sa_handler = discard_on_signal;
            sigemptyset(&handler.sa_mask);
            sigaction(signal, &handler, nullptr);
        }
    }
#endif
}

bool open_beside(output_file &out, const target_info &info) {
    const struct stat &st = info.st;
    bool exists = info.exists;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // A file that may not be written to is not replaced.
    if (exists && access(out.target, W_OK) != 0)
        return false;
    catch_ending_signals();
    for (int tries = 0; tries < 100; ++tries) {
        temp_name(out.temp, out.target, next_attempt());
        int fd = open(out.temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // The permissions of the file it replaces, or those the umask left.
        if (exists)
            fchmod(fd, st.st_mode & 0777);
        out.fp = fdopen(fd, "wb");
        if (out.fp == nullptr) {
            int err = errno;
            close(fd);
            unlink(out.temp);
            errno = err;
            return false;
        }
        return true;
    }
    return false;
}

bool is_device(const char *, const target_info &info) {
    return info.exists && !S_ISREG(info.st.st_mode) && !S_ISDIR(info.st.st_mode);
}

bool put_in_place(const output_file &out) { return std::rename(out.temp, out.target) == 0; }

void remove_file(const char *path) { unlink(path); }

#endif

}  // namespace

std::FILE *open_input(const char *path) {
#ifdef _WIN32
    std::FILE *fp = open_file(path, "rb");
    if (fp == nullptr)
        return nullptr;
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fp)))) != FILE_TYPE_DISK) {
        std::fclose(fp);
        errno = EINVAL;
        return nullptr;
    }
    return fp;
#else
    // Not blocking: a FIFO opens at once even without a writer, and is then
    // refused with the rest.
    errno = 0;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = errno;
        bool directory = err == 0 && S_ISDIR(st.st_mode);
        close(fd);
        errno = directory ? EISDIR : err != 0 ? err : EINVAL;
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    std::FILE *fp = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
    if (fp == nullptr) {
        int err = errno;
        close(fd);
        errno = err;
    }
    return fp;
#endif
}

std::int64_t file_size(std::FILE *fp) {
#ifdef _WIN32
    struct _stat64 st;
    return _fstat64(_fileno(fp), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
#else
    struct stat st;
    return fstat(fileno(fp), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
#endif
}

file_block block_for(std::size_t size) {
    void *p = nullptr;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    constexpr std::size_t huge = std::size_t{2} << 20;
    if (size >= huge) {
        std::size_t rounded = (size + huge - 1) / huge * huge;
        p = std::aligned_alloc(huge, rounded);
        if (p != nullptr)
            madvise(p, rounded, MADV_HUGEPAGE);
    }
#endif
    if (p == nullptr)
        p = std::malloc(size > 0 ? size : 1);
    if (p == nullptr)
        error_exit("Fatal error in malloc()");
    return file_block(static_cast<unsigned char *>(p));
}

void read_whole(std::FILE *fp, std::size_t size, unsigned char *bytes) {
    constexpr std::size_t piece = std::size_t{256} << 10;
    std::setvbuf(fp, nullptr, _IONBF, 0);
    std::size_t got = 0;
    while (got < size) {
        std::size_t n = std::fread(bytes + got, 1, size - got < piece ? size - got : piece, fp);
        got += n;
        if (n == 0)
            break;
    }
    if (got == size)
        return;
    if (std::ferror(fp) != 0)
        error_exit("Fatal error in fread():");
    error_exit("Fatal error in fread(): Unexpected end of file");
}

bool output_open(output_file &out, const char *path) {
    out.fp = nullptr;
    out.beside = false;
    out.temp[0] = '\0';
    out.next = nullptr;
    target_info info{};
    follow_links(out.target, path, info);
    if (is_device(out.target, info)) {
        out.fp = open_file(path, "wb");
    } else if (open_beside(out, info)) {
        out.beside = true;
    }
    if (out.fp == nullptr)
        return false;
    out.next = open_outputs;
    open_outputs = &out;
    return true;
}

bool output_close(output_file &out, bool complete) {
    forget_output(out);
    int err = 0;
    errno = 0;
    if (std::fclose(out.fp) != 0)
        err = errno != 0 ? errno : EIO;
    out.fp = nullptr;
    if (!out.beside)
        return complete && err == 0;
    if (complete && err == 0 && put_in_place(out))
        return true;
    if (err == 0)
        err = errno != 0 ? errno : EIO;
    remove_file(out.temp);
    errno = err;
    return false;
}

void discard_outputs() {
    int err = errno;
    while (open_outputs != nullptr) {
        output_file &out = *open_outputs;
        open_outputs = out.next;
        std::fclose(out.fp);
        out.fp = nullptr;
        if (out.beside)
            remove_file(out.temp);
    }
    errno = err;
}

}  // namespace framework
