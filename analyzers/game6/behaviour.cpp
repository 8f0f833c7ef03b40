// Game-6 monster behaviour: the action blocks and the kind flags and small
// behaviour values of every monster.
#include "game6.h"

#include "framework/behaviour.h"
#include "framework/names.h"
#include "framework/report.h"
#include "framework/sjis.h"
#include "framework/table_report.h"

#include <array>

namespace game6 {

namespace {

constexpr std::array<const char *, action_note_count> notes = framework::notes_from_ranges<action_note_count>({
#include "action_notes.inc"
});

}  // namespace

const char *action_note(int code) { return framework::code_text(notes, code); }

int write_monact(const char *path, const monster *table) {
    return framework::write_action_blocks<monster_name, spell_name, action_note>(path, table, monster_count,
                                                                                framework::action_count_labels);
}

int write_monmisc(const char *path, const monster *table) {
    return framework::write_records(
        path,
        u8"No.      名前                  竜  不死 金属 軟体 空中 集中 仲間 回避 回復 判断 初期状態変化\n"_sj,
        table, monster_count, [](framework::report *out, int k, const monster &m) {
            framework::report_print<"%03d(%02X): %-18s :  %2s   %2s   %2s   %2s   %2s   %2s   %3d, %3d, %3d, %3d, "
                                    "%3d">(out, k, k, monster_name(k), framework::flag_mark(m.dragon),
                                           framework::flag_mark(m.undead), framework::flag_mark(m.metal),
                                           framework::flag_mark(m.soft_body), framework::flag_mark(m.airborne),
                                           framework::flag_mark(m.focus), m.companion, m.evasion, m.recovery,
                                           m.judgement, m.initial_state);
            framework::report_initial_state(out, m.initial_state, framework::status_labels[m.status_label & 1]);
        });
}

}  // namespace game6
