// Writes a synthetic cartridge image with invented contents:
//   vlmkdemo game image-file [-c] [-7|-n]
// game is the game's number (6, ...); -c puts a 512-byte copier header in
// front; -7 places the internal header at 0x7FC0, -n leaves the title out.
//   vlmkdemo --list
// prints a line per demo image: its game and the analysers that read it.
#include "demos.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const romgen::demo &d : romgen::demos) {
            std::printf("%s", d.game);
            for (const char *a : d.analyzers)
                if (a != nullptr)
                    std::printf(" %s", a);
            std::printf("\n");
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const romgen::demo *game = nullptr;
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
        else if (game == nullptr)
            game = romgen::find_demo(argv[i]);
        else
            path = argv[i];
    }
    if (game == nullptr || path == nullptr) {
        std::fprintf(stderr, "usage: vlmkdemo game image-file [-c] [-7|-n]\ngames:");
        for (const romgen::demo &d : romgen::demos)
            std::fprintf(stderr, " %s", d.game);
        std::fprintf(stderr, "\n");
        return 1;
    }
    try {
        romgen::bytes rom = game->image(where);
        romgen::write_file(path, copier ? romgen::with_copier_header(rom) : rom);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vlmkdemo: %s\n", e.what());
        return 1;
    }
    return 0;
}
