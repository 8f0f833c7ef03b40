#include "cartridges.h"

#include "analyzers/game12/game12.h"
#include "analyzers/game3/game3.h"
#include "analyzers/game5/game5.h"
#include "analyzers/game6/game6.h"

#include "framework/cli.h"
#include "framework/rom_image.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cartridges {

namespace {

const framework::game_data *const game6_games[] = {&game6::data};
const framework::game_data *const game5_games[] = {&game5::data};
const framework::game_data *const game3_games[] = {&game3::data};
const framework::game_data *const game12_games[] = {&game12::game1_data, &game12::game2_data};

const cartridge list[] = {
    {game6::title, "vl6image.csv", game6_games},
    {game5::title, "vl5image.csv", game5_games},
    {game3::title, "vl3image.csv", game3_games},
    {game12::title, "vl12image.csv", game12_games, game12::map_region_games},
};

}  // namespace

const char *choices() {
    static char letters[16];
    if (letters[0] == '\0') {
        std::size_t n = 0;
        for (int number = 0; number <= 9; ++number)
            if (holding(number) != nullptr && n + 1 < sizeof letters)
                letters[n++] = static_cast<char>('0' + number);
    }
    return letters;
}

std::span<const char *const> choice_help(const char *what) {
    // Made once for each text of what (a program uses one).
    static std::map<std::string, std::pair<std::vector<std::string>, std::vector<const char *>>> made;
    auto &[lines, pointers] = made[what];
    if (lines.empty()) {
        for (const char *c = choices(); *c != '\0'; ++c) {
            char line[80];
            std::snprintf(line, sizeof line, "\t-%c\tread the %s as game %c", *c, what, *c);
            lines.emplace_back(line);
        }
        for (const std::string &line : lines)
            pointers.push_back(line.c_str());
    }
    return pointers;
}

void no_title(const char *path) {
    std::size_t count = 0;
    for (const cartridge &c : list)
        count += c.games.size();
    char options[64] = "";
    std::size_t used = 0, k = 0;
    for (const cartridge &c : list)
        for (const framework::game_data *g : c.games) {
            int n = std::snprintf(options + used, sizeof options - used, "%s-%d", k == 0 ? "" : k + 1 == count ? " or " : ", ",
                                  g->number);
            if (n > 0 && used + static_cast<std::size_t>(n) < sizeof options)
                used += static_cast<std::size_t>(n);
            ++k;
        }
    framework::error_exit("No game's title in the ROM-Image file, choose the game with %s - %s", options, path);
}

const std::span<const cartridge> all = list;

const cartridge *holding(int number) {
    for (const cartridge &c : list)
        for (const framework::game_data *g : c.games)
            if (g->number == number)
                return &c;
    return nullptr;
}

namespace {

// Opens the image of path (a file) or of bytes, by the game chosen or by
// the first title found.
opened open(const char *path, const unsigned char *bytes, std::size_t size, char choice) {
    // A chosen game is read as its analyser reads it: its own title is
    // searched for, and without it the image has no header. Otherwise the
    // title found first tells the cartridge.
    if (choice != 0) {
        int number = choice - '0';
        const cartridge *c = holding(number);
        bool opened_it = c != nullptr && (bytes != nullptr ? framework::rom_open_bytes(bytes, size, c->title)
                                                           : framework::rom_open(path, c->title));
        if (!opened_it)
            framework::error_exit("Invalid ROM-Image file - %s", path);
        return {c, number};
    }
    const char *titles[std::size(list)];
    for (std::size_t k = 0; k < std::size(list); ++k)
        titles[k] = list[k].title;
    int count = static_cast<int>(std::size(titles));
    int found = bytes != nullptr ? framework::rom_open_first_bytes(bytes, size, titles, count)
                                 : framework::rom_open_first(path, titles, count);
    if (found == -2)
        framework::error_exit("Invalid ROM-Image file - %s", path);
    return {found >= 0 ? &list[found] : nullptr, 0};
}

}  // namespace

opened open_image(const char *path, char choice) { return open(path, nullptr, 0, choice); }

opened open_bytes(const unsigned char *bytes, std::size_t size, char choice) {
    static const unsigned char none[1] = {};
    return open("", bytes != nullptr ? bytes : none, size, choice);
}

bool is_read(const opened &o, const framework::game_data &g) { return o.only == 0 || o.only == g.number; }

}  // namespace cartridges
