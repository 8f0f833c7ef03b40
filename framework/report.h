// Report files: Shift-JIS text tables with CR LF line ends on every platform.
#pragma once

#include "cli.h"

#include <cstddef>
#include <cstdio>

namespace framework {

// Creates (or replaces) the report file; null when it cannot be created.
std::FILE *report_create(const char *path);
// printf into the report; every "\n" of the result is stored as CR LF.
void report_print(std::FILE *fp, const char *format, ...) VL_PRINTF_FORMAT(2, 3);
// Closes the report: 1 when everything reached the file, 0 when a write or
// the close failed (errno then tells why).
int report_close(std::FILE *fp);

// The run of '-' that stands for an absent reference in a name column.
const char *absent_name(std::size_t width);

// Joins the destination directory (empty or ending in '/') and a file name
// into out (path_size bytes). Returns 0 with errno set to ENAMETOOLONG when
// the result does not fit.
int output_path(char *out, const char *dir, const char *name);

// Reports a report file that could not be written: "Cannot create file -
// <dir><name>:" and the system's text for errno.
void report_failure(const char *dir, const char *name);

// Writes one report file of the driver's sequence: joins the path, runs the
// writer and reports a failure. Returns 0 on success, 1 on failure, so that
// the driver can collect its exit status with |=.
template <typename Table>
int write_report(const char *dir, const char *name, int (*writer)(const char *, const Table *),
                 const Table *table) {
    char path[path_size];
    if (output_path(path, dir, name) && writer(path, table))
        return 0;
    report_failure(dir, name);
    return 1;
}

}  // namespace framework
