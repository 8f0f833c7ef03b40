// Game-5 monster behaviour: the action blocks and the small behaviour
// values of every monster.
#include "game5.h"

#include "framework/behaviour.h"
#include "framework/notes.h"
#include "framework/report.h"
#include "framework/sjis.h"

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

}  // namespace

const char *action_note(int code) { return framework::code_text(notes, code); }

const char *action_type_label(int type) { return action_type_labels[type & 7]; }

// Indexed by the 2-bit action count.
const char *const action_count_labels[4] = {
    u8"1回"_sj, u8"1～2回"_sj, u8"2回"_sj, u8"3回"_sj,
};

// Indexed by the 1-bit status label selector: the state that a non-zero
// initial state change puts the monster in.
const char *const status_labels[2] = {u8"睡眠"_sj, u8"ミラジェル"_sj};

}  // namespace game5
