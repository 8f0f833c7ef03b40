// Game-3 monster table: 160 bit-packed records of 37 bytes, and the reports
// of the monsters' numbers, resistances and item drops.
#include "game3.h"

#include "framework/bits.h"
#include "framework/analyzer.h"
#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game3 {

void unpack_monster(const unsigned char *b, monster *m) {
    m->level = framework::bit_field(b + 2, 0, 6);
    m->undead = framework::bit_field(b + 2, 7, 1);
    m->dragon = framework::bit_field(b + 2, 6, 1);
    m->experience = framework::le16(b + 3);
    // Bytes 5-8 are one 32-bit value: gold in bits 0-9, attack in 10-19,
    // defence in 20-29; the top two bits are not used.
    m->gold = framework::bit_field(b + 5, 0, 10);
    m->attack = framework::bit_field(b + 5, 10, 10);
    m->defence = framework::bit_field(b + 5, 20, 10);
    m->agility = b[10];
    m->mp = b[11];
    m->drop_item = b[12];
    // Bytes 14-22 are one 72-bit value holding the eight 9-bit actions.
    for (int k = 0; k < action_slots; ++k)
        m->actions[k] = framework::bit_field(b + 14, 9 * k, 9);
    m->judgement = framework::bit_field(b + 28, 6, 2);
    m->action_count = framework::bit_field(b + 29, 6, 2);
    m->drop_difficulty = framework::bit_field(b + 29, 3, 3);
    m->evasion = framework::bit_field(b + 29, 0, 3);
    // Byte 30: 冷気 above 炎系; bytes 31-33: four resistances each, the
    // lower-numbered one in the lower bits.
    m->resist[0] = framework::bit_field(b + 30, 4, 2);
    m->resist[1] = framework::bit_field(b + 30, 6, 2);
    for (int i = 2; i < resist_count; ++i)
        m->resist[i] = framework::bit_field(b + 31 + (i - 2) / 4, 2 * ((i - 2) % 4), 2);
    m->focus = framework::bit_field(b + 30, 2, 1);
    m->recovery = framework::bit_field(b + 30, 0, 2);
    m->hp = framework::le16(b + 34);
}

monster *read_monsters() {
    return framework::read_records<monster, unpack_monster>(monster_offset, monster_count, monster_record_size);
}

}  // namespace game3
