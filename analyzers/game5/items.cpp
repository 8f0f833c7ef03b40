// Game-5 items and spells. An item's price is a base and a power of ten; a
// spell's range is not stored with the spell but in one of 64 shared range
// pairs, which a table of the program assigns to the spells.
#include "game5.h"
#include "layouts.h"

#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"


namespace game5 {

std::int64_t price_value(std::int64_t raw, std::int64_t) {
    std::int64_t base = raw & 0xFF;
    std::int64_t e = (raw >> 8) & 0x03;
    if (base == 0)
        return e;
    for (std::int64_t k = 0; k < e; ++k)
        base *= 10;
    return base;
}

// The code a price has now is kept where it still gives the price; else a
// base of 1-255 times the smallest power of ten, 0-3 as a base of 0.
bool price_bits(std::int64_t value, std::int64_t now, std::int64_t, std::int64_t *raw, const char **why) {
    if (price_value(now, 0) == value) {
        *raw = now;
        return true;
    }
    if (value == 0) {
        *raw = 0;
        return true;
    }
    std::int64_t power = 1;
    for (std::int64_t e = 0; e <= 3; ++e, power *= 10)
        if (value > 0 && value % power == 0 && value / power <= 255) {
            *raw = value / power | e << 8;
            return true;
        }
    *why = "a price is 1-255 times 1, 10, 100 or 1000, or 0";
    return false;
}

std::int32_t item_price(unsigned base, unsigned exponent_byte) {
    return static_cast<std::int32_t>(price_value(std::int64_t{base & 0xFF} | std::int64_t{exponent_byte & 0x03} << 8, 0));
}

std::int64_t low_end_value(std::int64_t raw, std::int64_t) { return raw == 254 ? 300 : raw; }

bool low_end_bits(std::int64_t value, std::int64_t, std::int64_t, std::int64_t *raw, const char **why) {
    if (value == 254) {
        *why = "the code 254 stands for 300";
        return false;
    }
    if (value < 0 || (value > 255 && value != 300)) {
        *why = "a low end is 0-253, 255 or 300";
        return false;
    }
    *raw = value == 300 ? 254 : value;
    return true;
}

std::int64_t high_end_value(std::int64_t raw, std::int64_t low) { return raw == 0 ? low : low + raw - 1; }

// A high end equal to the low end keeps a width of 0 or 1 as it is.
bool high_end_bits(std::int64_t value, std::int64_t now, std::int64_t low, std::int64_t *raw, const char **why) {
    if (value == low) {
        *raw = now <= 1 ? now : 1;
        return true;
    }
    if (value < low || value - low + 1 > 255) {
        *why = "the high end is the low end to 254 above it";
        return false;
    }
    *raw = value - low + 1;
    return true;
}

void unpack_range(const unsigned char *record, spell *out) { framework::unpack_via(record, out, spell_pair); }

int spell_range_pair(int s) {
    if (s < 0 || s >= spell_count)
        return 0;
    return spell_pairs[static_cast<std::size_t>(s)];
}

item *read_items() { return framework::read_entries<item>(item_count); }

spell *read_spells() {
    unsigned char records[range_count * range_record_size];
    framework::rom_read(records, range_offset, sizeof records);
    spell *table = framework::read_entries<spell>(spell_count);
    for (int s = 0; s < spell_count; ++s)
        unpack_range(records + spell_range_pair(s) * range_record_size, &table[s]);
    return table;
}

}  // namespace game5
