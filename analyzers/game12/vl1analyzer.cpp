// vl1analyzer: writes the report files of game 1 of the shared cartridge.
#include "game12.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game12;
    return framework::analyze<names, tables>(
        argc, argv, "VELMORANTIS 1 ROM-image analyzer", title, game1_reports, [] { return read_tables(game1); },
        [] { return new_names(game1); }, free_tables);
}
