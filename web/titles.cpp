// vlwebtitles: writes titles.js, by which the page tells the games' images
// apart: the 21-byte internal-header title of each cartridge, taken from the
// analysers' own headers, and the analysers that read that cartridge, in
// the order the page runs them.
//   vlwebtitles titles.js
#include "analyzers/game12/game12.h"
#include "analyzers/game3/game3.h"
#include "analyzers/game5/game5.h"
#include "analyzers/game6/game6.h"

#include <cstdio>
#include <cstring>

namespace {

struct cartridge {
    const char *game;       // the page's name of the game choice
    const char *title;      // 21 bytes
    const char *analyzers;  // JavaScript array items
};

const cartridge cartridges[] = {
    {"6", game6::title, R"("vl6analyzer")"},
    {"5", game5::title, R"("vl5analyzer")"},
    {"3", game3::title, R"("vl3analyzer")"},
    {"12", game12::title, R"("vl1analyzer", "vl2analyzer")"},
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlwebtitles titles.js\n");
        return 1;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by vlwebtitles from the analysers' sources: the title bytes of each\n"
                      "// cartridge's internal header and the analysers that read it.\n"
                      "\"use strict\";\n"
                      "const vlCartridges = [\n");
    for (const cartridge &c : cartridges) {
        std::fprintf(out, "  {game: \"%s\", analyzers: [%s], title: [", c.game, c.analyzers);
        for (std::size_t k = 0; k < std::strlen(c.title); ++k)
            std::fprintf(out, "%s0x%02X", k == 0 ? "" : ", ", static_cast<unsigned char>(c.title[k]));
        std::fprintf(out, "]},\n");
    }
    std::fprintf(out, "];\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
