// Game-6 items and spells. A spell's effect range is not in its own record:
// the record names one of 64 shared range records of four 10-bit bounds.
#include "game6.h"
#include "layouts.h"

#include "framework/analyzer.h"
#include "framework/report.h"
#include "framework/sjis.h"
#include "framework/spell_ranges.h"

namespace game6 {

void unpack_item(const unsigned char *b, item *i) { framework::unpack(b, i); }

void unpack_range(const unsigned char *b, spell *s) { framework::unpack_via(b, s, spell_range); }

item *read_items() { return framework::read_table<item>(item_place); }

spell *read_spells() { return framework::read_ranged_spells<spell>(spell_place, spell_range); }

}  // namespace game6
