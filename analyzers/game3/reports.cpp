// Game-3 reports: each described once, as the columns it shows of its
// table (framework/description.h), in the order vl3analyzer writes them;
// the text, CSV and JSON views are all written from these.
#include "game3.h"
#include "layouts.h"

#include "framework/behaviour.h"
#include "framework/description.h"
#include "framework/encounter_groups.h"
#include "framework/encounter_map.h"
#include "framework/export.h"
#include "framework/sjis.h"
#include "framework/spell_ranges.h"


namespace game3 {

namespace {

using framework::field;
using framework::name_of;
using framework::record_name;

// ---- Monsters ----------------------------------------------------------------

using monster_column = framework::column<names, monster>;

constexpr auto monster_named = framework::numbered_names<names, monster, monster_name, 16>;

constexpr auto monparam_columns =
    framework::join(monster_named, std::array{monster_column::value("level", "   Lv", "  %3d", field<&monster::level>)},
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
    monster_named, framework::element_columns<names, monster, &monster::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, monster> monregist{monregist_columns};

// The item column keeps the item names' width of 18.
constexpr auto monitem_columns = framework::join(
    monster_named,
    std::array{
        monster_column::value("drop_difficulty", u8" 難度"_sj, "  %3d", field<&monster::drop_difficulty>),
        monster_column::reference("drop_item", u8"   道具"_sj, ",  %-18s",
                                  framework::field_or_absent<&monster::drop_item, no_drop>, name_of<item_name>)
            .refers_to("vl3itemparam"),
    });
constexpr framework::description<names, monster> monitem{monitem_columns};

// A monster's block: its heading, its action count, then its eight
// actions. Every code is looked up: none stands for an empty slot.
using monster_block = framework::monster_block<names, monster, monster_name>;
using action_count = framework::action_count_line<names, monster, action_count_labels>;
constexpr char spells_report[] = "vl3spellparam";
using actions = framework::action_slots<names, monster, spell_name, action_note, spells_report>;

constexpr monster_column monact_fields[] = {
    monster_block::no,
    monster_block::name,
    action_count::count,
    action_count::count_label,
};
constexpr framework::description<names, monster> monact{monact_fields, actions::columns, actions::count};

constexpr auto monmisc_columns = framework::join(monster_named, std::array{
    monster_column::marked("dragon", u8"  竜"_sj, "  %2s", field<&monster::dragon>, framework::flag_mark),
    monster_column::marked("undead", u8"  不死"_sj, "   %2s", field<&monster::undead>, framework::flag_mark),
    monster_column::marked("focus", u8" 集中"_sj, "   %2s", field<&monster::focus>, framework::flag_mark),
    monster_column::value("evasion", u8" 回避"_sj, "   %3d", field<&monster::evasion>),
    monster_column::value("recovery", u8" 回復"_sj, ", %3d", field<&monster::recovery>),
    monster_column::value("judgement", u8" 判断"_sj, ", %3d", field<&monster::judgement>),
});
constexpr framework::description<names, monster> monmisc{monmisc_columns};

// ---- Encounters --------------------------------------------------------------

using group_column = framework::column<names, encounter_group>;

using group_block = framework::group_block<names, encounter_group>;

constexpr group_column monenc_slots[] = {
    group_block::slot,
    group_column::reference("monster", u8" モンスター"_sj, " %-16s",
                            framework::slot_element_or_absent<&encounter_group::monsters, 0>, name_of<monster_name>)
        .refers_to("vl3monparam"),
};
constexpr framework::description<names, encounter_group> monenc{
    group_block::fields, monenc_slots, [](names &, const encounter_group &, int) { return group_slots; }};

constexpr char groups_report[] = "vl3monenc";
using map_report = framework::map_report<names, map_side, map_regions, 0, map_offset, groups_report>;

// ---- Items and spells ------------------------------------------------------------

using item_column = framework::column<names, item>;

template <int kind>
constexpr auto bonus = framework::field_where<&item::bonus, &item::bonus_kind, kind>;

constexpr auto itemparam_columns = framework::join(framework::numbered_names<names, item, item_name, 18>, std::array{
    item_column::value("price", u8"   価格"_sj, " %6d", field<&item::price>),
    item_column::value("attack", u8" 攻撃力"_sj, ", %5d", bonus<attack_bonus>),
    item_column::value("defence", u8" 守備力"_sj, ", %5d", bonus<defence_bonus>),
    item_column::value("agility", u8" 素早さ"_sj, ", %5d", bonus<agility_bonus>),
    item_column::value("vitality", u8"   体力"_sj, ", %5d", bonus<vitality_bonus>),
    item_column::value("wisdom", u8"   賢さ"_sj, ", %5d", bonus<wisdom_bonus>),
    item_column::value("luck", u8"     運"_sj, ", %5d", bonus<luck_bonus>),
});
constexpr framework::description<names, item> itemparam{itemparam_columns};

// A spell whose range-record number is past the range records keeps zeros
// in its four range columns.
constexpr auto spellparam_columns = framework::ranged_spell_columns<names, spell, spell_name, 18, true>;
constexpr framework::description<names, spell> spellparam{spellparam_columns};

template <framework::views V>
constexpr framework::report_entry<names, tables> report_list[] = {
    {"vl3monparam", framework::records_writer<V, monparam, &tables::monsters, monster_place>{}},
    {"vl3monregist", framework::records_writer<V, monregist, &tables::monsters, monster_place>{}},
    {"vl3monitem", framework::records_writer<V, monitem, &tables::monsters, monster_place>{}},
    {"vl3monact", framework::records_writer<V, monact, &tables::monsters, monster_place>{}},
    {"vl3monmisc", framework::records_writer<V, monmisc, &tables::monsters, monster_place>{}},
    {"vl3monenc", framework::records_writer<V, monenc, &tables::groups, group_place>{}},
    {"vl3monmap", map_report::writer<V, &tables::map>{}},
    {"vl3itemparam", framework::records_writer<V, itemparam, &tables::items, item_place>{}},
    {"vl3spellparam", framework::records_writer<V, spellparam, &tables::spells, spell_place>{}},
};

}  // namespace

const std::span<const framework::report_entry<names, tables>> reports = report_list<framework::views::text>;

// The tables in the order the driver reads them.
using table_list = framework::table_list<tables,
    framework::table_reader<&tables::monsters, read_monsters>,
    framework::table_reader<&tables::groups, read_encounter_groups>,
    framework::table_reader<&tables::map, read_encounter_map>,
    framework::table_reader<&tables::items, read_items>,
    framework::table_reader<&tables::spells, read_spells>>;

tables read_tables() { return table_list::read_all(); }

void free_tables(tables &t) { table_list::free_all(t); }

const framework::game_data data =
    framework::make_game<report_list<framework::views::data>, read_tables, new_names, free_tables, name_place_of,
                         encode_name, decode_string>(3);

}  // namespace game3
