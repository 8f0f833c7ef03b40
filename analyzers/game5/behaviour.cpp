// Game-5 monster behaviour: the action blocks and the small behaviour
// values of every monster.
#include "game5.h"

#include "framework/blocks.h"
#include "framework/names.h"
#include "framework/report.h"
#include "framework/sjis.h"

#include <array>

namespace game5 {

namespace {

constexpr framework::note_range note_ranges[] = {
#include "action_notes.inc"
};

constexpr std::array<const char *, action_note_count> notes =
    framework::notes_from_ranges<action_note_count>(note_ranges);

// Indexed by the 2-bit action count.
constexpr const char *action_count_labels[4] = {
    u8"1回"_sj, u8"1～2回"_sj, u8"2回"_sj, u8"3回"_sj,
};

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

// Indexed by the status label selector; printed only for a non-zero
// initial state change.
constexpr const char *status_labels[2] = {u8"睡眠"_sj, u8"ミラジェル"_sj};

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
        framework::report_print<"%s%d (%s)\n">(out, u8"行動タイプ: "_sj, m.action_type,
                                               action_type_labels[m.action_type & 7]);
        framework::report_text(out, u8"No. 行動\n"_sj);
        for (int slot = 0; slot < action_slots; ++slot) {
            int code = m.actions[slot];
            // The code that marks an empty slot prints the slot number alone.
            if (code == no_action)
                framework::report_action_line(out, slot + 1, "", "");
            else
                framework::report_action_line(out, slot + 1, spell_name(code), action_note(code));
        }
    }
    return framework::report_close(out);
}

int write_monmisc(const char *path, const monster *table) {
    framework::report *out = framework::report_create(path);
    if (out == nullptr)
        return 0;
    framework::report_text(out, u8"No.      名前                 仲間 回復 判断 初期状態変化\n"_sj);
    for (int k = 0; k < monster_count; ++k) {
        const monster &m = table[k];
        framework::report_print<"%03d(%02X): %-18s :  %3d, %3d, %3d, %3d">(out, k, k, monster_name(k), m.companion,
                                                                          m.recovery, m.judgement, m.initial_state);
        if (m.initial_state > 0)
            framework::report_print<", %s">(out, status_labels[m.status_label & 1]);
        framework::report_print<"\n">(out);
    }
    return framework::report_close(out);
}

}  // namespace game5
