// vl6analyzer: writes the report files of a game-6 cartridge image.
// The run: command line, image, tables, reports in the order written.
#include "game6.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game6;
    char dst[framework::path_size];
    framework::start_analysis(argc, argv, "VELMORANTIS 6 ROM-image analyzer", title, dst);

    // Every table is built before the first report is written, so a fatal
    // read leaves no report of this run behind.
    tables t = read_tables();

    // The image stays open while writing: the names are read from it on
    // their first lookup.
    names *n = new_names();
    bool all_written = framework::write_reports<names, tables>(dst, reports, framework::view::text, *n, t);

    free_tables(t);
    return framework::finish_analysis(all_written, n);
}
