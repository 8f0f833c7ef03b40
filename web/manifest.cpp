// vlwebmanifest: writes manifest.js, everything the page knows of the suite,
// taken from the programs' own sources so that the page lists nothing by
// hand: the programs it carries (programs/NAME.js), the cartridges with the
// 21-byte internal-header title by which an image is told apart, the
// analysers that read each cartridge in the order the page runs them, the
// games on it and their reports in the order written, the report holding
// the encounter map and, per map block, the report of the groups its cells
// name; and the decoders with their game.
//   vlwebmanifest manifest.js PROGRAM...
#include "framework/files.h"
#include "analyzers/game12/game12.h"
#include "analyzers/game3/game3.h"
#include "analyzers/game5/game5.h"
#include "analyzers/game6/game6.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct game {
    const char *number;                 // "6": the exporter reads it with option -6
    std::vector<const char *> reports;  // in the order written
};

struct cartridge {
    const char *choice;  // the page's name of the cartridge in its list of games
    const char *title;   // 21 bytes
    std::vector<const char *> analyzers;
    std::vector<game> games;
    // The encounter groups named by map block k are those of
    // group_reports[k], or of group_reports[0] for every block.
    std::vector<std::string> group_reports;
};

template <class Entry, std::size_t N = std::dynamic_extent>
std::vector<const char *> names_of(std::span<const Entry, N> entries) {
    std::vector<const char *> names;
    for (const Entry &e : entries)
        names.push_back(e.name);
    return names;
}

// Game 1's regions of the shared map are labelled "...(I)", game 2's "...(II)".
std::vector<std::string> game12_group_reports() {
    std::vector<std::string> reports;
    for (const framework::map_region &r : game12::map_regions) {
        std::size_t length = std::strlen(r.label);
        bool first = length >= 3 && std::strcmp(r.label + length - 3, "(I)") == 0;
        reports.push_back(first ? "vl1monenc" : "vl2monenc");
    }
    return reports;
}

void write_list(std::FILE *out, const std::vector<const char *> &items) {
    std::fputc('[', out);
    for (std::size_t k = 0; k < items.size(); ++k)
        std::fprintf(out, "%s\"%s\"", k == 0 ? "" : ", ", items[k]);
    std::fputc(']', out);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vlwebmanifest manifest.js PROGRAM...\n");
        return 1;
    }
    const cartridge cartridges[] = {
        {"6", game6::title, {"vl6analyzer"}, {{"6", names_of(game6::reports)}}, {"vl6monenc"}},
        {"5", game5::title, {"vl5analyzer"}, {{"5", names_of(game5::reports)}}, {"vl5monenc"}},
        {"3", game3::title, {"vl3analyzer"}, {{"3", names_of(game3::reports)}}, {"vl3monenc"}},
        {"12",
         game12::title,
         {"vl1analyzer", "vl2analyzer"},
         {{"1", names_of(game12::game1_reports)}, {"2", names_of(game12::game2_reports)}},
         game12_group_reports()},
    };
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Written by vlwebmanifest from the programs' sources: the programs of the\n"
                      "// page, the mark in the name of a file a run did not complete, the\n"
                      "// cartridges (title bytes of the internal header, analysers, games and\n"
                      "// their reports, the map's groups) and the decoders.\n"
                      "\"use strict\";\n"
                      "const vlManifest = {\n  programs: ");
    std::vector<const char *> programs(argv + 2, argv + argc);
    write_list(out, programs);
    std::fprintf(out, ",\n  exporter: \"vlexport\",\n  incompleteMark: \"%s\",\n  cartridges: [\n",
                 framework::incomplete_mark);
    for (const cartridge &c : cartridges) {
        std::fprintf(out, "    {choice: \"%s\", analyzers: ", c.choice);
        write_list(out, c.analyzers);
        std::fprintf(out, ",\n     title: [");
        for (std::size_t k = 0; k < std::strlen(c.title); ++k)
            std::fprintf(out, "%s0x%02X", k == 0 ? "" : ", ", static_cast<unsigned char>(c.title[k]));
        std::fprintf(out, "],\n     games: [");
        for (std::size_t g = 0; g < c.games.size(); ++g) {
            std::fprintf(out, "%s{game: \"%s\", reports: ", g == 0 ? "" : ",\n       ", c.games[g].number);
            write_list(out, c.games[g].reports);
            std::fputc('}', out);
        }
        std::fprintf(out, "],\n     groupReports: ");
        std::vector<const char *> groups;
        for (const std::string &r : c.group_reports)
            groups.push_back(r.c_str());
        write_list(out, groups);
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "  ],\n  decoders: [");
    bool first = true;
    for (const char *p : programs) {
        // vlNdecoder decodes the text of game N (N = 12: games 1 and 2).
        std::size_t length = std::strlen(p);
        if (length > 9 && std::strncmp(p, "vl", 2) == 0 && std::strcmp(p + length - 7, "decoder") == 0) {
            std::fprintf(out, "%s{program: \"%s\", choice: \"%.*s\"}", first ? "" : ", ", p,
                         static_cast<int>(length - 9), p + 2);
            first = false;
        }
    }
    std::fprintf(out, "],\n};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
