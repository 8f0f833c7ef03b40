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
bool identity(HANDLE h, BY_HANDLE_FILE_INFORMATION &info) {
    return h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) != 0;
}

bool same_file_as(std::FILE *fp, const char *path) {
    BY_HANDLE_FILE_INFORMATION open_info;
    if (!identity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fp))), open_info))
        return false;
    // Opened for no access at all, only to ask for its identity; a
    // directory needs the backup flag to be opened.
    HANDLE other = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION path_info;
    bool same = identity(other, path_info) && path_info.dwVolumeSerialNumber == open_info.dwVolumeSerialNumber &&
                path_info.nFileIndexHigh == open_info.nFileIndexHigh &&
                path_info.nFileIndexLow == open_info.nFileIndexLow;
    if (other != INVALID_HANDLE_VALUE)
        CloseHandle(other);
    return same;
}

#else

bool same_file_as(std::FILE *fp, const char *path) {
    struct stat open_info;
    struct stat path_info;
    return fstat(fileno(fp), &open_info) == 0 && stat(path, &path_info) == 0 &&
           open_info.st_dev == path_info.st_dev && open_info.st_ino == path_info.st_ino;
}

#endif

}  // namespace

bool same_file(std::FILE *fp, const char *path) {
    if (fp == nullptr)
        return false;
    int err = errno;
    bool same = same_file_as(fp, path);
    errno = err;
    return same;
}

}  // namespace framework
