// Synthetic images of the cartridge that holds games 1 and 2.
#include "game12.h"

#include "analyzers/game12/game12.h"
#include "framework/sjis.h"

#include <cstring>
#include <stdexcept>

namespace romgen {

namespace game12 {

namespace g12 = ::game12;

namespace {

constexpr std::size_t empty_name = name_area - 1;

// Shift-JIS of one UTF-8 character.
std::string shift_jis(const std::string &ch) {
    unsigned char b = static_cast<unsigned char>(ch[0]);
    if (b < 0x80)
        return ch;
    char32_t cp = ch.size() == 2 ? b & 0x1F : b & 0x0F;
    for (std::size_t k = 1; k < ch.size(); ++k)
        cp = cp << 6 | (static_cast<unsigned char>(ch[k]) & 0x3F);
    std::uint16_t code = sjis::two_byte_code(cp);
    if (code == 0)
        throw std::invalid_argument("no Shift-JIS code: " + ch);
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

int find(const char *const (&table)[256], const std::string &sj) {
    for (int c = 0; c < 256; ++c)
        if (table[c] != nullptr && c != g12::name_end && sj == table[c])
            return c;
    return -1;
}

int place_index(int game, int monster) { return game == 1 ? monster : 40 + monster; }

}  // namespace

bytes codes(const std::string &utf8) {
    bytes out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
        if (len == 0 || i + len > utf8.size())
            throw std::invalid_argument("bad UTF-8");
        std::string sj = shift_jis(utf8.substr(i, len));
        int c = find(g12::system_char_table, sj);
        if (c >= 0) {
            out.push_back(static_cast<unsigned char>(c));
        } else if ((c = find(g12::voiced_char_table, sj)) >= 0) {
            out.push_back(static_cast<unsigned char>(c));
            out.push_back(g12::voicing_mark);
        } else if ((c = find(g12::semivoiced_char_table, sj)) >= 0) {
            out.push_back(static_cast<unsigned char>(c));
            out.push_back(g12::semivoicing_mark);
        } else {
            throw std::invalid_argument("not in the character tables: " + utf8.substr(i, len));
        }
        i += len;
    }
    return out;
}

void put_name(bytes &rom, std::size_t offset, const bytes &codes) {
    put(rom, offset, codes);
    put8(rom, offset + codes.size(), g12::name_end);
}

void put_pointer(bytes &rom, std::size_t list, int k, unsigned offset) { put16(rom, list + 2 * k, offset); }

void put_item_record(bytes &rom, int item, unsigned name_offset) {
    put16(rom, 0x40000 + item_pointer_base + 8 * item + 3, name_offset);
}

std::size_t monster_name_place(int game, int monster) { return name_area + name_place * place_index(game, monster); }
std::size_t item_name_place(int item) { return name_area + name_place * (122 + item); }
std::size_t spell_name_place(int spell) { return name_area + name_place * (187 + spell); }

namespace {

void check_length(const bytes &codes) {
    if (codes.size() >= name_place)
        throw std::invalid_argument("name too long for its place");
}

}  // namespace

void name_monster(bytes &rom, int game, int monster, const bytes &codes) {
    check_length(codes);
    std::size_t at = monster_name_place(game, monster);
    put_name(rom, at, codes);
    put_pointer(rom, game == 1 ? game1_monster_names : game2_monster_names, monster, static_cast<unsigned>(at));
}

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
    put_pointer(rom, spell_names, spell, static_cast<unsigned>(at));
}

bytes blank_image(header_at where) {
    bytes rom(image_size, 0);
    put_title(rom, g12::title, where);
    put8(rom, empty_name, g12::name_end);
    auto e = static_cast<unsigned>(empty_name);
    for (int k = 0; k < 40; ++k)
        put_pointer(rom, game1_monster_names, k, e);
    for (int k = 0; k < 82; ++k)
        put_pointer(rom, game2_monster_names, k, e);
    for (int k = 0; k < 65; ++k) {
        put_pointer(rom, item_names, k, item_pointer_base + 8 * k);
        put_item_record(rom, k, e);
    }
    for (int k = 0; k < 17; ++k)
        put_pointer(rom, spell_names, k, e);
    return rom;
}

std::size_t monster_record(int game, int monster) {
    return static_cast<std::size_t>((game == 1 ? g12::game1 : g12::game2).monster_offset) + 18 * monster;
}

void put_monster(bytes &rom, int game, int monster, const monster_fields &m) {
    std::size_t r = monster_record(game, monster);
    put8(rom, r + 0, m.agility);
    put8(rom, r + 1, m.attack);
    put8(rom, r + 2, m.defence);
    put8(rom, r + 3, m.hp);
    put8(rom, r + 4, m.mp);
    put8(rom, r + 5, m.gold & 0xFF);
    for (int k = 0; k < 8; ++k)
        put_bits(rom, r + 6 + k, 0, 5, m.actions[k]);
    for (int i = 0; i < 6; ++i)
        put_bits(rom, r + 6 + i, 5, 3, m.resist[i]);
    put_bits(rom, r + 13, 5, 2, m.drop_difficulty);
    put_bits(rom, r + 14, 0, 4, m.evasion);
    put_bits(rom, r + 14, 4, 2, m.judgment);
    put_bits(rom, r + 14, 6, 2, m.gold >> 8);
    put8(rom, r + 15, m.drop_item);
    put16(rom, r + 16, m.experience);
}

void put_group1(bytes &rom, int group, unsigned level, const unsigned (&monsters)[5]) {
    for (int s = 0; s < 5; ++s)
        put8(rom, static_cast<std::size_t>(g12::game1.group_offset) + 5 * group + s, monsters[s]);
    put8(rom, static_cast<std::size_t>(g12::game1.level_offset) + group, level);
}

void put_group2(bytes &rom, int group, unsigned level, const unsigned (&monsters)[6], unsigned sub_party) {
    std::size_t r = static_cast<std::size_t>(g12::game2.group_offset) + 8 * group;
    for (int s = 0; s < 6; ++s)
        put8(rom, r + s, monsters[s]);
    put8(rom, r + 6, sub_party);
    put8(rom, static_cast<std::size_t>(g12::game2.level_offset) + group, level);
}

void put_sub_party(bytes &rom, int party, const unsigned (&monsters)[4]) {
    for (int s = 0; s < 4; ++s)
        put8(rom, static_cast<std::size_t>(g12::sub_party_offset) + 4 * party + s, monsters[s]);
}

void put_map_cell(bytes &rom, int region, int row, int column, unsigned value) {
    std::size_t at = static_cast<std::size_t>(g12::map_offset);
    for (int r = 0; r < region; ++r)
        at += static_cast<std::size_t>(g12::map_region_table[r].columns * g12::map_region_table[r].rows);
    put8(rom, at + static_cast<std::size_t>(row * g12::map_region_table[region].columns + column), value);
}

bytes demo_image(header_at where) {
    bytes rom = blank_image(where);
    lcg rng{20261218u};

    // Invented names: a kind word and a serial number.
    for (int k = 0; k < 40; ++k)
        name_monster(rom, 1, k, codes("モンスター" + digits(k, 2)));
    for (int k = 0; k < 82; ++k)
        name_monster(rom, 2, k, codes("マモノ" + digits(k, 2)));
    for (int k = 0; k < 65; ++k)
        name_item(rom, k, codes("ドウグ" + digits(k, 2)));
    for (int k = 0; k < 17; ++k)
        name_spell(rom, k, codes("ジュモン" + digits(k, 2)));

    for (int game = 1; game <= 2; ++game) {
        int count = game == 1 ? 40 : 82;
        for (int k = 0; k < count; ++k) {
            monster_fields m;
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
            m.drop_item = rng.next(65);
            m.drop_difficulty = rng.next(4);
            m.evasion = rng.next(16);
            m.judgment = rng.next(4);
            put_monster(rom, game, k, m);
        }
    }
    // Groups draw monsters of their game (byte 1..count); some slots empty.
    for (int g = 0; g < 19; ++g) {
        unsigned m[5];
        for (unsigned &v : m)
            v = rng.next(3) == 0 ? 0 : 1 + rng.next(40);
        put_group1(rom, g, 1 + rng.next(99), m);
    }
    for (int p = 0; p < 20; ++p) {
        unsigned m[4];
        for (unsigned &v : m)
            v = rng.next(3) == 0 ? 0xFF : 1 + rng.next(82);
        put_sub_party(rom, p, m);
    }
    for (int g = 0; g < 68; ++g) {
        unsigned m[6];
        for (unsigned &v : m)
            v = rng.next(3) == 0 ? 0 : 1 + rng.next(82);
        unsigned sub_party = rng.next(4) == 0 ? 0xFF : rng.next(20);
        unsigned level = 1 + rng.next(99);
        put_group2(rom, g, level, m, sub_party);
    }
    for (int r = 0; r < 4; ++r)
        for (int row = 0; row < g12::map_region_table[r].rows; ++row)
            for (int column = 0; column < g12::map_region_table[r].columns; ++column)
                put_map_cell(rom, r, row, column, rng.next(5) == 0 ? 255 : rng.next(68));
    return rom;
}

}  // namespace game12

}  // namespace romgen
