// Games-1/2 reports: each described once, as the columns it shows of its
// table (framework/description.h), in the order vl1analyzer and
// vl2analyzer write them; the text, CSV and JSON views are all written from
// these.
#include "game12.h"
#include "layouts.h"

#include "framework/behaviour.h"
#include "framework/description.h"
#include "framework/encounter_groups.h"
#include "framework/encounter_map.h"
#include "framework/export.h"
#include "framework/sjis.h"


namespace game12 {

namespace {

using framework::field;
using framework::name_of;
using framework::record_name;

// ---- Monsters ----------------------------------------------------------------

using monster_column = framework::column<names, monster>;

constexpr auto monster_named = framework::numbered_names<names, monster, monster_name, name_width>;

constexpr auto monparam_columns = framework::join(monster_named, framework::monster_stats<names, monster>("  %5d", ", %5d"));
constexpr framework::description<names, monster> monparam{monparam_columns};

// The six resistances, in column order.
constexpr framework::value_heading resistances[resist_count] = {
    {"resist_attack", u8" 攻撃"_sj},    {"resist_sleep", u8" 催眠"_sj},    {"resist_spell_seal", u8" 呪封"_sj},
    {"resist_ascension", u8" 昇天"_sj}, {"resist_illusion", u8" 幻惑"_sj}, {"resist_defence_down", u8" 守減"_sj},
};

constexpr auto monregist_columns = framework::join(
    monster_named, framework::element_columns<names, monster, &monster::resist>(resistances, "  %3d", ", %3d"));
constexpr framework::description<names, monster> monregist{monregist_columns};

// Game 2 only. Every stored item number is a drop; a number beyond the 65
// items has no name and prints as a blank column. The items have names but
// no report of their own.
constexpr auto monitem_columns = framework::join(
    monster_named,
    std::array{
        monster_column::value("drop_difficulty", u8" 難度"_sj, "  %3d", field<&monster::drop_difficulty>),
        monster_column::reference("drop_item", u8"   道具"_sj, ",  %-14s", field<&monster::drop_item>,
                                  name_of<item_name>),
    });
constexpr framework::description<names, monster> monitem{monitem_columns};

// A monster's block: its heading, then its eight actions, each with the
// name of its spell and its label.
using monster_block = framework::monster_block<names, monster, monster_name>;
using actions = framework::action_slots<names, monster, spell_name, action_label>;

constexpr monster_column monact_fields[] = {monster_block::no, monster_block::name};
constexpr framework::description<names, monster> monact{monact_fields, actions::columns, actions::count};

constexpr auto monmisc_columns = framework::join(
    monster_named, std::array{
                       monster_column::value("evasion", u8" 回避"_sj, "  %3d", field<&monster::evasion>),
                       monster_column::value("judgement", u8" 判断"_sj, ", %3d", field<&monster::judgement>),
                   });
constexpr framework::description<names, monster> monmisc{monmisc_columns};

// ---- Encounters --------------------------------------------------------------

using group_column = framework::column<names, encounter_group>;


using group_block = framework::group_block<names, encounter_group>;

// A game's monster slots, and its groups' own columns: the number, and the
// level from the game's level table.
template <const char *Monsters>
constexpr group_column monenc_slots[] = {
    group_block::slot,
    group_column::reference("monster", u8" モンスター"_sj, " %-14s",
                            framework::slot_element_or_absent<&encounter_group::monsters, no_monster>,
                            name_of<monster_name>)
        .refers_to(Monsters),
};
template <const game_info &G>
constexpr group_column group_fields[] = {
    group_block::fields[0],
    group_block::fields[1].stored_at(level_place<G>),
};

template <std::size_t I>
consteval group_column sub_party_member(const char *key, const char *format) {
    return group_column::reference(key, "", format,
                                   framework::element_or_absent<&encounter_group::sub_party, I, no_monster>,
                                   name_of<monster_name>)
        .after_the_slots()
        .refers_to("vl2monparam");
}

// Game 2's groups end with the line of their sub-party.
constexpr group_column sub_party_fields[] = {
    group_block::fields[0],
    group_block::fields[1].stored_at(level_place<game2>),
    sub_party_member<0>("sub_party_1", u8"サブパーティ: %-14s"_sj).headed(u8"サブパーティ1"_sj),
    sub_party_member<1>("sub_party_2", ", %-14s").headed(u8"サブパーティ2"_sj),
    sub_party_member<2>("sub_party_3", ", %-14s").headed(u8"サブパーティ3"_sj),
    sub_party_member<3>("sub_party_4", ", %-14s\n").headed(u8"サブパーティ4"_sj),
};
// A game's groups have five or six slots.
int group_slots(names &n, const encounter_group &, int) { return n.game->group_slots; }

constexpr char game1_monsters[] = "vl1monparam";
constexpr char game2_monsters[] = "vl2monparam";
constexpr framework::description<names, encounter_group> game1_monenc{group_fields<game1>, monenc_slots<game1_monsters>,
                                                                      group_slots};
constexpr framework::description<names, encounter_group> game2_monenc{sub_party_fields, monenc_slots<game2_monsters>,
                                                                      group_slots};

// The map holds both games' regions, whose cells name the groups of one
// game or the other: no one report holds every group they name.
using map_report = framework::map_report<names, map_side, map_regions, empty_cell, map_offset>;

template <framework::views V, const auto &D, const framework::table_place &Place>
using monsters = framework::records_writer<V, D, &tables::monsters, Place>;

// The groups of a game, as many as were read.
template <framework::views V, const auto &D, const framework::table_place &Place>
struct groups {
    template <typename, typename>
    static void write(framework::report *out, framework::view v, names &n, const tables &t) {
        framework::write_views<V, D>(out, v, n, t.groups->groups, t.groups->count, &meta());
    }
    static const framework::report_meta &meta() { return framework::meta_of<D, &Place>(); }
};

// Game 1 has no item drops, so no monitem report. Both games write the
// encounter map of both, the same file.
template <framework::views V>
constexpr framework::report_entry<names, tables> game1_list[] = {
    {"vl1monparam", monsters<V, monparam, monster_place<game1>>{}},
    {"vl1monregist", monsters<V, monregist, monster_place<game1>>{}},
    {"vl1monact", monsters<V, monact, monster_place<game1>>{}},
    {"vl1monmisc", monsters<V, monmisc, monster_place<game1>>{}},
    {"vl1monenc", groups<V, game1_monenc, group_place<game1>>{}},
    {"vl12monmap", map_report::writer<V, &tables::map>{}},
};

template <framework::views V>
constexpr framework::report_entry<names, tables> game2_list[] = {
    {"vl2monparam", monsters<V, monparam, monster_place<game2>>{}},
    {"vl2monregist", monsters<V, monregist, monster_place<game2>>{}},
    {"vl2monitem", monsters<V, monitem, monster_place<game2>>{}},
    {"vl2monact", monsters<V, monact, monster_place<game2>>{}},
    {"vl2monmisc", monsters<V, monmisc, monster_place<game2>>{}},
    {"vl2monenc", groups<V, game2_monenc, group_place<game2>>{}},
    {"vl12monmap", map_report::writer<V, &tables::map>{}},
};

}  // namespace

const std::span<const framework::report_entry<names, tables>> game1_reports = game1_list<framework::views::text>;
const std::span<const framework::report_entry<names, tables>> game2_reports = game2_list<framework::views::text>;

// The tables in the order the drivers read them.
using table_list = framework::table_list<tables, framework::table_reader<&tables::monsters, read_monsters>,
                                         framework::table_reader<&tables::groups, read_encounter_groups>,
                                         framework::table_reader<&tables::map, read_encounter_map>>;

tables read_tables(const game_info &game) { return table_list::read_all(game); }

void free_tables(tables &t) { table_list::free_all(t); }

namespace {
tables game1_tables() { return read_tables(game1); }
tables game2_tables() { return read_tables(game2); }
names *game1_names() { return new_names(game1); }
names *game2_names() { return new_names(game2); }
}  // namespace

const framework::game_data game1_data =
    framework::make_game<game1_list<framework::views::data>, game1_tables, game1_names, free_tables, name_place_of,
                         encode_name, decode_string>(1);
const framework::game_data game2_data =
    framework::make_game<game2_list<framework::views::data>, game2_tables, game2_names, free_tables, name_place_of,
                         encode_name, decode_string>(2);

}  // namespace game12
