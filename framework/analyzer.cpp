#include "analyzer.h"

namespace framework {

void start_analysis(int argc, char **argv, const char *banner, const char *title, char *dst) {
    char src[path_size];
    scan_analyzer_args(argc, argv, banner, src, dst);
    if (!rom_open(src, title))
        error_exit("Invalid ROM-Image file - %s", src);
}

}  // namespace framework
