// vl3analyzer: writes the report files of a game-3 cartridge image.
#include "game3.h"

int main(int argc, char **argv) { return game3::run(argc, argv); }
