// Game-6 reports: each described once, as the columns it shows of its
// table (framework/description.h), in the order vl6analyzer writes them;
// the text, CSV and JSON views are all written from these.
#include "game6.h"
#include "layouts.h"

#include "framework/behaviour.h"
#include "framework/description.h"
#include "framework/encounter_groups.h"
#include "framework/encounter_map.h"
#include "framework/export.h"
#include "framework/sjis.h"
#include "framework/spell_ranges.h"


namespace game6 {

namespace {

using framework::field;
using framework::field_or_absent;
using framework::name_of;
using framework::record_name;
using framework::record_number;

constexpr char spells_report[] = "vl6spellparam";

// ---- Monsters ----------------------------------------------------------------

using monster_column = framework::column<names, monster>;

constexpr auto monster_named = framework::numbered_names<names, monster, monster_name, 18>;

constexpr auto monparam_columns =
    framework::join(monster_named, std::array{monster_column::value("level", "   Lv", "  %3d", field<&monster::level>)},
                    framework::monster_stats<names, monster>(", %5d", ", %5d"));
constexpr framework::description<names, monster> monparam{monparam_columns};

// The 22 resistances of monsters and party characters, in column order.
constexpr framework::value_heading resistances[resist_count] = {
    {"resist_fire", u8" 火炎"_sj},          {"resist_flash", u8" 閃光"_sj},
    {"resist_explosion", u8" 爆発"_sj},     {"resist_cold", u8" 冷気"_sj},
    {"resist_vacuum", u8" 真空"_sj},        {"resist_lightning", u8" 電撃"_sj},
    {"resist_illusion", u8" 幻惑"_sj},      {"resist_sleep", u8" 催眠"_sj},
    {"resist_ascension", u8" 昇天"_sj},     {"resist_banish", u8" 退散"_sj},
    {"resist_mp_drain", u8" MP吸"_sj},      {"resist_spell_seal", u8" 呪封"_sj},
    {"resist_confusion", u8" 混乱"_sj},     {"resist_defence_down", u8" 守減"_sj},
    {"resist_poison", u8"   毒"_sj},        {"resist_movement_seal", u8" 動封"_sj},
    {"resist_dance_seal", u8" 踊封"_sj},    {"resist_flame", u8"   炎"_sj},
    {"resist_blizzard", u8" 吹雪"_sj},      {"resist_rock", u8" 岩石"_sj},
    {"resist_paralysis", u8" 麻痺"_sj},     {"resist_army", u8" 軍隊"_sj},
};

constexpr auto monregist_columns = framework::join(
    monster_named, framework::element_columns<names, monster, &monster::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, monster> monregist{monregist_columns};

constexpr auto monitem_columns = framework::join(
    monster_named,
    std::array{
        monster_column::value("drop_difficulty", u8" 難度"_sj, "  %3d", field<&monster::drop_difficulty>),
        monster_column::reference("drop_item", u8"   道具"_sj, ",  %-18s", field_or_absent<&monster::drop_item, no_drop>,
                                  name_of<item_name>)
            .refers_to("vl6itemparam"),
    });
constexpr framework::description<names, monster> monitem{monitem_columns};

// A monster's block: its heading, its action count, then its six actions.
using monster_block = framework::monster_block<names, monster, monster_name>;
using action_count = framework::action_count_line<names, monster, action_count_labels>;
using actions = framework::action_slots<names, monster, spell_name, action_note, spells_report>;

// The action count is a two-bit code, 0 to 3, which is why action_count_labels has four entries.
// It is given both as the number and as its label.
constexpr monster_column monact_fields[] = {
    monster_block::no,
    monster_block::name,
    action_count::count,
    action_count::count_label,
};
// An action code has nine bits, but spell_name and action_note know only 0 to 409; codes 410 to
// 511 get the empty text from both. For example, the bytes 9A 01 unpack to 0x19A = 410, the first
// code without a text.
constexpr framework::description<names, monster> monact{monact_fields, actions::columns, actions::count};

using initial_state = framework::initial_state_columns<names, monster, status_labels>;

constexpr auto monmisc_columns = framework::join(monster_named, std::array{
    monster_column::marked("dragon", u8"  竜"_sj, "  %2s", field<&monster::dragon>, framework::flag_mark),
    monster_column::marked("undead", u8"  不死"_sj, "   %2s", field<&monster::undead>, framework::flag_mark),
    monster_column::marked("metal", u8" 金属"_sj, "   %2s", field<&monster::metal>, framework::flag_mark),
    monster_column::marked("soft_body", u8" 軟体"_sj, "   %2s", field<&monster::soft_body>, framework::flag_mark),
    monster_column::marked("airborne", u8" 空中"_sj, "   %2s", field<&monster::airborne>, framework::flag_mark),
    monster_column::marked("focus", u8" 集中"_sj, "   %2s", field<&monster::focus>, framework::flag_mark),
    monster_column::value("companion", u8" 仲間"_sj, "   %3d", field<&monster::companion>),
    monster_column::value("evasion", u8" 回避"_sj, ", %3d", field<&monster::evasion>),
    monster_column::value("recovery", u8" 回復"_sj, ", %3d", field<&monster::recovery>),
    monster_column::value("judgement", u8" 判断"_sj, ", %3d", field<&monster::judgement>),
    initial_state::state,
    initial_state::label,
});
constexpr framework::description<names, monster> monmisc{monmisc_columns};

// ---- Encounters --------------------------------------------------------------

using group_column = framework::column<names, encounter_group>;

using group_block = framework::group_block<names, encounter_group>;

constexpr group_column monenc_slots[] = {
    group_block::slot,
    group_column::reference("monster", u8" モンスター"_sj, " %-18s",
                            framework::slot_element_or_absent<&encounter_group::monsters, 0>, name_of<monster_name>)
        .refers_to("vl6monparam"),
};
// The slot count is the same for each group. Empty slots are not left out of it, so a monster
// keeps the slot position it has in the ROM record.
constexpr framework::description<names, encounter_group> monenc{
    group_block::fields, monenc_slots, [](names &, const encounter_group &, int) { return group_slots; }};

constexpr char groups_report[] = "vl6monenc";
using map_report = framework::map_report<names, map_side, map_regions, 0, map_offset, groups_report>;

// ---- Party characters ----------------------------------------------------------

using character_column = framework::column<names, party_character>;

constexpr auto character_named = framework::numbered_names<names, party_character, character_name, 8>;

constexpr auto chrregist_columns = framework::join(
    character_named, framework::element_columns<names, party_character, &party_character::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, party_character> chrregist{chrregist_columns};

// An empty equipment slot holds 0.
template <std::size_t slot>
constexpr auto equipment = framework::element_or_absent<&party_character::equipment, slot, 0>;

consteval character_column equipped(const char *key, const char *header, const char *format,
                                    framework::number_source<names, party_character> slot) {
    return character_column::reference(key, header, format, slot, name_of<item_name>).refers_to("vl6itemparam");
}

constexpr auto chrequip_columns = framework::join(character_named, std::array{
    equipped("weapon", u8" 武器              "_sj, " %-18s", equipment<0>),
    equipped("armour", u8"  鎧                "_sj, ", %-18s", equipment<1>),
    equipped("shield", u8"  盾                "_sj, ", %-18s", equipment<2>),
    equipped("helmet", u8"  兜                "_sj, ", %-18s", equipment<3>),
    equipped("accessory", u8"  装飾品"_sj, ", %-18s", equipment<4>),
});
constexpr framework::description<names, party_character> chrequip{chrequip_columns};

// A level-up table's block: its heading, then a line per level.
using levelup_column = framework::column<names, levelup_block>;

constexpr levelup_column chrlvup_fields[] = {
    levelup_column::value("no", "", "[No.%03d(%02X): ", record_number).headed("No.").keyed(),
    levelup_column::reference(
        "character", "", "%s",
        [](names &, const levelup_block &, int n, int) -> std::int64_t { return levelup_characters[n]; },
        name_of<character_name>)
        .headed(u8"名前"_sj)
        .refers_to("vl6chrregist"),
    levelup_column::label("label", "", "(%s)]\n", record_name<levelup_label>).headed(u8"ラベル"_sj),
};

// Making the statistic a template argument gives each column its own plain function. The level
// argument counts from 0: rows[0] holds level 1, which slot_number_from_1 prints as " 1:".
template <int stat>
std::int64_t level_stat(names &, const levelup_block &b, int, int level) {
    return b.rows[level].stats[stat];
}

constexpr levelup_column chrlvup_slots[] = {
    levelup_column::value("level", "LV", "%2d:", framework::slot_number_from_1).keyed(),
    levelup_column::value("max_hp", u8"  最大HP"_sj, "  %5d", level_stat<0>),
    levelup_column::value("max_mp", u8" 最大MP"_sj, ", %5d", level_stat<1>),
    levelup_column::value("strength", u8"   力"_sj, ", %3d", level_stat<2>),
    levelup_column::value("agility", u8"   早"_sj, ", %3d", level_stat<3>),
    levelup_column::value("defence", u8"   守"_sj, ", %3d", level_stat<4>),
    levelup_column::value("wisdom", u8"   賢"_sj, ", %3d", level_stat<5>),
    levelup_column::value("style", u8"   格"_sj, ", %3d", level_stat<6>),
    levelup_column::value("experience", u8"    経験値"_sj, ", %8d",
                          [](names &, const levelup_block &b, int, int level) -> std::int64_t {
                              return b.rows[level].experience;
                          }),
};
constexpr framework::description<names, levelup_block> chrlvup{
    chrlvup_fields, chrlvup_slots, [](names &, const levelup_block &b, int) {
        // This count is the bound for the unchecked rows[level] accesses above. It is capped at
        // the array size, so a row_count of 120 would give 99 levels, the last being rows[98]. A
        // row_count of 0 gives a table without level lines.
        return b.row_count < max_levels ? b.row_count : max_levels;
    }};

// ---- Items and spells ------------------------------------------------------------

using item_column = framework::column<names, item>;

template <int kind>
constexpr auto bonus = framework::field_where<&item::bonus, &item::bonus_kind, kind>;

constexpr auto itemparam_columns = framework::join(framework::numbered_names<names, item, item_name, 18>, std::array{
    item_column::value("price", u8"   価格"_sj, " %6d", field<&item::price>),
    item_column::value("value", u8"      値"_sj, ", %6d", field<&item::value>),
    item_column::value("attack", u8" 攻撃力"_sj, ", %5d", bonus<attack_bonus>),
    item_column::value("defence", u8" 守備力"_sj, ", %5d", bonus<defence_bonus>),
    item_column::value("agility", u8" 素早さ"_sj, ", %5d", bonus<agility_bonus>),
    item_column::value("style", u8" かっこ"_sj, ", %5d", field<&item::style>),
});
constexpr framework::description<names, item> itemparam{itemparam_columns};

constexpr auto spellparam_columns = framework::ranged_spell_columns<names, spell, spell_name, 20, true>;
constexpr framework::description<names, spell> spellparam{spellparam_columns};

template <framework::views V>
constexpr framework::report_entry<names, tables> report_list[] = {
    {"vl6monparam", framework::records_writer<V, monparam, &tables::monsters, monster_place>{}},
    {"vl6monregist", framework::records_writer<V, monregist, &tables::monsters, monster_place>{}},
    {"vl6monitem", framework::records_writer<V, monitem, &tables::monsters, monster_place>{}},
    {"vl6monact", framework::records_writer<V, monact, &tables::monsters, monster_place>{}},
    {"vl6monmisc", framework::records_writer<V, monmisc, &tables::monsters, monster_place>{}},
    {"vl6monenc", framework::records_writer<V, monenc, &tables::groups, group_place>{}},
    {"vl6monmap", map_report::writer<V, &tables::map>{}},
    {"vl6chrregist", framework::records_writer<V, chrregist, &tables::characters, character_place>{}},
    {"vl6chrequip", framework::records_writer<V, chrequip, &tables::characters, character_place>{}},
    {"vl6chrlvup", framework::records_writer<V, chrlvup, &tables::levelups, levelup_place>{}},
    {"vl6itemparam", framework::records_writer<V, itemparam, &tables::items, item_place>{}},
    {"vl6spellparam", framework::records_writer<V, spellparam, &tables::spells, spell_place>{}},
};

}  // namespace

const std::span<const framework::report_entry<names, tables>> reports = report_list<framework::views::text>;

// The tables in the order the driver reads them.
using table_list = framework::table_list<tables,
    framework::table_reader<&tables::monsters, read_monsters>,
    framework::table_reader<&tables::groups, read_encounter_groups>,
    framework::table_reader<&tables::map, read_encounter_map>,
    framework::table_reader<&tables::characters, read_characters>,
    framework::table_reader<&tables::levelups, read_levelups>,
    framework::table_reader<&tables::items, read_items>,
    framework::table_reader<&tables::spells, read_spells>>;

tables read_tables() { return table_list::read_all(); }

void free_tables(tables &t) { table_list::free_all(t); }

const framework::game_data data =
    framework::make_game<report_list<framework::views::data>, read_tables, new_names, free_tables, name_place_of,
                         encode_name, decode_string>(6);

}  // namespace game6
