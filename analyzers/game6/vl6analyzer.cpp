// vl6analyzer: writes the report files of a game-6 cartridge image.
#include "game6.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game6;
    return framework::analyze(argc, argv, "VELMORANTIS 6 ROM-image analyzer", title, reports, read_tables, new_names,
                              free_tables);
}
