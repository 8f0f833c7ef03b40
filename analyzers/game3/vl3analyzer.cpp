// vl3analyzer: writes the report files of a game-3 cartridge image.
#include "game3.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game3;
    return framework::analyze(argc, argv, "VELMORANTIS 3 ROM-image analyzer", title, reports, read_tables, new_names,
                              free_tables);
}
