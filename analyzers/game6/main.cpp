// vl6analyzer: writes the report files of a game-6 cartridge image.
#include "game6.h"

int main(int argc, char **argv) { return game6::run(argc, argv); }
