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
#include "framework/table_report.h"

namespace game12 {

namespace {

// Every stored item number is a drop (see write_monitem): no number marks
// an absent one.
constexpr int no_item_drop = -1;

}  // namespace

void unpack_monster(const unsigned char *b, monster_entry *m) {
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

monster_table *read_monsters() {
    const game_info &game = current_game();
    auto *table = static_cast<monster_table *>(framework::alloc_table(1, sizeof(monster_table)));
    table->count = game.monster_count;
    framework::rom_read_records(game.monster_offset, static_cast<std::size_t>(game.monster_count), monster_record_size,
                                [table](const unsigned char *record, std::size_t k) {
                                    unpack_monster(record, &table->entries[k]);
                                });
    // A few monsters have more hit points than a byte holds; the game
    // gives them fixed values.
    for (const fixed_hit_points &f : game.fixed_hp)
        table->entries[f.monster].hp = f.hp;
    return table;
}

int write_monparam(const char *path, const monster_table *table) {
    return framework::write_records(
        path, u8"No.      名前                 HP     MP     Ex      G 攻撃力 守備力 素早さ\n"_sj, table->entries,
        table->count, [](framework::report *out, int k, const monster_entry &m) {
            framework::report_print<"%03d(%02X): %-14s :  %5d, %5d, %5ld, %5d, %5d, %5d, %5d\n">(
                out, k, k, monster_name(k), m.hp, m.mp, static_cast<long>(m.experience), m.gold, m.attack,
                m.defence, m.agility);
        });
}

int write_monregist(const char *path, const monster_table *table) {
    return framework::write_resistances<"%03d(%02X): %-14s :  %3d, %3d, %3d, %3d, %3d, %3d\n",
                                        monster_name>(
        path, u8"No.      名前             攻撃 催眠 呪封 昇天 幻惑 守減\n"_sj, table->entries, table->count);
}

// Game 2 only. Every stored item number is a drop; a number beyond the 65
// items has no name and prints as a blank column.
int write_monitem(const char *path, const monster_table *table) {
    return framework::write_item_drops<"%03d(%02X): %-14s :  %3d,  %-14s\n", name_width, monster_name, item_name>(
        path, u8"No.      名前             難度   道具\n"_sj, table->entries, table->count, no_item_drop);
}

int write_monmisc(const char *path, const monster_table *table) {
    return framework::write_records(
        path, u8"No.      名前             回避 判断\n"_sj, table->entries, table->count,
        [](framework::report *out, int k, const monster_entry &m) {
            framework::report_print<"%03d(%02X): %-14s :  %3d, %3d\n">(out, k, k, monster_name(k), m.evasion,
                                                                     m.judgement);
        });
}

}  // namespace game12
