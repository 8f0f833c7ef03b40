// Game-3 items and spells. A spell's effect range is not in its own record:
// the record names one of 50 shared range records of four 10-bit bounds.
#include "game3.h"

#include "framework/bits.h"
#include "framework/analyzer.h"
#include "framework/report.h"
#include "framework/sjis.h"
#include "framework/spell_ranges.h"
#include "framework/table_report.h"

namespace game3 {

namespace {

// bonus_kind: which statistic the bonus raises. 1 攻撃力, 2 素早さ,
// 3 守備力, 4 賢さ, 5 運, 6 体力; any other kind raises none.
std::int32_t bonus_for(const item &i, int kind) { return i.bonus_kind == kind ? i.bonus : 0; }

// Byte 18 of a spell record names its range record; a number past the 50
// records names none, and the spell's bounds stay zero.
int spell_range(const unsigned char *b) { return b[18]; }

void unpack_spell(const unsigned char *b, spell *s) {
    s->name_index = framework::le16(b);
    s->mp_cost = b[21] >> 2;
}

}  // namespace

void unpack_item(const unsigned char *b, item *i) {
    i->name_index = framework::le16(b);
    i->price = framework::le24(b + 10);
    i->bonus = framework::le16(b + 4);
    i->bonus_kind = b[3];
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
        path, u8"No.      名前                   価格 攻撃力 守備力 素早さ   体力   賢さ     運\n"_sj, table,
        item_count, [](framework::report *out, int i, const item &it) {
            framework::report_print<"%03d(%02X): %-18s : %6ld, %5d, %5d, %5d, %5d, %5d, %5d\n">(
                out, i, i, item_name(i), static_cast<long>(it.price), bonus_for(it, 1), bonus_for(it, 3),
                bonus_for(it, 2), bonus_for(it, 6), bonus_for(it, 4), bonus_for(it, 5));
        });
}

int write_spellparam(const char *path, const spell *table) {
    return framework::write_ranged_spells<"%03d(%03X): %-18s :  %5d, %5d, %5d, %5d, %5d\n", spell_name>(
        path, u8"No.       名前                 消費MP 敵最小 敵最大 味最小 味最大\n"_sj, table, spell_count);
}

}  // namespace game3
