// vl1analyzer: writes the report files of game 1 of the shared cartridge.
#include "game12.h"

int main(int argc, char **argv) { return game12::run(argc, argv, game12::game1); }
