// Game-5 monster table: 235 bit-packed records of 25 bytes, and the reports
// of the monsters' numbers, resistances and item drops.
#include "game5.h"
#include "layouts.h"

#include "framework/analyzer.h"
#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game5 {

std::int64_t hp_value(std::int64_t raw, std::int64_t) {
    if (raw == 2045)
        return 9000;
    if (raw == 2046)
        return 4500;
    return raw;
}

bool hp_bits(std::int64_t value, std::int64_t, std::int64_t, std::int64_t *raw, const char **why) {
    if (value == 9000 || value == 4500) {
        *raw = value == 9000 ? 2045 : 2046;
        return true;
    }
    if (value == 2045 || value == 2046) {
        *why = "2045 and 2046 stand for 9000 and 4500";
        return false;
    }
    if (value < 0 || value > 2047) {
        *why = "HP are 0-2047, 4500 or 9000";
        return false;
    }
    *raw = value;
    return true;
}

void unpack_monster(const unsigned char *b, monster *m) { framework::unpack(b, m); }

monster *read_monsters() { return framework::read_table<monster>(monster_place); }

}  // namespace game5
