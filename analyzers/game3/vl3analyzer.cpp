// vl3analyzer: writes the report files of a game-3 cartridge image.
// The run: command line, image, tables, reports in the order written.
#include "game3.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game3;
    char dst[framework::path_size];
    framework::start_analysis(argc, argv, "VELMORANTIS 3 ROM-image analyzer", title, dst);

    tables t = read_tables();

    // The image stays open while writing: the names are read from it on
    // their first lookup, during the first report. The string list lies
    // after every table, so an image that ends before or inside it fails
    // there, leaving that first report created but empty.
    names *n = new_names();
    bool all_written = framework::write_reports<names, tables>(dst, reports, framework::view::text, *n, t);

    free_tables(t);
    return framework::finish_analysis(all_written, n);
}
