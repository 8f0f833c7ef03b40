// Game-3 items and spells. A spell's effect range is not in its own record:
// the record names one of 50 shared range records of four 10-bit bounds.
#include "game3.h"

#include "framework/bits.h"
#include "framework/analyzer.h"
#include "framework/report.h"
#include "framework/sjis.h"
#include "framework/spell_ranges.h"

namespace game3 {

namespace {

// Byte 18 of a spell record names its range record; a number past the 50
// records names none, and the spell's bounds stay zero.
int spell_range(const unsigned char *b) { return b[18]; }

void unpack_spell(const unsigned char *b, spell *s) {
    s->mp_cost = b[21] >> 2;
}

}  // namespace

void unpack_item(const unsigned char *b, item *i) {
    i->price = framework::le24(b + 10);
    i->bonus_kind = b[3];
    i->bonus = framework::le16(b + 4);
}

void unpack_range(const unsigned char *b, spell *s) { framework::unpack_range_bounds(b, s); }

item *read_items() {
    return framework::read_records<item, unpack_item>(item_offset, item_count, item_record_size);
}

spell *read_spells() {
    return framework::read_ranged_spells<spell, unpack_range, spell_range, unpack_spell>(
        range_offset, range_count, range_record_size, spell_offset, spell_count, spell_record_size);
}

}  // namespace game3
