// Games-1/2 monster tables: 18-byte records (game 2's table follows game
// 1's directly), and the reports of the monsters' numbers, resistances,
// item drops and evasion.
//
// Bytes 6-13 each hold an action code in bits 0-4; bits 5-7 of bytes 6-11
// are the six resistance levels, bits 5-6 of byte 13 the drop difficulty.
// Byte 14 packs evasion (bits 0-3), judgement (bits 4-5) and bits 8-9 of
// the gold (bits 6-7).
#include "game12.h"
#include "layouts.h"

#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game12 {

void unpack_monster(const unsigned char *b, monster *m) { framework::unpack(b, m); }

monster *read_monsters(const game_info &game) {
    monster *table = framework::read_table<monster>({game.monster_offset, monster_record_size, game.monster_count});
    // A few monsters have more hit points than a byte holds; the game
    // gives them fixed values.
    for (const fixed_hit_points &f : game.fixed_hp)
        table[f.monster].hp = f.hp;
    return table;
}

}  // namespace game12
