// Writes a synthetic game-6 cartridge image with invented contents:
//   vl6mkdemo image-file [-c] [-7|-n]
// -c puts a 512-byte copier header in front; -7 places the internal header
// at 0x7FC0, -n leaves the title out.
#include "romgen.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char **argv) {
    const char *path = nullptr;
    bool copier = false;
    romgen::header_at where = romgen::header_at::ffc0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-c") == 0)
            copier = true;
        else if (std::strcmp(argv[i], "-7") == 0)
            where = romgen::header_at::x7fc0;
        else if (std::strcmp(argv[i], "-n") == 0)
            where = romgen::header_at::none;
        else
            path = argv[i];
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: vl6mkdemo image-file [-c] [-7|-n]\n");
        return 1;
    }
    try {
        romgen::bytes rom = romgen::game6::demo_image(where);
        romgen::write_file(path, copier ? romgen::with_copier_header(rom) : rom);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vl6mkdemo: %s\n", e.what());
        return 1;
    }
    return 0;
}
