// vl5analyzer: writes the report files of a game-5 cartridge image.
#include "game5.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game5;
    return framework::analyze(argc, argv, "VELMORANTIS 5 ROM-image analyzer", title, reports, read_tables, new_names,
                              free_tables);
}
