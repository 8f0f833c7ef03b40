// Game-6 items and spells. A spell's effect range is not in its own record:
// the record names one of 64 shared range records of four 10-bit bounds.
#include "game6.h"

#include "framework/analyzer.h"
#include "framework/bits.h"
#include "framework/report.h"
#include "framework/sjis.h"
#include "framework/spell_ranges.h"

namespace game6 {

namespace {

// Bits 5-0 of byte 11 of a spell record name its range record.
int spell_range(const unsigned char *b) { return b[11] & 0x3F; }

void unpack_spell(const unsigned char *b, spell *s) { s->mp_cost = b[3] & 0x3F; }

}  // namespace

void unpack_item(const unsigned char *b, item *i) {
    i->price = framework::le24(b + 2);
    i->bonus_kind = b[6];
    i->bonus = framework::le16(b + 7);
    // Two's complement 16 bits: 0xFFFF is -1.
    i->style = static_cast<std::int16_t>(static_cast<std::uint16_t>(framework::le16(b + 9)));
    i->value = framework::le24(b + 23);
}

void unpack_range(const unsigned char *b, spell *s) { framework::unpack_range_bounds(b, s); }

item *read_items() {
    return framework::read_records<item, unpack_item>(item_offset, item_count, item_record_size);
}

spell *read_spells() {
    return framework::read_ranged_spells<spell, unpack_range, spell_range, unpack_spell>(
        range_offset, range_count, range_record_size, spell_offset, spell_count, spell_record_size);
}

}  // namespace game6
