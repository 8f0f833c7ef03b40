// Games-1/2 reports: each described once, as the columns it shows of its
// table (framework/description.h), in the order vl1analyzer and
// vl2analyzer write them; the text, CSV and JSON views are all written from
// these.
#include "game12.h"

#include "framework/behaviour.h"
#include "framework/description.h"
#include "framework/encounter_groups.h"
#include "framework/encounter_map.h"
#include "framework/export.h"
#include "framework/sjis.h"

#include <cstdlib>

namespace game12 {

namespace {

using framework::field;
using framework::name_of;
using framework::record_name;

// ---- Monsters ----------------------------------------------------------------

using monster_column = framework::column<names, monster>;

constexpr monster_column monster_no = framework::number_column<names, monster>;
constexpr monster_column monster_named =
    monster_column::label("name", u8"名前            "_sj, "%-14s :", record_name<monster_name>);

constexpr auto monparam_columns =
    framework::join(std::array{monster_no, monster_named}, framework::monster_stats<names, monster>("  %5d", ", %5d"));
constexpr framework::description<names, monster> monparam{monparam_columns};

// The six resistances, in column order.
constexpr framework::value_heading resistances[resist_count] = {
    {"resist_attack", u8" 攻撃"_sj},    {"resist_sleep", u8" 催眠"_sj},    {"resist_spell_seal", u8" 呪封"_sj},
    {"resist_ascension", u8" 昇天"_sj}, {"resist_illusion", u8" 幻惑"_sj}, {"resist_defence_down", u8" 守減"_sj},
};

constexpr auto monregist_columns = framework::join(
    std::array{monster_no, monster_named},
    framework::element_columns<names, monster, &monster::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, monster> monregist{monregist_columns};

// Game 2 only. Every stored item number is a drop; a number beyond the 65
// items has no name and prints as a blank column.
constexpr monster_column monitem_columns[] = {
    monster_no,
    monster_named,
    monster_column::value("drop_difficulty", u8" 難度"_sj, "  %3d", field<&monster::drop_difficulty>),
    monster_column::reference("drop_item", u8"   道具"_sj, ",  %-14s", field<&monster::drop_item>,
                              name_of<item_name>),
};
constexpr framework::description<names, monster> monitem{monitem_columns};

// A monster's block: its heading, then its eight actions, each with the
// name of its spell and its label.
using monster_block = framework::monster_block<names, monster, monster_name>;
using actions = framework::action_slots<names, monster, spell_name, action_label>;

constexpr monster_column monact_fields[] = {monster_block::no, monster_block::name};
constexpr framework::description<names, monster> monact{monact_fields, actions::columns, actions::count};

constexpr monster_column monmisc_columns[] = {
    monster_no,
    monster_named,
    monster_column::value("evasion", u8" 回避"_sj, "  %3d", field<&monster::evasion>),
    monster_column::value("judgement", u8" 判断"_sj, ", %3d", field<&monster::judgement>),
};
constexpr framework::description<names, monster> monmisc{monmisc_columns};

// ---- Encounters --------------------------------------------------------------

using group_column = framework::column<names, encounter_group>;

template <std::size_t slot>
constexpr auto sub_party_member =
    framework::element_or_absent<&encounter_group::sub_party, slot, no_monster>;

using group_block = framework::group_block<names, encounter_group>;

// Game 2's groups end with the line of their sub-party.
constexpr group_column sub_party_fields[] = {
    group_block::fields[0],
    group_block::fields[1],
    group_column::reference("sub_party_1", "", u8"サブパーティ: %-14s"_sj, sub_party_member<0>, name_of<monster_name>)
        .titled(u8"サブパーティ1"_sj)
        .after_the_slots(),
    group_column::reference("sub_party_2", "", ", %-14s", sub_party_member<1>, name_of<monster_name>)
        .titled(u8"サブパーティ2"_sj)
        .after_the_slots(),
    group_column::reference("sub_party_3", "", ", %-14s", sub_party_member<2>, name_of<monster_name>)
        .titled(u8"サブパーティ3"_sj)
        .after_the_slots(),
    group_column::reference("sub_party_4", "", ", %-14s\n", sub_party_member<3>, name_of<monster_name>)
        .titled(u8"サブパーティ4"_sj)
        .after_the_slots(),
};
constexpr group_column monenc_slots[] = {
    group_block::slot,
    group_column::reference("monster", u8" モンスター"_sj, " %-14s",
                            framework::slot_element_or_absent<&encounter_group::monsters, no_monster>,
                            name_of<monster_name>),
};
// A game's groups have five or six slots.
int group_slots(names &n, const encounter_group &, int) { return n.game->group_slots; }

constexpr framework::description<names, encounter_group> game1_monenc{group_block::fields, monenc_slots, group_slots};
constexpr framework::description<names, encounter_group> game2_monenc{sub_party_fields, monenc_slots, group_slots};

using map_report = framework::map_report<names, map_side, map_regions, empty_cell>;

// The writers among the views V of descriptions of the monster and the
// group table, whose counts are the game's.
template <framework::views V, const auto &D>
void monsters_writer(framework::report *out, framework::view v, names &n, const tables &t) {
    framework::write_views<V, D>(out, v, n, t.monsters, n.game->monster_count);
}
template <framework::views V, const auto &D>
void groups_writer(framework::report *out, framework::view v, names &n, const tables &t) {
    framework::write_views<V, D>(out, v, n, t.groups->groups, t.groups->count);
}

// Game 1 has no item drops, so no monitem report. Both games write the
// encounter map of both, the same file.
template <framework::views V>
constexpr framework::report_entry<names, tables> game1_list[6] = {
    {"vl1monparam", monsters_writer<V, monparam>}, {"vl1monregist", monsters_writer<V, monregist>},
    {"vl1monact", monsters_writer<V, monact>},     {"vl1monmisc", monsters_writer<V, monmisc>},
    {"vl1monenc", groups_writer<V, game1_monenc>}, {"vl12monmap", map_report::template writer<V, &tables::map>},
};

template <framework::views V>
constexpr framework::report_entry<names, tables> game2_list[7] = {
    {"vl2monparam", monsters_writer<V, monparam>}, {"vl2monregist", monsters_writer<V, monregist>},
    {"vl2monitem", monsters_writer<V, monitem>},   {"vl2monact", monsters_writer<V, monact>},
    {"vl2monmisc", monsters_writer<V, monmisc>},   {"vl2monenc", groups_writer<V, game2_monenc>},
    {"vl12monmap", map_report::template writer<V, &tables::map>},
};

}  // namespace

const framework::report_entry<names, tables> (&game1_reports)[6] = game1_list<framework::views::text>;
const framework::report_entry<names, tables> (&game2_reports)[7] = game2_list<framework::views::text>;
const framework::report_entry<names, tables> (&game1_data_reports)[6] = game1_list<framework::views::data>;
const framework::report_entry<names, tables> (&game2_data_reports)[7] = game2_list<framework::views::data>;

tables read_tables(const game_info &game) {
    tables t{};
    t.monsters = read_monsters(game);
    t.groups = read_encounter_groups(game);
    t.map = read_encounter_map();
    return t;
}

void free_tables(tables &t) {
    std::free(t.monsters);
    std::free(t.groups);
    std::free(t.map);
}

}  // namespace game12
