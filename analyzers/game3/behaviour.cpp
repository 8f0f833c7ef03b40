// Game-3 monster behaviour: the action blocks, and the kind flags and small
// behaviour values of every monster.
#include "game3.h"

#include "framework/blocks.h"
#include "framework/names.h"
#include "framework/report.h"
#include "framework/sjis.h"

#include <array>

namespace game3 {

namespace {

constexpr framework::note_range note_ranges[] = {
#include "action_notes.inc"
};

constexpr std::array<const char *, action_note_count> notes =
    framework::notes_from_ranges<action_note_count>(note_ranges);

// Indexed by the 2-bit action count.
constexpr const char *action_count_labels[4] = {
    u8"1回"_sj, u8"1～2回"_sj, u8"1～3回"_sj, u8"2回"_sj,
};

}  // namespace

const char *action_note(int code) {
    if (code < 0 || code >= action_note_count)
        return "";
    return notes[code];
}

int write_monact(const char *path, const monster *table) {
    framework::report *out = framework::report_create(path);
    if (out == nullptr)
        return 0;
    for (int k = 0; k < monster_count; ++k) {
        const monster &m = table[k];
        framework::report_monster_heading(out, k, monster_name(k));
        framework::report_print<"%s%s\n">(out, u8"行動回数:   "_sj, action_count_labels[m.action_count & 3]);
        framework::report_text(out, u8"No. 行動\n"_sj);
        // Every code is looked up: none stands for an empty slot.
        for (int slot = 0; slot < action_slots; ++slot) {
            int code = m.actions[slot];
            framework::report_action_line(out, slot + 1, spell_name(code), action_note(code));
        }
    }
    return framework::report_close(out);
}

int write_monmisc(const char *path, const monster *table) {
    framework::report *out = framework::report_create(path);
    if (out == nullptr)
        return 0;
    framework::report_text(out, u8"No.      名前                竜  不死 集中 回避 回復 判断\n"_sj);
    for (int k = 0; k < monster_count; ++k) {
        const monster &m = table[k];
        framework::report_print<"%03d(%02X): %-16s :  %2s   %2s   %2s   %3d, %3d, %3d\n">(
            out, k, k, monster_name(k), mark(m.dragon), mark(m.undead), mark(m.focus), m.evasion, m.recovery,
            m.judgement);
    }
    return framework::report_close(out);
}

}  // namespace game3
