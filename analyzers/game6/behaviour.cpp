// Game-6 monster behaviour: the action blocks and the kind flags and small
// behaviour values of every monster.
#include "game6.h"

#include "framework/behaviour.h"
#include "framework/names.h"
#include "framework/report.h"
#include "framework/sjis.h"

#include <array>

namespace game6 {

namespace {

constexpr std::array<const char *, action_note_count> notes = framework::notes_from_ranges<action_note_count>({
#include "action_notes.inc"
});

}  // namespace

const char *action_note(int code) { return framework::code_text(notes, code); }

}  // namespace game6
