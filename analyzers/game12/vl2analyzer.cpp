// vl2analyzer: writes the report files of game 2 of the shared cartridge.
#include "game12.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game12;
    return framework::analyze<names, tables>(
        argc, argv, "VELMORANTIS 2 ROM-image analyzer", title, game2_reports, [] { return read_tables(game2); },
        [] { return new_names(game2); }, free_tables);
}
