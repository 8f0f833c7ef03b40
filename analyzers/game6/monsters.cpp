// Game-6 monster table: 256 bit-packed records of 42 bytes, and the reports
// of the monsters' numbers, resistances and item drops.
#include "game6.h"

#include "framework/analyzer.h"
#include "framework/cli.h"
#include "framework/bits.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game6 {

namespace {

// Where each of the 22 two-bit resistances lies: record byte and the shift
// of its low bit, in report column order (火炎 .. 軍隊).
struct bit_pair {
    int byte;
    int shift;
};

constexpr bit_pair resist_bits[resist_count] = {
    {1, 2},  {3, 2},  {5, 2},  {7, 2},  {9, 2},  {11, 2}, {18, 0}, {18, 2},
    {21, 1}, {21, 3}, {21, 5}, {23, 1}, {23, 3}, {23, 5}, {24, 2}, {24, 4},
    {24, 6}, {25, 0}, {25, 2}, {25, 4}, {25, 6}, {26, 0},
};

}  // namespace

void unpack_monster(const unsigned char *b, monster *m) {
    m->level = framework::bit_field(b + 13, 1, 7);
    m->hp = framework::le16(b + 36);
    m->mp = b[31];
    m->experience = framework::le16(b + 38);
    m->gold = framework::bit_field(b + 18, 4, 12);
    m->attack = framework::bit_field(b + 14, 0, 10);
    m->defence = framework::bit_field(b + 16, 0, 10);
    m->agility = framework::bit_field(b + 12, 0, 9);
    for (int i = 0; i < resist_count; ++i)
        m->resist[i] = framework::bit_field(b + resist_bits[i].byte, resist_bits[i].shift, 2);
    m->dragon = framework::bit_field(b + 23, 7, 1);
    m->undead = framework::bit_field(b + 28, 4, 1);
    m->metal = framework::bit_field(b + 21, 7, 1);
    m->soft_body = framework::bit_field(b + 28, 6, 1);
    m->airborne = framework::bit_field(b + 28, 5, 1);
    m->focus = framework::bit_field(b + 29, 7, 1);
    m->companion = framework::bit_field(b + 17, 5, 3);
    m->drop_item = b[32];
    m->drop_difficulty = framework::bit_field(b + 15, 2, 3);
    m->evasion = framework::bit_field(b + 17, 2, 3);
    m->recovery = framework::bit_field(b + 29, 4, 2);
    m->action_count = framework::bit_field(b + 29, 2, 2);
    m->status_label = framework::bit_field(b + 34, 2, 1);
    m->initial_state = framework::bit_field(b + 28, 2, 2);
    m->judgement = framework::bit_field(b + 29, 0, 2);
    // Action k (from 0): byte 2k is its low 8 bits, bit 0 of byte 2k + 1
    // its 9th.
    for (int k = 0; k < action_slots; ++k)
        m->actions[k] = framework::bit_field(b + 2 * k, 0, 9);
}

monster *read_monsters() {
    return framework::read_records<monster, unpack_monster>(monster_offset, monster_count, monster_record_size);
}

}  // namespace game6
