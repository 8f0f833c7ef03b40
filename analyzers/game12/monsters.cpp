// Games-1/2 monster tables: 18-byte records (game 2's table follows game
// 1's directly), and the reports of the monsters' numbers, resistances,
// item drops and evasion.
//
// Bytes 6-13 each hold an action code in bits 0-4; bits 5-7 of bytes 6-11
// are the six resistance levels, bits 5-6 of byte 13 the drop difficulty.
// Byte 14 packs evasion (bits 0-3), judgement (bits 4-5) and bits 8-9 of
// the gold (bits 6-7).
#include "game12.h"

#include "framework/bits.h"
#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game12 {

void unpack_monster(const unsigned char *b, monster *m) {
    m->hp = b[3];
    m->mp = b[4];
    m->experience = framework::le16(b + 16);
    m->gold = b[5] + 256 * framework::bit_field(b + 14, 6, 2);
    m->attack = b[1];
    m->defence = b[2];
    m->agility = b[0];
    for (int i = 0; i < resist_count; ++i)
        m->resist[i] = framework::bit_field(b + 6 + i, 5, 3);
    m->drop_item = b[15];
    m->drop_difficulty = framework::bit_field(b + 13, 5, 2);
    m->evasion = framework::bit_field(b + 14, 0, 4);
    m->judgement = framework::bit_field(b + 14, 4, 2);
    for (int k = 0; k < action_slots; ++k)
        m->actions[k] = framework::bit_field(b + 6 + k, 0, 5);
}

monster *read_monsters(const game_info &game) {
    monster *table =
        framework::read_records<monster, unpack_monster>(game.monster_offset, game.monster_count, monster_record_size);
    // A few monsters have more hit points than a byte holds; the game
    // gives them fixed values.
    for (const fixed_hit_points &f : game.fixed_hp)
        table[f.monster].hp = f.hp;
    return table;
}

}  // namespace game12
