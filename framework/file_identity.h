// Whether two names lead to one file.
#pragma once

#include <cstdio>

namespace framework {

// What the system keeps a file by (device and inode; on Windows the volume
// serial number and the file index), not its name; known is false where
// the file's could not be told.
struct file_id {
    unsigned long long device;
    unsigned long long index;
    bool known;
};

// The identity of the file that fp has open (not known for a null fp).
file_id identity_of(std::FILE *fp);

// True when path names the file of that identity, under whatever name: the
// same name, another path to it, a symbolic or a hard link. A path that
// names no file, or that cannot be looked at, is not it, and no path is a
// file whose identity is not known. errno is left as it was.
bool same_file(const file_id &id, const char *path);
// The same for the file that fp has open (none for a null fp).
bool same_file(std::FILE *fp, const char *path);

}  // namespace framework
