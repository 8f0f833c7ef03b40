#include "report.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

namespace framework {

std::FILE *report_create(const char *path) {
    // Binary mode: the line ends are written as CR LF by report_print, so
    // the bytes are the same on every platform.
    return std::fopen(path, "wb");
}

void report_print(std::FILE *fp, const char *format, ...) {
    char local[1024];
    std::va_list args;
    va_start(args, format);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0)
        return;
    const char *text = local;
    std::string big;
    if (static_cast<std::size_t>(n) >= sizeof local) {
        // A row of unusually long names: format again at full length.
        big.resize(static_cast<std::size_t>(n) + 1);
        va_start(args, format);
        std::vsnprintf(big.data(), big.size(), format, args);
        va_end(args);
        text = big.data();
    }
    const char *end = text + n;
    while (text < end) {
        const char *nl = static_cast<const char *>(std::memchr(text, '\n', end - text));
        const char *stop = nl != nullptr ? nl : end;
        std::fwrite(text, 1, stop - text, fp);
        if (nl == nullptr)
            break;
        std::fwrite("\r\n", 1, 2, fp);
        text = nl + 1;
    }
}

int report_close(std::FILE *fp) {
    // The stream's error flag catches a write that failed while the rows
    // went out; the close catches one in the final flush.
    bool write_failed = std::ferror(fp) != 0;
    int err = errno;
    bool close_failed = std::fclose(fp) != 0;
    if (write_failed) {
        errno = err != 0 ? err : EIO;
        return 0;
    }
    return close_failed ? 0 : 1;
}

const char *absent_name(std::size_t width) {
    static const char hyphens[] = "------------------------------------------------";
    if (width > sizeof hyphens - 1)
        width = sizeof hyphens - 1;
    return hyphens + (sizeof hyphens - 1 - width);
}

int output_path(char *out, const char *dir, const char *name) {
    int n = std::snprintf(out, path_size, "%s%s", dir, name);
    if (n < 0 || static_cast<std::size_t>(n) >= path_size) {
        out[0] = '\0';
        errno = ENAMETOOLONG;
        return 0;
    }
    return 1;
}

void report_failure(const char *dir, const char *name) {
    int err = errno;
    std::string path = std::string(dir) + name;
    errno = err;
    error_report("Cannot create file - %s:", path.c_str());
}

}  // namespace framework
