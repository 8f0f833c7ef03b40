// The cartridges of the series, as the programs that work on the games'
// data see them (vlexport, vlimport, vldiff, the page's manifest): each by
// the title of its internal header, the file of the image's own facts and
// the games it holds, in the order their files are written. The games'
// reports come from each game's own list (framework/game.h).
#pragma once

#include "framework/game.h"

#include <cstddef>
#include <span>

namespace cartridges {

struct cartridge {
    const char *title;       // the 21 bytes of the internal header's title
    const char *facts_file;  // "vl6image.csv"
    std::span<const framework::game_data *const> games;
    // Where the cartridge's games share one map: the game whose encounter
    // groups the cells of each region name (else every cell names its own
    // game's).
    std::span<const int> map_region_games = {};
};

// The options that choose a game ("12356"), one a game, lowest first.
const char *choices();
// The help text's line of each of those options, lowest first: for a
// program that reads `what` ("image", "images"), "\t-1\tread the image as
// game 1".
std::span<const char *const> choice_help(const char *what);
// Ends the program for an image in which no game's title was found,
// naming the options that choose a game, in the cartridges' order ("-6,
// -5, -3, -1 or -2").
[[noreturn]] void no_title(const char *path);

extern const std::span<const cartridge> all;

// The cartridge that holds game number `number`; null for none.
const cartridge *holding(int number);

// What a data program reads: the cartridge of the image (by the game an
// option chose, or else by the title found first in it) and the games of
// it to read, all of them or the one chosen. found is false, and the
// cartridge null, when no game was chosen and no title is in the image;
// the program ends with "Invalid ROM-Image file - <path>" when the image
// cannot be opened.
struct opened {
    const cartridge *which;
    int only;  // the game chosen, or 0 for every game of the cartridge
};
opened open_image(const char *path, char choice);
// The same for an image in memory (framework::rom_open_bytes), which
// cannot fail to open.
opened open_bytes(const unsigned char *bytes, std::size_t size, char choice);

// The games of an opened image that are read, in order.
bool is_read(const opened &o, const framework::game_data &g);

}  // namespace cartridges
