// Game-5 reports: each described once, as the columns it shows of its
// table (framework/description.h), in the order vl5analyzer writes them;
// the text, CSV and JSON views are all written from these.
#include "game5.h"
#include "layouts.h"

#include "framework/behaviour.h"
#include "framework/description.h"
#include "framework/encounter_groups.h"
#include "framework/encounter_map.h"
#include "framework/export.h"
#include "framework/sjis.h"


namespace game5 {

namespace {

using framework::field;
using framework::name_of;
using framework::record_name;

// ---- Monsters ----------------------------------------------------------------

using monster_column = framework::column<names, monster>;

constexpr auto monster_named = framework::numbered_names<names, monster, monster_name, 18>;

constexpr auto monparam_columns = framework::join(monster_named, framework::monster_stats<names, monster>("  %5d", ", %5d"));
constexpr framework::description<names, monster> monparam{monparam_columns};

// The 18 resistances, in column order.
constexpr framework::value_heading resistances[resist_count] = {
    {"resist_fire", u8" 火炎"_sj},         {"resist_flash", u8" 閃光"_sj},
    {"resist_explosion", u8" 爆発"_sj},    {"resist_cold", u8" 冷気"_sj},
    {"resist_vacuum", u8" 真空"_sj},       {"resist_lightning", u8" 電撃"_sj},
    {"resist_ascension", u8" 昇天"_sj},    {"resist_sleep", u8" 催眠"_sj},
    {"resist_illusion", u8" 幻惑"_sj},     {"resist_banish", u8" 退散"_sj},
    {"resist_defence_down", u8" 守減"_sj}, {"resist_mp_drain", u8" MP吸"_sj},
    {"resist_spell_seal", u8" 呪封"_sj},   {"resist_confusion", u8" 混乱"_sj},
    {"resist_self_destruct", u8" 自爆"_sj}, {"resist_unknown", u8" 不明"_sj},
    {"resist_poison", u8"   毒"_sj},       {"resist_movement_seal", u8" 動封"_sj},
};

constexpr auto monregist_columns = framework::join(
    monster_named, framework::element_columns<names, monster, &monster::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, monster> monregist{monregist_columns};

constexpr auto monitem_columns = framework::join(
    monster_named,
    std::array{
        monster_column::value("drop_difficulty", u8" 難度"_sj, "  %3d", field<&monster::drop_difficulty>),
        monster_column::reference("drop_item", u8"   道具"_sj, ",  %-18s",
                                  framework::field_or_absent<&monster::drop_item, no_drop>, name_of<item_name>)
            .refers_to("vl5itemparam"),
    });
constexpr framework::description<names, monster> monitem{monitem_columns};

// A monster's block: its heading, its action count and action type, then
// its six actions. An empty slot holds 255, which is past both the spell
// names and the notes: its line is the slot number alone.
using monster_block = framework::monster_block<names, monster, monster_name>;
using action_count = framework::action_count_line<names, monster, action_count_labels>;
constexpr char spells_report[] = "vl5spellparam";
using actions = framework::action_slots<names, monster, spell_name, action_note, spells_report>;

constexpr monster_column monact_fields[] = {
    monster_block::no,
    monster_block::name,
    action_count::count,
    action_count::count_label,
    monster_column::value("action_type", "", u8"行動タイプ: %d"_sj, field<&monster::action_type>)
        .headed(u8"行動タイプ"_sj),
    monster_column::label("action_type_label", "", " (%s)\n",
                          [](names &, const monster &m, int, int) { return action_type_label(m.action_type); })
        .headed(u8"行動タイプ"_sj),
};
// One action code is looked up both as a spell number and as a note number. The ROM stores only
// 170 spell names, so for codes 170 to 218 the name is empty and only the note can supply text.
constexpr framework::description<names, monster> monact{monact_fields, actions::columns, actions::count};

using initial_state = framework::initial_state_columns<names, monster, status_labels>;

constexpr auto monmisc_columns = framework::join(monster_named, std::array{
    monster_column::value("companion", u8" 仲間"_sj, "  %3d", field<&monster::companion>),
    monster_column::value("recovery", u8" 回復"_sj, ", %3d", field<&monster::recovery>),
    monster_column::value("judgement", u8" 判断"_sj, ", %3d", field<&monster::judgement>),
    initial_state::state,
    initial_state::label,
});
constexpr framework::description<names, monster> monmisc{monmisc_columns};

// ---- Encounters --------------------------------------------------------------

using group_column = framework::column<names, encounter_group>;

using group_block = framework::group_block<names, encounter_group>;

// A slot whose slot code is 0 is empty, whatever monster number it holds.
std::int64_t used_slot(names &, const encounter_group &g, int, int slot) {
    return g.slot_codes[slot] == 0 ? framework::absent : g.monsters[slot];
}
constexpr framework::number_source<names, encounter_group> slot_monster{
    used_slot, {&framework::member_tag<&encounter_group::monsters>, false, 0,
                &framework::member_tag<&encounter_group::slot_codes>, 0, true}};

constexpr group_column monenc_slots[] = {
    group_block::slot,
    group_column::reference("monster", u8" モンスター"_sj, " %-18s", slot_monster, name_of<monster_name>)
        .refers_to("vl5monparam"),
};
// The slot count is fixed at ten for each group, so empty slots are visited too and the slots
// after them keep their numbers.
constexpr framework::description<names, encounter_group> monenc{
    group_block::fields, monenc_slots, [](names &, const encounter_group &, int) { return group_slots; }};

constexpr char groups_report[] = "vl5monenc";
using map_report = framework::map_report<names, map_side, map_regions, 0, map_offset, groups_report>;

// ---- Items and spells ------------------------------------------------------------

using item_column = framework::column<names, item>;

constexpr auto itemparam_columns = framework::join(
    framework::numbered_names<names, item, item_name, 18>,
    std::array{
        item_column::value("price", u8"   価格"_sj, " %6d", field<&item::price>),
        item_column::value("rise", u8" 上昇値"_sj, ", %5d", field<&item::rise>),
    });
constexpr framework::description<names, item> itemparam{itemparam_columns};

using spell_column = framework::column<names, spell>;

constexpr auto spellparam_columns = framework::join(framework::numbered_names<names, spell, spell_name, 16>, std::array{
    spell_column::value("mp_cost", u8" 消費MP"_sj, "  %5d", field<&spell::mp_cost>),
    spell_column::value("range_min", u8" 最小値"_sj, ", %5d", field<&spell::range_min>),
    spell_column::value("range_max", u8" 最大値"_sj, ", %5d", field<&spell::range_max>),
});
constexpr framework::description<names, spell> spellparam{spellparam_columns};

template <framework::views V>
constexpr framework::report_entry<names, tables> report_list[] = {
    {"vl5monparam", framework::records_writer<V, monparam, &tables::monsters, monster_place>{}},
    {"vl5monregist", framework::records_writer<V, monregist, &tables::monsters, monster_place>{}},
    {"vl5monitem", framework::records_writer<V, monitem, &tables::monsters, monster_place>{}},
    {"vl5monact", framework::records_writer<V, monact, &tables::monsters, monster_place>{}},
    {"vl5monmisc", framework::records_writer<V, monmisc, &tables::monsters, monster_place>{}},
    {"vl5monenc", framework::records_writer<V, monenc, &tables::groups, group_place>{}},
    {"vl5monmap", map_report::writer<V, &tables::map>{}},
    {"vl5itemparam", framework::records_writer<V, itemparam, &tables::items, price_base_place>{}},
    {"vl5spellparam", framework::records_writer<V, spellparam, &tables::spells, mp_cost_place>{}},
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
                         encode_name, decode_string>(5);

}  // namespace game5
