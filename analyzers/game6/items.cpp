// Game-6 items and spells. A spell's effect range is not in its own record:
// the record names one of 64 shared range records of four 10-bit bounds.
#include "game6.h"

#include "framework/analyzer.h"
#include "framework/bits.h"
#include "framework/report.h"
#include "framework/sjis.h"
#include "framework/spell_ranges.h"
#include "framework/table_report.h"

namespace game6 {

namespace {

// bonus_kind: which of 攻撃力 (1), 素早さ (2) and 守備力 (3) the bonus raises.
std::int32_t bonus_for(const item &i, int kind) { return i.bonus_kind == kind ? i.bonus : 0; }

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

int write_itemparam(const char *path, const item *table) {
    return framework::write_records(
        path, u8"No.      名前                   価格      値 攻撃力 守備力 素早さ かっこ\n"_sj, table, item_count,
        [](framework::report *out, int i, const item &it) {
            framework::report_print<"%03d(%02X): %-18s : %6ld, %6ld, %5d, %5d, %5d, %5d\n">(
                out, i, i, item_name(i), static_cast<long>(it.price), static_cast<long>(it.value),
                bonus_for(it, 1), bonus_for(it, 3), bonus_for(it, 2), it.style);
        });
}

int write_spellparam(const char *path, const spell *table) {
    return framework::write_ranged_spells<"%03d(%03X): %-20s :  %5d, %5d, %5d, %5d, %5d\n", spell_name>(
        path, u8"No.       名前                   消費MP 敵最小 敵最大 味最小 味最大\n"_sj, table, spell_count);
}

}  // namespace game6
