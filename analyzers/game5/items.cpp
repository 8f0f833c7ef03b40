// Game-5 items and spells. An item's price is a base and a power of ten; a
// spell's range is not stored with the spell but in one of 64 shared range
// pairs, which a table of the program assigns to the spells.
#include "game5.h"

#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

#include <array>

namespace game5 {

namespace {

// A low end code of 254 stands for 300, which does not fit a byte.
constexpr unsigned low_end_300 = 254;

struct pair_run {
    int first_spell;
    int last_spell;
    int first_pair;  // the pair of first_spell; the run counts up from it
    bool counting;   // false: every spell of the run uses first_pair
};

// The spells that have a range pair of their own; all others use pair 0.
// Pairs 19-21, 48, 54 and 56-63 are stored but no spell uses them.
constexpr pair_run pair_runs[] = {
    {1, 18, 1, true},      {28, 28, 49, false},   {39, 39, 13, false},   {40, 40, 14, false},
    {42, 42, 15, false},   {57, 71, 22, true},    {80, 80, 50, false},   {90, 91, 37, false},
    {92, 93, 38, false},   {96, 96, 39, false},   {97, 97, 40, false},   {139, 141, 51, true},
    {142, 148, 41, true},  {165, 165, 55, false}, {213, 213, 37, false}, {214, 214, 26, false},
    {216, 216, 8, false},
};

constexpr std::array<int, spell_count> build_pairs() {
    std::array<int, spell_count> pairs{};
    for (const pair_run &r : pair_runs)
        for (int s = r.first_spell; s <= r.last_spell; ++s)
            pairs[s] = r.counting ? r.first_pair + (s - r.first_spell) : r.first_pair;
    return pairs;
}

constexpr std::array<int, spell_count> spell_pairs = build_pairs();

}  // namespace

// The exponent byte's bits 1-0 are the power of ten. A base of 0 gives the
// exponent bits themselves, 0 to 3.
std::int32_t item_price(unsigned base, unsigned exponent_byte) {
    unsigned e = exponent_byte & 0x03;
    if ((base & 0xFF) == 0)
        return static_cast<std::int32_t>(e);
    std::int32_t price = static_cast<std::int32_t>(base & 0xFF);
    for (unsigned k = 0; k < e; ++k)
        price *= 10;
    return price;
}

// Byte 0 is the low end's code, byte 1 the width.
void unpack_range(const unsigned char *record, spell *out) {
    unsigned low_code = record[0];
    unsigned width = record[1];
    std::int32_t low = low_code == low_end_300 ? 300 : static_cast<std::int32_t>(low_code);
    out->range_min = low;
    out->range_max = width == 0 ? low : low + static_cast<std::int32_t>(width) - 1;
}

int spell_range_pair(int s) {
    if (s < 0 || s >= spell_count)
        return 0;
    return spell_pairs[s];
}

item *read_items() {
    auto *table = static_cast<item *>(framework::alloc_table(item_count, sizeof(item)));
    unsigned char rise[item_count];
    unsigned char base[item_count];
    unsigned char exponent[item_count];
    framework::rom_read(rise, rise_offset, sizeof rise);
    framework::rom_read(base, price_base_offset, sizeof base);
    framework::rom_read(exponent, price_exponent_offset, sizeof exponent);
    for (int i = 0; i < item_count; ++i) {
        table[i].price = item_price(base[i], exponent[i]);
        table[i].rise = rise[i];
    }
    return table;
}

spell *read_spells() {
    unsigned char records[range_count * range_record_size];
    framework::rom_read(records, range_offset, sizeof records);
    spell ranges[range_count]{};
    for (int p = 0; p < range_count; ++p)
        unpack_range(records + p * range_record_size, &ranges[p]);

    unsigned char mp_costs[spell_count];
    framework::rom_read(mp_costs, mp_cost_offset, sizeof mp_costs);
    auto *table = static_cast<spell *>(framework::alloc_table(spell_count, sizeof(spell)));
    for (int s = 0; s < spell_count; ++s) {
        table[s] = ranges[spell_range_pair(s)];
        table[s].mp_cost = mp_costs[s];
    }
    return table;
}

}  // namespace game5
