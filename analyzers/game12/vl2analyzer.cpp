// vl2analyzer: writes the report files of game 2 of the shared cartridge.
// The run: command line, image, tables, reports in the order written.
#include "game12.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game12;
    char dst[framework::path_size];
    framework::start_analysis(argc, argv, "VELMORANTIS 2 ROM-image analyzer", title, dst);

    // Every table is built before the first report is written, so an image
    // too short for them fails before any report is created. The names are
    // read later, while the reports are written: the image stays open.
    tables t = read_tables(game2);
    names *n = new_names(game2);
    bool all_written = framework::write_reports<names, tables>(dst, game2_reports, framework::view::text, *n, t);

    free_tables(t);
    return framework::finish_analysis(all_written, n);
}
