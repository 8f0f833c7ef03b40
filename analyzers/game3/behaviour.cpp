// Game-3 monster behaviour: the action blocks, and the kind flags and small
// behaviour values of every monster.
#include "game3.h"

#include "framework/behaviour.h"
#include "framework/names.h"
#include "framework/report.h"
#include "framework/sjis.h"
#include "framework/table_report.h"

#include <array>

namespace game3 {

namespace {

constexpr std::array<const char *, action_note_count> notes = framework::notes_from_ranges<action_note_count>({
#include "action_notes.inc"
});

// Indexed by the 2-bit action count.
constexpr const char *action_count_labels[4] = {
    u8"1回"_sj, u8"1～2回"_sj, u8"1～3回"_sj, u8"2回"_sj,
};

}  // namespace

const char *action_note(int code) { return framework::code_text(notes, code); }

// Every code is looked up: none stands for an empty slot.
int write_monact(const char *path, const monster *table) {
    return framework::write_action_blocks<monster_name, spell_name, action_note>(path, table, monster_count,
                                                                                action_count_labels);
}

int write_monmisc(const char *path, const monster *table) {
    return framework::write_records(
        path, u8"No.      名前                竜  不死 集中 回避 回復 判断\n"_sj, table, monster_count,
        [](framework::report *out, int k, const monster &m) {
            framework::report_print<"%03d(%02X): %-16s :  %2s   %2s   %2s   %3d, %3d, %3d\n">(
                out, k, k, monster_name(k), framework::flag_mark(m.dragon), framework::flag_mark(m.undead),
                framework::flag_mark(m.focus), m.evasion, m.recovery, m.judgement);
        });
}

}  // namespace game3
