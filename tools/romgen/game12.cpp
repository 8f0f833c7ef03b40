// Synthetic images of the cartridge that holds games 1 and 2.
#include "game12.h"

// Only for the character tables (the text of each code); every place in the
// image is written out below.
#include "analyzers/game12/game12.h"

#include <stdexcept>

namespace romgen {

namespace game12 {

namespace {

// The games' tables as the cartridge lays them out: ROM offset of record 0,
// record size in bytes, records. The name pointer lists are in game12.h.
namespace layout {
// The 40 records of 18 bytes take 720 (0x2D0) bytes and end at 0x5DCDE, where game 2's table
// begins, so a game-1 index of 40 would land in game 2's record 0.
constexpr rom_table game1_monsters{0x5DA0E, 18, 40};
constexpr rom_table game2_monsters{0x5DCDE, 18, 82};
constexpr rom_table game1_groups{0x5B52D, 5, 19};
constexpr rom_table game1_levels{0x5B591, 1, 19};
// The 68 records of 8 bytes end at 0x5C0E5, where the sub-parties start, so a group index past 67
// would write into them.
constexpr rom_table game2_groups{0x5BEC5, 8, 68};
constexpr rom_table game2_levels{0x5B5A5, 1, 68};
constexpr rom_table sub_parties{0x5C0E5, 4, 20};
// Item pointer p leads to the 8-byte item record at item_records + p.
constexpr std::size_t item_records = 0x40000;
constexpr std::size_t item_record_size = 8;
constexpr int item_count = 65;
constexpr int spell_count = 17;
// The encounter map: four regions stored one after another, row by row.
constexpr std::size_t map = 0x5B291;
constexpr struct {
    int columns, rows;
} regions[4] = {{7, 6}, {10, 9}, {16, 16}, {16, 16}};
}  // namespace layout

// The literal is split because a hex escape takes every hex digit after it: written in one piece,
// \xA5 and the 2 would be read as the single escape \xA52.
constexpr char title[] = "VELMORANTIS 1\xA5"
                         "2";
// Ends every name; never a character.
constexpr unsigned char terminator = 0xFF;
// Marks that make the kana before them voiced (゛) or semi-voiced (゜).
constexpr unsigned char voiced_mark = 0x83;
constexpr unsigned char semivoiced_mark = 0x82;

// One terminator byte at 0xFF, just before the first name place, serves as the name of everything
// still unnamed. Names written from 0x100 on leave it intact.
constexpr std::size_t empty_name = name_area - 1;

// Game 2's monsters follow game 1's 40, so its monster 0 has place 40 and its monster 81 place
// 121.
int place_index(int game, int monster) { return game == 1 ? monster : 40 + monster; }

}  // namespace

bytes codes(const std::string &utf8) {
    // The mark follows the kana it voices.
    const framework::voicing_rule rule{voiced_mark, semivoiced_mark, false, &::game12::voiced_table,
                                       &::game12::semivoiced_table};
    return voiced_codes_in(::game12::charset, rule, utf8, terminator);
}

// Takes one byte more than there are codes and checks no length, so the caller must leave room for
// the terminator.
void put_name(bytes &rom, std::size_t offset, const bytes &codes) {
    put(rom, offset, codes);
    put8(rom, offset + codes.size(), terminator);
}

void put_pointer(bytes &rom, std::size_t list, int k, unsigned offset) { put16(rom, list + 2 * k, offset); }

// Computes the record's position from the item number instead of reading the pointer list, so it
// must match the pointers that blank_image writes. For item 2 the field is at 0x4D000 + 16 + 3 =
// 0x4D013.
void put_item_record(bytes &rom, int item, unsigned name_offset) {
    put16(rom, layout::item_records + item_pointer_base + layout::item_record_size * item + 3, name_offset);
}

std::size_t monster_name_place(int game, int monster) { return name_area + name_place * place_index(game, monster); }
// The 122 is the 40 + 82 monster places before the items; the 187 for spells adds the 65 items.
// Changing a table's count means changing these too. Item 0 gets 0x100 + 128 * 122 = 0x3E00, and
// the last spell place ends at 0x6700, so each offset fits a 16-bit pointer.
std::size_t item_name_place(int item) { return name_area + name_place * (122 + item); }
std::size_t spell_name_place(int spell) { return name_area + name_place * (187 + spell); }

namespace {

// The terminator needs the last byte of the place: 127 codes pass, 128 throw. The name_* functions
// call this before their first write, so a name that is too long leaves the image unchanged.
void check_length(const bytes &codes) {
    if (codes.size() >= name_place)
        throw std::invalid_argument("name too long for its place");
}

}  // namespace

void name_monster(bytes &rom, int game, int monster, const bytes &codes) {
    check_length(codes);
    std::size_t at = monster_name_place(game, monster);
    put_name(rom, at, codes);
    put_pointer(rom, game == 1 ? game1_monster_names_offset : game2_monster_names_offset, monster,
                static_cast<unsigned>(at));
}

// Changes the item's record but not its entry in the pointer list, so it relies on blank_image
// having aimed that entry at the record.
void name_item(bytes &rom, int item, const bytes &codes) {
    check_length(codes);
    std::size_t at = item_name_place(item);
    put_name(rom, at, codes);
    put_item_record(rom, item, static_cast<unsigned>(at));
}

void name_spell(bytes &rom, int spell, const bytes &codes) {
    check_length(codes);
    std::size_t at = spell_name_place(spell);
    put_name(rom, at, codes);
    put_pointer(rom, spell_names_offset, spell, static_cast<unsigned>(at));
}

bytes blank_image(header_at where) {
    bytes rom(image_size, 0);
    put_title(rom, title, where);
    put8(rom, empty_name, terminator);
    auto e = static_cast<unsigned>(empty_name);
    for (int k = 0; k < layout::game1_monsters.count; ++k)
        put_pointer(rom, game1_monster_names_offset, k, e);
    for (int k = 0; k < layout::game2_monsters.count; ++k)
        put_pointer(rom, game2_monster_names_offset, k, e);
    // Item names take two steps: the list entry leads to an 8-byte record, and the record holds
    // the name's offset. Entry 2 is 0xD000 + 16 = 0xD010, for the record at 0x4D010.
    for (int k = 0; k < layout::item_count; ++k) {
        put_pointer(rom, item_names_offset, k, item_pointer_base + static_cast<unsigned>(layout::item_record_size) * k);
        put_item_record(rom, k, e);
    }
    for (int k = 0; k < layout::spell_count; ++k)
        put_pointer(rom, spell_names_offset, k, e);
    return rom;
}

std::size_t monster_record(int game, int monster) {
    return (game == 1 ? layout::game1_monsters : layout::game2_monsters).record(monster);
}

void put_monster(bytes &rom, int game, int monster, const monster_fields &m) {
    std::size_t r = monster_record(game, monster);
    put8(rom, r + 0, m.agility);
    put8(rom, r + 1, m.attack);
    put8(rom, r + 2, m.defence);
    put8(rom, r + 3, m.hp);
    put8(rom, r + 4, m.mp);
    // Gold has 10 bits: the low eight go here and the top two into bits 6-7 of byte 14. Gold 700
    // (0x2BC) is stored as 0xBC and 2.
    put8(rom, r + 5, m.gold & 0xFF);
    // Bytes 6 to 13 are shared: an action takes the low five bits of each, and the upper three
    // hold the resistances in bytes 6 to 11 and the drop difficulty in byte 13.
    for (int k = 0; k < 8; ++k)
        put_bits(rom, r + 6 + k, 0, 5, m.actions[k]);
    for (int i = 0; i < 6; ++i)
        put_bits(rom, r + 6 + i, 5, 3, m.resist[i]);
    put_bits(rom, r + 13, 5, 2, m.drop_difficulty);
    put_bits(rom, r + 14, 0, 4, m.evasion);
    put_bits(rom, r + 14, 4, 2, m.judgement);
    put_bits(rom, r + 14, 6, 2, m.gold >> 8);
    put8(rom, r + 15, m.drop_item);
    put16(rom, r + 16, m.experience);
}

void put_group1(bytes &rom, int group, unsigned level, const unsigned (&monsters)[5]) {
    for (int s = 0; s < 5; ++s)
        put8(rom, layout::game1_groups.record(group) + s, monsters[s]);
    put8(rom, layout::game1_levels.record(group), level);
}

// Byte 7 of the record is left as it is, and the level goes to its own table under the same group
// number.
void put_group2(bytes &rom, int group, unsigned level, const unsigned (&monsters)[6], unsigned sub_party) {
    std::size_t r = layout::game2_groups.record(group);
    for (int s = 0; s < 6; ++s)
        put8(rom, r + s, monsters[s]);
    put8(rom, r + 6, sub_party);
    put8(rom, layout::game2_levels.record(group), level);
}

void put_sub_party(bytes &rom, int party, const unsigned (&monsters)[4]) {
    for (int s = 0; s < 4; ++s)
        put8(rom, layout::sub_parties.record(party) + s, monsters[s]);
}

// Regions differ in size, so the cells of all earlier ones are skipped first. Region 2, row 3,
// column 5 is 42 + 90 + 3 * 16 + 5 = 185 bytes into the map. Nothing checks the range: a column
// past the row's end falls into the next row.
void put_map_cell(bytes &rom, int region, int row, int column, unsigned group) {
    std::size_t at = layout::map;
    for (int r = 0; r < region; ++r)
        at += static_cast<std::size_t>(layout::regions[r].columns * layout::regions[r].rows);
    put8(rom, at + static_cast<std::size_t>(row * layout::regions[region].columns + column), group);
}

bytes demo_image(header_at where) {
    // Starting from blank_image is required, since name_item depends on the item pointers set
    // there.
    bytes rom = blank_image(where);
    // The seed is fixed, so each run gives the same image. Adding, dropping or moving a draw
    // changes the values drawn after it.
    lcg rng{20261218u};

    // Invented names: a kind word and a serial number.
    for (int k = 0; k < layout::game1_monsters.count; ++k)
        name_monster(rom, 1, k, codes("モンスター" + digits(k, 2)));
    for (int k = 0; k < layout::game2_monsters.count; ++k)
        name_monster(rom, 2, k, codes("マモノ" + digits(k, 2)));
    for (int k = 0; k < layout::item_count; ++k)
        name_item(rom, k, codes("ドウグ" + digits(k, 2)));
    for (int k = 0; k < layout::spell_count; ++k)
        name_spell(rom, k, codes("ジュモン" + digits(k, 2)));

    for (int game = 1; game <= 2; ++game) {
        int count = (game == 1 ? layout::game1_monsters : layout::game2_monsters).count;
        for (int k = 0; k < count; ++k) {
            monster_fields m;
            // Gives 5 to 254, which fits the single HP byte and is never zero.
            m.hp = 5 + rng.next(250);
            m.mp = rng.next(256);
            m.experience = rng.next(65536);
            m.gold = rng.next(1024);
            m.attack = rng.next(256);
            m.defence = rng.next(256);
            m.agility = rng.next(256);
            for (unsigned &r : m.resist)
                r = rng.next(8);
            for (unsigned &a : m.actions)
                a = rng.next(32);
            // The 65 is the number of items, so the byte is an item number from 0 to 64.
            m.drop_item = rng.next(65);
            m.drop_difficulty = rng.next(4);
            m.evasion = rng.next(16);
            m.judgement = rng.next(4);
            put_monster(rom, game, k, m);
        }
    }
    // Groups draw monsters of their game (byte 1..count); some slots empty.
    for (int g = 0; g < layout::game1_groups.count; ++g) {
        unsigned m[5];
        for (unsigned &v : m)
            v = rng.next(3) == 0 ? 0 : 1 + rng.next(40);
        put_group1(rom, g, 1 + rng.next(99), m);
    }
    for (int p = 0; p < layout::sub_parties.count; ++p) {
        unsigned m[4];
        // Empty slots are 0xFF here, where the group tables below and above use 0.
        for (unsigned &v : m)
            v = rng.next(3) == 0 ? 0xFF : 1 + rng.next(82);
        put_sub_party(rom, p, m);
    }
    for (int g = 0; g < layout::game2_groups.count; ++g) {
        unsigned m[6];
        for (unsigned &v : m)
            v = rng.next(3) == 0 ? 0 : 1 + rng.next(82);
        // Sub-party and level are drawn in separate statements because C++ leaves the order in
        // which call arguments are evaluated open, and the image would depend on it.
        unsigned sub_party = rng.next(4) == 0 ? 0xFF : rng.next(20);
        unsigned level = 1 + rng.next(99);
        put_group2(rom, g, level, m, sub_party);
    }
    // Region 1 is game 1's map and names its 19 groups; the other three are
    // game 2's and name its 68.
    for (int r = 0; r < 4; ++r) {
        // Cells count groups from 0, so 0 is a real group and 255 alone stands for no encounter.
        unsigned groups = static_cast<unsigned>(r == 1 ? layout::game1_groups.count : layout::game2_groups.count);
        for (int row = 0; row < layout::regions[r].rows; ++row)
            for (int column = 0; column < layout::regions[r].columns; ++column)
                put_map_cell(rom, r, row, column, rng.next(5) == 0 ? 255 : rng.next(groups));
    }
    complete_header(rom, where);
    return rom;
}

}  // namespace game12

}  // namespace romgen
