// vlexport: writes every report of an image's game as CSV, the image's own
// facts (vlNimage.csv), and with -j one JSON document per game, from the
// same report descriptions as the analysers' text.
//
// The run: command line, image (the game found by its title, or chosen),
// the tables of every game of the cartridge, the image's facts, the files
// in order, the exit status.
#include "analyzers/game12/game12.h"
#include "analyzers/game3/game3.h"
#include "analyzers/game5/game5.h"
#include "analyzers/game6/game6.h"

#include "framework/analyzer.h"
#include "framework/export.h"
#include "framework/image_facts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// The report files written so far: the cartridge of games 1 and 2 has
// the map of both in each game's list, and it is written once.
struct written_files {
    const char *names[16];
    int count;
};

bool already_written(written_files &written, const char *name) {
    for (int i = 0; i < written.count; ++i)
        if (std::strcmp(written.names[i], name) == 0)
            return true;
    if (written.count < static_cast<int>(std::size(written.names)))
        written.names[written.count++] = name;
    return false;
}

// The JSON document of one game: {"game": N, "image": {facts}, "reports":
// {"NAME": {"columns": [...], "rows": [...]}, ...}}.
template <typename Names, typename Tables>
void write_json_document(framework::report *out, int game, const framework::image_facts &facts,
                         std::span<const framework::report_entry<Names, Tables>> reports, Names &names,
                         const Tables &tables) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", game);
    framework::report_text(out, "{\"game\": ");
    framework::report_text(out, number);
    framework::report_text(out, ",\n\"image\": ");
    framework::write_image_facts(out, framework::view::json, facts);
    framework::report_text(out, ",\n\"reports\": {");
    bool first = true;
    for (const framework::report_entry<Names, Tables> &entry : reports) {
        framework::report_text(out, first ? "\n\"" : ",\n\"");
        first = false;
        framework::report_text(out, entry.name);
        framework::report_text(out, "\": ");
        entry.write(out, framework::view::json, names, tables);
    }
    framework::report_text(out, "}}\n");
}

// One game of the cartridge: its tables and names, built before any file
// is written, and its files.
template <typename Names, typename Tables>
struct game_run {
    int game;
    std::span<const framework::report_entry<Names, Tables>> reports;
    Tables tables;
    Names *names;

    // True when every file was written.
    bool write(const char *dst, bool json, const framework::image_facts &facts, written_files &written) {
        bool all_written = true;
        for (const framework::report_entry<Names, Tables> &entry : reports) {
            if (already_written(written, entry.name))
                continue;
            char file[framework::path_size];
            framework::report_file_name(file, entry.name, framework::view::csv);
            if (!framework::write_report_file(dst, file, [&](framework::report *out) {
                    entry.write(out, framework::view::csv, *names, tables);
                }))
                all_written = false;
        }
        if (json) {
            char file[framework::path_size];
            std::snprintf(file, sizeof file, "vl%d.json", game);
            if (!framework::write_report_file(dst, file, [&](framework::report *out) {
                    write_json_document(out, game, facts, reports, *names, tables);
                }))
                all_written = false;
        }
        return all_written;
    }
};

template <typename Names, typename Tables, std::size_t N>
game_run<Names, Tables> run_of(int game, const framework::report_entry<Names, Tables> (&reports)[N], Tables tables,
                               Names *names) {
    return {game, reports, tables, names};
}

// The cartridges, each by the title in its internal header and the games
// it holds.
enum cartridge { cartridge6, cartridge5, cartridge3, cartridge12 };
const char *const titles[] = {game6::title, game5::title, game3::title, game12::title};
const char *const image_files[] = {"vl6image.csv", "vl5image.csv", "vl3image.csv", "vl12image.csv"};

cartridge cartridge_of(char game) {
    switch (game) {
    case '6':
        return cartridge6;
    case '5':
        return cartridge5;
    case '3':
        return cartridge3;
    default:
        return cartridge12;
    }
}

const char *const help_lines[] = {
    "\t-1\tread the image as game 1",
    "\t-2\tread the image as game 2",
    "\t-3\tread the image as game 3",
    "\t-5\tread the image as game 5",
    "\t-6\tread the image as game 6",
    "\t-j\talso write a JSON document of each game",
};

}  // namespace

int main(int argc, char **argv) {
    char src[framework::path_size];
    char dst[framework::path_size];
    framework::command_line cl =
        framework::scan_analyzer_options(argc, argv, "VELMORANTIS ROM-image exporter", "12356", "j", help_lines,
                                         static_cast<int>(std::size(help_lines)), src, dst);
    bool json = (cl.switches & 1) != 0;

    // A chosen game is read as its analyser reads it: its own title is
    // searched for, and without it the image has no header. Otherwise the
    // title found first tells the game.
    cartridge which;
    if (cl.choice != 0) {
        which = cartridge_of(cl.choice);
        if (!framework::rom_open(src, titles[which]))
            framework::error_exit("Invalid ROM-Image file - %s", src);
    } else {
        int found = framework::rom_open_first(src, titles, static_cast<int>(std::size(titles)));
        if (found == -2)
            framework::error_exit("Invalid ROM-Image file - %s", src);
        if (found == -1)
            framework::error_exit("No game's title in the ROM-Image file, choose the game with -6, -5, -3, -1 or -2 - %s",
                                  src);
        which = static_cast<cartridge>(found);
    }
    bool game1 = which == cartridge12 && cl.choice != '2';
    bool game2 = which == cartridge12 && cl.choice != '1';

    // Every table of every game is built before the first file is written,
    // so a fatal read leaves no file of this run behind; the names are read
    // on their first lookup, while the files are written.
    game6::tables t6{};
    game5::tables t5{};
    game3::tables t3{};
    game12::tables t1{};
    game12::tables t2{};
    if (which == cartridge6)
        t6 = game6::read_tables();
    if (which == cartridge5)
        t5 = game5::read_tables();
    if (which == cartridge3)
        t3 = game3::read_tables();
    if (game1)
        t1 = game12::read_tables(game12::game1);
    if (game2)
        t2 = game12::read_tables(game12::game2);
    framework::image_facts facts = framework::read_image_facts();

    bool all_written = framework::write_report_file(dst, image_files[which], [&](framework::report *out) {
        framework::write_image_facts(out, framework::view::csv, facts);
    });
    written_files written{};
    if (which == cartridge6) {
        auto run = run_of(6, game6::data_reports, t6, game6::new_names());
        all_written = run.write(dst, json, facts, written) && all_written;
        game6::free_tables(t6);
        std::free(run.names);
    }
    if (which == cartridge5) {
        auto run = run_of(5, game5::data_reports, t5, game5::new_names());
        all_written = run.write(dst, json, facts, written) && all_written;
        game5::free_tables(t5);
        std::free(run.names);
    }
    if (which == cartridge3) {
        auto run = run_of(3, game3::data_reports, t3, game3::new_names());
        all_written = run.write(dst, json, facts, written) && all_written;
        game3::free_tables(t3);
        std::free(run.names);
    }
    if (game1) {
        auto run = run_of(1, game12::game1_data_reports, t1, game12::new_names(game12::game1));
        all_written = run.write(dst, json, facts, written) && all_written;
        game12::free_tables(t1);
        std::free(run.names);
    }
    if (game2) {
        auto run = run_of(2, game12::game2_data_reports, t2, game12::new_names(game12::game2));
        all_written = run.write(dst, json, facts, written) && all_written;
        game12::free_tables(t2);
        std::free(run.names);
    }
    return framework::finish_analysis(all_written);
}
