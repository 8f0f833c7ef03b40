// Game-3 reports: each described once, as the columns it shows of its
// table (framework/description.h), in the order vl3analyzer writes them;
// the text, CSV and JSON views are all written from these.
#include "game3.h"

#include "framework/behaviour.h"
#include "framework/description.h"
#include "framework/encounter_groups.h"
#include "framework/encounter_map.h"
#include "framework/export.h"
#include "framework/sjis.h"

#include <cstdlib>

namespace game3 {

namespace {

using framework::field;
using framework::name_of;
using framework::record_name;

// ---- Monsters ----------------------------------------------------------------

using monster_column = framework::column<names, monster>;

constexpr monster_column monster_no = framework::number_column<names, monster>;
constexpr monster_column monster_named =
    monster_column::label("name", u8"名前              "_sj, "%-16s :", record_name<monster_name>);

constexpr auto monparam_columns = framework::join(
    std::array{monster_no, monster_named, monster_column::value("level", "   Lv", "  %3d", field<&monster::level>)},
    framework::monster_stats<names, monster>(", %5d", ", %5d"));
constexpr framework::description<names, monster> monparam{monparam_columns};

// The 14 resistances, in column order.
constexpr framework::value_heading resistances[resist_count] = {
    {"resist_fire", u8" 炎系"_sj},         {"resist_cold", u8" 冷気"_sj},
    {"resist_vacuum", u8" 真空"_sj},       {"resist_lightning", u8" 電撃"_sj},
    {"resist_ascension", u8" 昇天"_sj},    {"resist_self_destruct", u8" 自爆"_sj},
    {"resist_sleep", u8" 催眠"_sj},        {"resist_spell_seal", u8" 呪封"_sj},
    {"resist_defence_down", u8" 守減"_sj}, {"resist_illusion", u8" 幻惑"_sj},
    {"resist_mp_drain", u8" MP吸"_sj},     {"resist_confusion", u8" 混乱"_sj},
    {"resist_slow", u8" 減速"_sj},         {"resist_banish", u8" 退散"_sj},
};

constexpr auto monregist_columns = framework::join(
    std::array{monster_no, monster_named},
    framework::element_columns<names, monster, &monster::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, monster> monregist{monregist_columns};

// The item column keeps the item names' width of 18.
constexpr monster_column monitem_columns[] = {
    monster_no,
    monster_named,
    monster_column::value("drop_difficulty", u8" 難度"_sj, "  %3d", field<&monster::drop_difficulty>),
    monster_column::reference("drop_item", u8"   道具"_sj, ",  %-18s", framework::field_or_absent<&monster::drop_item, no_drop>,
                              name_of<item_name>),
};
constexpr framework::description<names, monster> monitem{monitem_columns};

// A monster's block: its heading, its action count, then its eight
// actions. Every code is looked up: none stands for an empty slot.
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

constexpr monster_column monmisc_columns[] = {
    monster_no,
    monster_named,
    monster_column::marked("dragon", u8"  竜"_sj, "  %2s", field<&monster::dragon>, framework::flag_mark),
    monster_column::marked("undead", u8"  不死"_sj, "   %2s", field<&monster::undead>, framework::flag_mark),
    monster_column::marked("focus", u8" 集中"_sj, "   %2s", field<&monster::focus>, framework::flag_mark),
    monster_column::value("evasion", u8" 回避"_sj, "   %3d", field<&monster::evasion>),
    monster_column::value("recovery", u8" 回復"_sj, ", %3d", field<&monster::recovery>),
    monster_column::value("judgement", u8" 判断"_sj, ", %3d", field<&monster::judgement>),
};
constexpr framework::description<names, monster> monmisc{monmisc_columns};

// ---- Encounters --------------------------------------------------------------

using group_column = framework::column<names, encounter_group>;

using group_block = framework::group_block<names, encounter_group>;

constexpr group_column monenc_slots[] = {
    group_block::slot,
    group_column::reference("monster", u8" モンスター"_sj, " %-16s",
                            framework::slot_element_or_absent<&encounter_group::monsters, 0>, name_of<monster_name>),
};
constexpr framework::description<names, encounter_group> monenc{
    group_block::fields, monenc_slots, [](names &, const encounter_group &, int) { return group_slots; }};

using map_report = framework::map_report<names, map_side, map_regions, 0>;

// ---- Items and spells ------------------------------------------------------------

using item_column = framework::column<names, item>;

template <int kind>
constexpr auto bonus = framework::field_where<&item::bonus, &item::bonus_kind, kind>;

constexpr item_column itemparam_columns[] = {
    framework::number_column<names, item>,
    item_column::label("name", u8"名前                "_sj, "%-18s :", record_name<item_name>),
    item_column::value("price", u8"   価格"_sj, " %6d", field<&item::price>),
    item_column::value("attack", u8" 攻撃力"_sj, ", %5d", bonus<attack_bonus>),
    item_column::value("defence", u8" 守備力"_sj, ", %5d", bonus<defence_bonus>),
    item_column::value("agility", u8" 素早さ"_sj, ", %5d", bonus<agility_bonus>),
    item_column::value("vitality", u8"   体力"_sj, ", %5d", bonus<vitality_bonus>),
    item_column::value("wisdom", u8"   賢さ"_sj, ", %5d", bonus<wisdom_bonus>),
    item_column::value("luck", u8"     運"_sj, ", %5d", bonus<luck_bonus>),
};
constexpr framework::description<names, item> itemparam{itemparam_columns};

using spell_column = framework::column<names, spell>;

// A spell whose range-record number is past the range records keeps zeros
// in its four range columns.
constexpr spell_column spellparam_columns[] = {
    framework::wide_number_column<names, spell>,
    spell_column::label("name", u8"名前                "_sj, "%-18s :", record_name<spell_name>),
    spell_column::value("mp_cost", u8" 消費MP"_sj, "  %5d", field<&spell::mp_cost>),
    spell_column::value("enemy_min", u8" 敵最小"_sj, ", %5d", field<&spell::enemy_min>),
    spell_column::value("enemy_max", u8" 敵最大"_sj, ", %5d", field<&spell::enemy_max>),
    spell_column::value("ally_min", u8" 味最小"_sj, ", %5d", field<&spell::ally_min>),
    spell_column::value("ally_max", u8" 味最大"_sj, ", %5d", field<&spell::ally_max>),
};
constexpr framework::description<names, spell> spellparam{spellparam_columns};

template <framework::views V>
constexpr framework::report_entry<names, tables> report_list[9] = {
    {"vl3monparam", framework::records_writer<V, monparam, &tables::monsters, monster_count>},
    {"vl3monregist", framework::records_writer<V, monregist, &tables::monsters, monster_count>},
    {"vl3monitem", framework::records_writer<V, monitem, &tables::monsters, monster_count>},
    {"vl3monact", framework::records_writer<V, monact, &tables::monsters, monster_count>},
    {"vl3monmisc", framework::records_writer<V, monmisc, &tables::monsters, monster_count>},
    {"vl3monenc", framework::records_writer<V, monenc, &tables::groups, group_count>},
    {"vl3monmap", map_report::template writer<V, &tables::map>},
    {"vl3itemparam", framework::records_writer<V, itemparam, &tables::items, item_count>},
    {"vl3spellparam", framework::records_writer<V, spellparam, &tables::spells, spell_count>},
};

}  // namespace

const framework::report_entry<names, tables> (&reports)[9] = report_list<framework::views::text>;
const framework::report_entry<names, tables> (&data_reports)[9] = report_list<framework::views::data>;

tables read_tables() {
    tables t{};
    t.monsters = read_monsters();
    t.groups = read_encounter_groups();
    t.map = read_encounter_map();
    t.items = read_items();
    t.spells = read_spells();
    return t;
}

void free_tables(tables &t) {
    std::free(t.monsters);
    std::free(t.groups);
    std::free(t.map);
    std::free(t.items);
    std::free(t.spells);
}

}  // namespace game3
