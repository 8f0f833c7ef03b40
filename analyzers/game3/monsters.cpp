// Game-3 monster table: 160 bit-packed records of 37 bytes, and the reports
// of the monsters' numbers, resistances and item drops.
#include "game3.h"
#include "layouts.h"

#include "framework/analyzer.h"
#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game3 {

void unpack_monster(const unsigned char *b, monster *m) { framework::unpack(b, m); }

monster *read_monsters() { return framework::read_table<monster>(monster_place); }

}  // namespace game3
