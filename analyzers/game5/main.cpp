// vl5analyzer: writes the report files of a game-5 cartridge image.
#include "game5.h"

int main(int argc, char **argv) { return game5::run(argc, argv); }
