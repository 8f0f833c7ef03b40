/*
 * Begins an analyser's run and names its report files. The image path is needed only until the
 * image is open; dst goes back to the caller.
 */
#include "analyzer.h"

#include <cstdio>

namespace framework {

void start_analysis(int argc, char **argv, const char *banner, const char *title, char *dst) {
    char src[path_size];
    scan_analyzer_args(argc, argv, banner, src, dst);
    if (!rom_open(src, title))
        error_exit("Invalid ROM-Image file - %s", src);
}

void report_file_name(char (&file)[path_size], const char *name, view v) {
    // A view other than text and csv gets ".json".
    const char *extension = v == view::text ? ".txt" : v == view::csv ? ".csv" : ".json";
    std::snprintf(file, sizeof file, "%s%s", name, extension);
}

}  // namespace framework
