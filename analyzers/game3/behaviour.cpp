// Game-3 monster behaviour: the action blocks, and the kind flags and small
// behaviour values of every monster.
#include "game3.h"

#include "framework/behaviour.h"
#include "framework/notes.h"
#include "framework/report.h"
#include "framework/sjis.h"

#include <array>

namespace game3 {

namespace {

constexpr std::array<const char *, action_note_count> notes = framework::notes_from_ranges<action_note_count>({
#include "action_notes.inc"
});

}  // namespace

const char *action_note(int code) { return framework::code_text(notes, code); }

// Indexed by the 2-bit action count.
const char *const action_count_labels[4] = {
    u8"1回"_sj, u8"1～2回"_sj, u8"1～3回"_sj, u8"2回"_sj,
};

}  // namespace game3
