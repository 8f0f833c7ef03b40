// What the monster reports of the games share: the stat columns of
// monparam, the flag marks, the columns of a monster's action block
// (monact) and the end of a monmisc row. The labels that a game prints are
// the game's, handed in as data.
#pragma once

#include "description.h"
#include "report.h"
#include "sjis.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace framework {

// The stat columns of a monparam row, HP to 素早さ, as every game shows
// them: HP formatted with `hp_format` (it opens the values, or follows a
// level column), the experience with `experience_format`, the others with
// ", %5d".
template <typename Names, typename Monster>
consteval std::array<column<Names, Monster>, 7> monster_stats(const char *hp_format, const char *experience_format) {
    using column_type = column<Names, Monster>;
    return {
        column_type::value("hp", "     HP", hp_format, field<&Monster::hp>),
        column_type::value("mp", "     MP", ", %5d", field<&Monster::mp>),
        column_type::value("experience", "     Ex", experience_format, field<&Monster::experience>),
        column_type::value("gold", "      G", ", %5d", field<&Monster::gold>),
        column_type::value("attack", u8" 攻撃力"_sj, ", %5d", field<&Monster::attack>),
        column_type::value("defence", u8" 守備力"_sj, ", %5d", field<&Monster::defence>),
        column_type::value("agility", u8" 素早さ"_sj, ", %5d", field<&Monster::agility>),
    };
}

// "○" for a set flag, "×" for a clear one: the kind-flag columns.
inline const char *flag_mark(std::int64_t flag) { return flag != 0 ? u8"○"_sj : u8"×"_sj; }

// The columns of a monact report's blocks, one per monster. The heading
// "[No.%03d(%02X): name]" with the name that MonsterName gives the monster.
template <typename Names, typename Monster, auto MonsterName>
struct monster_block {
    using column_type = column<Names, Monster>;
    static constexpr column_type no =
        column_type::value("no", "", "[No.%03d(%02X): ", record_number<Names, Monster>).headed("No.").keyed();
    static constexpr column_type name =
        column_type::label("name", "", "%s]\n", record_name<MonsterName>).headed(u8"名前"_sj);
};

// The action count line "行動回数:   label": the 2-bit code of the count,
// which the text shows as its label in Labels (code 0 is once).
template <typename Names, typename Monster, const char *const (&Labels)[4]>
struct action_count_line {
    using column_type = column<Names, Monster>;
    static const char *label(Names &, const Monster &m, int, int) { return Labels[m.action_count & 3]; }
    static constexpr column_type count =
        column_type::value("action_count_code", "", "", field<&Monster::action_count>)
            .headed(u8"行動回数"_sj);
    static constexpr column_type count_label =
        column_type::label("action_count_label", "", u8"行動回数:   %s\n"_sj, label).headed(u8"行動回数"_sj);
};

// The slots of a monster's block: "No. 行動", then a line per action, its
// number from 01, the name that ActionName gives its code and the note that
// Note gives it in parentheses, each left out when empty. Where the code is
// the number of a spell, Spells names the report of the spells.
template <typename Names, typename Monster, auto ActionName, auto Note, const char *Spells = nullptr>
struct action_slots {
    using column_type = column<Names, Monster>;
    static const char *note(Names &, const Monster &m, int, int slot) { return Note(m.actions[slot]); }
    static int count(Names &, const Monster &m, int) { return static_cast<int>(std::size(m.actions)); }
    static constexpr column_type columns[] = {
        column_type::value("slot", "No.", "%02d:", slot_number_from_1<Names, Monster>).keyed(),
        column_type::reference("action", u8" 行動"_sj, " %s", slot_element<&Monster::actions>,
                               name_of<ActionName, Names>)
            .omitted_when_empty()
            .refers_in_part_to(Spells),
        column_type::label("note", "", " (%s)", note).headed(u8"備考"_sj).omitted_when_empty(),
    };
};

// The end of a monmisc row that closes with the initial state change: the
// state as a number, then ", " and the game's label (Labels, by the 1-bit
// status label selector) when the state changes (initial_state above 0,
// whatever the selector).
template <typename Names, typename Monster, const char *const (&Labels)[2]>
struct initial_state_columns {
    using column_type = column<Names, Monster>;
    static const char *status(Names &, const Monster &m, int, int) {
        return m.initial_state > 0 ? Labels[m.status_label & 1] : nullptr;
    }
    static constexpr column_type state =
        column_type::value("initial_state", u8" 初期状態変化"_sj, ", %3d", field<&Monster::initial_state>);
    static constexpr column_type label =
        column_type::label("initial_status", "", ", %s", status).headed(u8"初期状態変化"_sj).omitted_when_empty();
};

}  // namespace framework
