// vlexport: writes the image's own facts (vlNimage.csv) and every report
// of an image's game as CSV with the data package that describes them
// (vlN.datapackage.json), with -j one JSON document per game and with -s
// one SQL file per game, from the same report descriptions as the
// analysers' text.
//
// The run: command line, image (its cartridge found by its title, or a
// game chosen), the image's facts, the tables of every game of the
// cartridge that is read, the files in order, the exit status.
#include "cartridges.h"
#include "package.h"

#include "framework/analyzer.h"
#include "framework/export.h"
#include "framework/image_facts.h"

#include <cstdio>
#include <cstring>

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
void write_json_document(framework::report *out, const framework::game_data &game, framework::game_run *run,
                         const framework::image_facts &facts) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", game.number);
    framework::report_text(out, "{\"game\": ");
    framework::report_text(out, number);
    framework::report_text(out, ",\n\"image\": ");
    framework::write_image_facts(out, framework::view::json, facts);
    framework::report_text(out, ",\n\"reports\": {");
    for (std::size_t k = 0; k < game.reports.size(); ++k) {
        framework::report_text(out, k == 0 ? "\n\"" : ",\n\"");
        framework::report_text(out, game.reports[k].name);
        framework::report_text(out, "\": ");
        game.write(run, k, out, framework::view::json);
    }
    framework::report_text(out, "}}\n");
}

// The files of one game: its reports as CSV (those not written yet), its
// data package, with json its document and with sql its SQL file. True
// when every file was written.
bool write_game(const char *dst, bool json, bool sql, const cartridges::cartridge &cart,
                const framework::game_data &game, framework::game_run *run, const framework::image_facts &facts,
                written_files &written) {
    bool all_written = true;
    for (std::size_t k = 0; k < game.reports.size(); ++k) {
        if (already_written(written, game.reports[k].name))
            continue;
        char file[framework::path_size];
        framework::report_file_name(file, game.reports[k].name, framework::view::csv);
        if (!framework::write_report_file(dst, file, [&](framework::report *out) {
                game.write(run, k, out, framework::view::csv);
            }))
            all_written = false;
    }
    auto write_file = [&](const char *suffix, auto fill) {
        char file[framework::path_size];
        std::snprintf(file, sizeof file, "vl%d%s", game.number, suffix);
        if (!framework::write_report_file(dst, file, fill))
            all_written = false;
    };
    write_file(".datapackage.json",
               [&](framework::report *out) { cartridges::write_data_package(out, cart, game); });
    if (json)
        write_file(".json", [&](framework::report *out) { write_json_document(out, game, run, facts); });
    if (sql)
        write_file(".sql", [&](framework::report *out) { cartridges::write_sql(out, cart, game, run, facts); });
    return all_written;
}

// The help text's lines after the game options'.
const char *const own_help_lines[] = {
    "\t-j\talso write a JSON document of each game",
    "\t-s\talso write a SQL file of each game",
};

}  // namespace

int main(int argc, char **argv) {
    char src[framework::path_size];
    char dst[framework::path_size];
    std::vector<const char *> help_lines(cartridges::choice_help("image").begin(), cartridges::choice_help("image").end());
    help_lines.insert(help_lines.end(), std::begin(own_help_lines), std::end(own_help_lines));
    framework::command_line cl =
        framework::scan_analyzer_options(argc, argv, "VELMORANTIS ROM-image exporter", cartridges::choices(), "js",
                                         help_lines.data(), static_cast<int>(help_lines.size()), src, dst);
    bool json = (cl.switches & 1) != 0;
    bool sql = (cl.switches & 2) != 0;

    cartridges::opened image = cartridges::open_image(src, cl.choice);
    if (image.which == nullptr)
        cartridges::no_title(src);

    // The image's facts come first: they tell most about an image that is
    // cut short or damaged, whose tables cannot be read. Every table of
    // every game is then built before the first report is written, so a
    // fatal read leaves no report of this run behind; the names are read
    // on their first lookup, while the files are written.
    framework::image_facts facts = framework::read_image_facts();
    bool all_written = framework::write_report_file(dst, image.which->facts_file, [&](framework::report *out) {
        framework::write_image_facts(out, framework::view::csv, facts);
    });
    framework::game_run *runs[4] = {};
    const std::span<const framework::game_data *const> games = image.which->games;
    for (std::size_t g = 0; g < games.size(); ++g)
        if (cartridges::is_read(image, *games[g]))
            runs[g] = games[g]->start();
    written_files written{};
    for (std::size_t g = 0; g < games.size(); ++g) {
        if (runs[g] == nullptr)
            continue;
        all_written = write_game(dst, json, sql, *image.which, *games[g], runs[g], facts, written) && all_written;
        games[g]->finish(runs[g]);
    }
    return framework::finish_analysis(all_written);
}
