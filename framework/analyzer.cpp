#include "analyzer.h"

namespace framework {

void start_analysis(int argc, char **argv, const char *banner, const char *title, char *dst) {
    char src[path_size];
    scan_analyzer_args(argc, argv, banner, src, dst);
    if (!rom_open(src, title))
        error_exit("Invalid ROM-Image file - %s", src);
}

void read_byte_cells(std::int32_t *cells, std::int64_t offset, std::size_t count) {
    rom_read_records(offset, count, 1, [cells](const unsigned char *byte, std::size_t k) { cells[k] = byte[0]; });
}

}  // namespace framework
