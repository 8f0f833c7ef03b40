// Game-6 reports: each described once, as the columns it shows of its
// table (framework/description.h), in the order vl6analyzer writes them;
// the text, CSV and JSON views are all written from these.
#include "game6.h"

#include "framework/behaviour.h"
#include "framework/description.h"
#include "framework/encounter_groups.h"
#include "framework/encounter_map.h"
#include "framework/export.h"
#include "framework/sjis.h"

#include <cstdlib>

namespace game6 {

namespace {

using framework::element;
using framework::field;
using framework::field_or_absent;
using framework::name_of;
using framework::record_name;
using framework::record_number;

// ---- Monsters ----------------------------------------------------------------

using monster_column = framework::column<names, monster>;

constexpr monster_column monster_no = framework::number_column<names, monster>;
constexpr monster_column monster_named =
    monster_column::label("name", u8"名前                "_sj, "%-18s :", record_name<monster_name>);

constexpr auto monparam_columns = framework::join(
    std::array{monster_no, monster_named, monster_column::value("level", "   Lv", "  %3d", field<&monster::level>)},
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
    std::array{monster_no, monster_named},
    framework::element_columns<names, monster, &monster::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, monster> monregist{monregist_columns};

constexpr monster_column monitem_columns[] = {
    monster_no,
    monster_named,
    monster_column::value("drop_difficulty", u8" 難度"_sj, "  %3d", field<&monster::drop_difficulty>),
    monster_column::reference("drop_item", u8"   道具"_sj, ",  %-18s", field_or_absent<&monster::drop_item, no_drop>,
                              name_of<item_name>),
};
constexpr framework::description<names, monster> monitem{monitem_columns};

// A monster's block: its heading, its action count, then its six actions.
using monster_block = framework::monster_block<names, monster, monster_name>;
using action_count = framework::action_count_line<names, monster, action_count_labels>;
using actions = framework::action_slots<names, monster, spell_name, action_note>;

constexpr monster_column monact_fields[] = {
    monster_block::no,
    monster_block::name,
    action_count::count,
    action_count::count_label,
};
constexpr framework::description<names, monster> monact{monact_fields, actions::columns, actions::count};

using initial_state = framework::initial_state_columns<names, monster, status_labels>;

constexpr monster_column monmisc_columns[] = {
    monster_no,
    monster_named,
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
};
constexpr framework::description<names, monster> monmisc{monmisc_columns};

// ---- Encounters --------------------------------------------------------------

using group_column = framework::column<names, encounter_group>;

using group_block = framework::group_block<names, encounter_group>;

constexpr group_column monenc_slots[] = {
    group_block::slot,
    group_column::reference("monster", u8" モンスター"_sj, " %-18s",
                            framework::slot_element_or_absent<&encounter_group::monsters, 0>, name_of<monster_name>),
};
constexpr framework::description<names, encounter_group> monenc{
    group_block::fields, monenc_slots, [](names &, const encounter_group &, int) { return group_slots; }};

using map_report = framework::map_report<names, map_side, map_regions, 0>;

// ---- Party characters ----------------------------------------------------------

using character_column = framework::column<names, party_character>;

constexpr character_column character_no = framework::number_column<names, party_character>;
constexpr character_column character_named =
    character_column::label("name", u8"名前      "_sj, "%-8s :", record_name<character_name>);

constexpr auto chrregist_columns = framework::join(
    std::array{character_no, character_named},
    framework::element_columns<names, party_character, &party_character::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, party_character> chrregist{chrregist_columns};

// An empty equipment slot holds 0.
template <std::size_t slot>
constexpr auto equipment = framework::element_or_absent<&party_character::equipment, slot, 0>;

constexpr character_column chrequip_columns[] = {
    character_no,
    character_named,
    character_column::reference("weapon", u8" 武器              "_sj, " %-18s", equipment<0>, name_of<item_name>),
    character_column::reference("armour", u8"  鎧                "_sj, ", %-18s", equipment<1>, name_of<item_name>),
    character_column::reference("shield", u8"  盾                "_sj, ", %-18s", equipment<2>, name_of<item_name>),
    character_column::reference("helmet", u8"  兜                "_sj, ", %-18s", equipment<3>, name_of<item_name>),
    character_column::reference("accessory", u8"  装飾品"_sj, ", %-18s", equipment<4>, name_of<item_name>),
};
constexpr framework::description<names, party_character> chrequip{chrequip_columns};

// A level-up table's block: its heading, then a line per level.
using levelup_column = framework::column<names, levelup_block>;

constexpr levelup_column chrlvup_fields[] = {
    levelup_column::value("no", "", "[No.%03d(%02X): ", record_number).titled("No."),
    levelup_column::reference(
        "character", "", "%s",
        [](names &, const levelup_block &, int n, int) -> std::int64_t { return levelup_characters[n]; },
        name_of<character_name>)
        .titled(u8"名前"_sj),
    levelup_column::label("label", "", "(%s)]\n", record_name<levelup_label>).titled(u8"ラベル"_sj),
};

template <int stat>
std::int64_t level_stat(names &, const levelup_block &b, int, int level) {
    return b.rows[level].stats[stat];
}

constexpr levelup_column chrlvup_slots[] = {
    levelup_column::value("level", "LV", "%2d:", framework::slot_number_from_1),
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
        return b.row_count < max_levels ? b.row_count : max_levels;
    }};

// ---- Items and spells ------------------------------------------------------------

using item_column = framework::column<names, item>;

template <int kind>
constexpr auto bonus = framework::field_where<&item::bonus, &item::bonus_kind, kind>;

constexpr item_column itemparam_columns[] = {
    framework::number_column<names, item>,
    item_column::label("name", u8"名前                "_sj, "%-18s :", record_name<item_name>),
    item_column::value("price", u8"   価格"_sj, " %6d", field<&item::price>),
    item_column::value("value", u8"      値"_sj, ", %6d", field<&item::value>),
    item_column::value("attack", u8" 攻撃力"_sj, ", %5d", bonus<attack_bonus>),
    item_column::value("defence", u8" 守備力"_sj, ", %5d", bonus<defence_bonus>),
    item_column::value("agility", u8" 素早さ"_sj, ", %5d", bonus<agility_bonus>),
    item_column::value("style", u8" かっこ"_sj, ", %5d", field<&item::style>),
};
constexpr framework::description<names, item> itemparam{itemparam_columns};

using spell_column = framework::column<names, spell>;

constexpr spell_column spellparam_columns[] = {
    framework::wide_number_column<names, spell>,
    spell_column::label("name", u8"名前                  "_sj, "%-20s :", record_name<spell_name>),
    spell_column::value("mp_cost", u8" 消費MP"_sj, "  %5d", field<&spell::mp_cost>),
    spell_column::value("enemy_min", u8" 敵最小"_sj, ", %5d", field<&spell::enemy_min>),
    spell_column::value("enemy_max", u8" 敵最大"_sj, ", %5d", field<&spell::enemy_max>),
    spell_column::value("ally_min", u8" 味最小"_sj, ", %5d", field<&spell::ally_min>),
    spell_column::value("ally_max", u8" 味最大"_sj, ", %5d", field<&spell::ally_max>),
};
constexpr framework::description<names, spell> spellparam{spellparam_columns};

template <framework::views V>
constexpr framework::report_entry<names, tables> report_list[12] = {
    {"vl6monparam", framework::records_writer<V, monparam, &tables::monsters, monster_count>},
    {"vl6monregist", framework::records_writer<V, monregist, &tables::monsters, monster_count>},
    {"vl6monitem", framework::records_writer<V, monitem, &tables::monsters, monster_count>},
    {"vl6monact", framework::records_writer<V, monact, &tables::monsters, monster_count>},
    {"vl6monmisc", framework::records_writer<V, monmisc, &tables::monsters, monster_count>},
    {"vl6monenc", framework::records_writer<V, monenc, &tables::groups, group_count>},
    {"vl6monmap", map_report::template writer<V, &tables::map>},
    {"vl6chrregist", framework::records_writer<V, chrregist, &tables::characters, character_count>},
    {"vl6chrequip", framework::records_writer<V, chrequip, &tables::characters, character_count>},
    {"vl6chrlvup", framework::records_writer<V, chrlvup, &tables::levelups, levelup_count>},
    {"vl6itemparam", framework::records_writer<V, itemparam, &tables::items, item_count>},
    {"vl6spellparam", framework::records_writer<V, spellparam, &tables::spells, spell_count>},
};

}  // namespace

const framework::report_entry<names, tables> (&reports)[12] = report_list<framework::views::text>;
const framework::report_entry<names, tables> (&data_reports)[12] = report_list<framework::views::data>;

tables read_tables() {
    tables t{};
    t.monsters = read_monsters();
    t.groups = read_encounter_groups();
    t.map = read_encounter_map();
    t.characters = read_characters();
    t.levelups = read_levelups();
    t.items = read_items();
    t.spells = read_spells();
    return t;
}

void free_tables(tables &t) {
    std::free(t.monsters);
    std::free(t.groups);
    std::free(t.map);
    std::free(t.characters);
    std::free(t.levelups);
    std::free(t.items);
    std::free(t.spells);
}

}  // namespace game6
