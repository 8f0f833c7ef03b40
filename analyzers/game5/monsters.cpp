// Game-5 monster table: 235 bit-packed records of 25 bytes, and the reports
// of the monsters' numbers, resistances and item drops.
#include "game5.h"

#include "framework/analyzer.h"
#include "framework/bits.h"
#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game5 {

namespace {

// Two raw HP values stand for HP that do not fit the 11-bit field.
std::int32_t monster_hp(int raw) {
    if (raw == 2045)
        return 9000;
    if (raw == 2046)
        return 4500;
    return raw;
}

}  // namespace

void unpack_monster(const unsigned char *b, monster *m) {
    m->hp = monster_hp(b[3] + 256 * framework::bit_field(b + 10, 0, 3));
    m->mp = b[4];
    m->experience = framework::le16(b + 5);
    m->gold = b[7] + 256 * framework::bit_field(b + 8, 2, 2);
    m->attack = b[1] + 256 * framework::bit_field(b + 8, 7, 1);
    m->defence = b[2] + 256 * framework::bit_field(b + 8, 6, 1);
    m->agility = b[0];
    // Two bits each from byte 12 bits 5-4 on, high bits first: 火炎 in
    // byte 12 bits 5-4, 動封 in byte 16 bits 3-2.
    for (int i = 0; i < resist_count; ++i) {
        int bit = 2 + 2 * i;
        m->resist[i] = framework::bit_field(b + 12 + bit / 8, 6 - bit % 8, 2);
    }
    m->companion = framework::bit_field(b + 9, 0, 3);
    m->drop_item = b[23];
    m->drop_difficulty = framework::bit_field(b + 9, 3, 3);
    m->recovery = framework::bit_field(b + 10, 3, 2);
    m->action_count = framework::bit_field(b + 11, 6, 2);
    m->status_label = framework::bit_field(b + 12, 7, 1);
    m->initial_state = framework::bit_field(b + 9, 6, 2);
    m->action_type = framework::bit_field(b + 10, 5, 3);
    m->judgement = framework::bit_field(b + 8, 0, 2);
    for (int k = 0; k < action_slots; ++k)
        m->actions[k] = b[17 + k];
}

monster *read_monsters() {
    return framework::read_records<monster, unpack_monster>(monster_offset, monster_count, monster_record_size);
}

}  // namespace game5
