#include "file_identity.h"

#include "paths.h"

#include <cerrno>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace framework {

namespace {

#ifdef _WIN32

// A file's identity: the volume it lies on and its index there.
file_id identity(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    if (h == INVALID_HANDLE_VALUE || GetFileInformationByHandle(h, &info) == 0)
        return {0, 0, false};
    return {info.dwVolumeSerialNumber,
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}

file_id open_identity(std::FILE *fp) { return identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fp)))); }

file_id path_identity(const char *path) {
    // Opened for no access at all, only to ask for its identity; a
    // directory needs the backup flag to be opened.
    HANDLE other = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    file_id id = identity(other);
    if (other != INVALID_HANDLE_VALUE)
        CloseHandle(other);
    return id;
}

#else

file_id open_identity(std::FILE *fp) {
    struct stat st;
    if (fstat(fileno(fp), &st) != 0)
        return {0, 0, false};
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino), true};
}

file_id path_identity(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0)
        return {0, 0, false};
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino), true};
}

#endif

}  // namespace

file_id identity_of(std::FILE *fp) {
    if (fp == nullptr)
        return {0, 0, false};
    int err = errno;
    file_id id = open_identity(fp);
    errno = err;
    return id;
}

bool same_file(const file_id &id, const char *path) {
    if (!id.known || path == nullptr)
        return false;
    int err = errno;
    file_id other = path_identity(path);
    errno = err;
    return other.known && other.device == id.device && other.index == id.index;
}

bool same_file(std::FILE *fp, const char *path) { return same_file(identity_of(fp), path); }

}  // namespace framework
