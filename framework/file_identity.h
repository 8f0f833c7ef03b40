// Whether two names lead to one file.
#pragma once

#include <cstdio>

namespace framework {

// True when path names the file that fp has open, under whatever name: the
// same name, another path to it, a symbolic or a hard link. Files are told
// apart by what the system keeps them by (device and inode; on Windows the
// volume serial number and the file index), not by their names. A path
// that names no file, or that cannot be looked at, is not it, and no path
// is the file of a null fp (no file open). errno is left as it was.
bool same_file(std::FILE *fp, const char *path);

}  // namespace framework
