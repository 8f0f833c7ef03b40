// Game-5 monster behaviour: the action blocks and the small behaviour
// values of every monster.
#include "game5.h"

#include "framework/behaviour.h"
#include "framework/names.h"
#include "framework/report.h"
#include "framework/sjis.h"
#include "framework/table_report.h"

#include <array>

namespace game5 {

namespace {

constexpr std::array<const char *, action_note_count> notes = framework::notes_from_ranges<action_note_count>({
#include "action_notes.inc"
});

// Indexed by the 3-bit action type: how the monster picks one of its six
// actions. Types 0 and 4 both pick at random, 5 and 7 both take them in turn.
constexpr const char *action_type_labels[8] = {
    u8"ランダム"_sj,
    u8"行動2の確率が高く、以下1, 3, 4, 5, 6の順"_sj,
    u8"行動1の確率が圧倒的に高く、以下2, 3, 4, 5, 6の順"_sj,
    u8"行動1, 2, 3の確率が高い"_sj,
    u8"ランダム"_sj,
    u8"ローテーション(行動1 → 2 → 3 → 4 → 5 → 6)"_sj,
    u8"ローテーション(行動1または2 → 3または4 → 5または6)"_sj,
    u8"ローテーション(行動1 → 2 → 3 → 4 → 5 → 6)"_sj,
};

// The line after the action count: how the monster picks its actions.
void action_type_line(framework::report *out, const monster &m) {
    framework::report_print<"%s%d (%s)\n">(out, u8"行動タイプ: "_sj, m.action_type,
                                           action_type_labels[m.action_type & 7]);
}

}  // namespace

const char *action_note(int code) { return framework::code_text(notes, code); }

// An empty slot holds 255, which is past both the spell names and the
// notes: its line is the slot number alone.
int write_monact(const char *path, const monster *table) {
    return framework::write_action_blocks<monster_name, spell_name, action_note>(
        path, table, monster_count, framework::action_count_labels, action_type_line);
}

int write_monmisc(const char *path, const monster *table) {
    return framework::write_records(
        path, u8"No.      名前                 仲間 回復 判断 初期状態変化\n"_sj, table, monster_count,
        [](framework::report *out, int k, const monster &m) {
            framework::report_print<"%03d(%02X): %-18s :  %3d, %3d, %3d, %3d">(
                out, k, k, monster_name(k), m.companion, m.recovery, m.judgement, m.initial_state);
            framework::report_initial_state(out, m.initial_state, framework::status_labels[m.status_label & 1]);
        });
}

}  // namespace game5
