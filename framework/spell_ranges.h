// Effect ranges that several spells share: a table of range records apart
// from the spell records, each spell record naming one of them.
#pragma once

#include "bits.h"

namespace framework {

// A range record of five bytes, one 40-bit little-endian number of four
// 10-bit bounds: enemy_min in bits 0-9, ally_min 10-19, enemy_max 20-29,
// ally_max 30-39. Spell is a game's spell record with those four fields.
template <typename Spell>
void unpack_range_bounds(const unsigned char *b, Spell *s) {
    s->enemy_min = bit_field(b, 0, 10);
    s->ally_min = bit_field(b, 10, 10);
    s->enemy_max = bit_field(b, 20, 10);
    s->ally_max = bit_field(b, 30, 10);
}

}  // namespace framework
