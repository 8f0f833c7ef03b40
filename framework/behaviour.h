// What the behaviour reports of the games share: the texts of small coded
// values, the flag marks, the lines of a monster's action block and the
// writer of the monact report of those blocks, and the end of a monmisc row.
#pragma once

#include "blocks.h"
#include "report.h"
#include "sjis.h"
#include "table_report.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace framework {

// The text of code in a table of texts, one per code from 0 (action notes,
// action labels); the empty text for a code outside the table.
inline const char *code_text(std::span<const char *const> texts, int code) {
    if (code < 0 || static_cast<std::size_t>(code) >= texts.size())
        return "";
    return texts[static_cast<std::size_t>(code)];
}

// "○" for a set flag, "×" for a clear one: the kind-flag columns.
inline const char *flag_mark(std::int64_t flag) { return flag != 0 ? u8"○"_sj : u8"×"_sj; }

// The labels of the 2-bit action count in games 5 and 6; game 3 counts up
// to three actions differently and keeps its own.
inline constexpr const char *action_count_labels[4] = {
    u8"1回"_sj, u8"1～2回"_sj, u8"2回"_sj, u8"3回"_sj,
};

// The labels of the 1-bit status label selector in games 5 and 6: the
// state that a non-zero initial state change puts the monster in.
inline constexpr const char *status_labels[2] = {u8"睡眠"_sj, u8"ミラジェル"_sj};

// The action-count line of an action block: "行動回数:   " and the label.
inline void report_action_count(report *r, const char *label) {
    report_print<"%s%s\n">(r, u8"行動回数:   "_sj, label);
}

// The action lines that end an action block: "No. 行動", then for every
// slot its report_action_line, with the name and the note that the game's
// lookups give its code.
template <const char *(*name_of)(int), const char *(*note_of)(int)>
void report_action_slots(report *r, const std::int32_t *codes, int slots) {
    report_text(r, u8"No. 行動\n"_sj);
    for (int slot = 0; slot < slots; ++slot)
        report_action_line(r, slot + 1, name_of(codes[slot]), note_of(codes[slot]));
}

// Writes a monact report of count monsters, records with an action_count
// and their actions: every monster's heading with the name monster_name
// gives it, its action-count line (the label of its 2-bit count in
// count_labels), the lines that more adds when given, and its action lines,
// each code named by name_of and note_of.
template <const char *(*monster_name)(int), const char *(*name_of)(int), const char *(*note_of)(int),
          typename Monster>
int write_action_blocks(const char *path, const Monster *table, int count, const char *const (&count_labels)[4],
                        void (*more)(report *, const Monster &) = nullptr) {
    return write_records(path, "", table, count, [&](report *out, int k, const Monster &m) {
        report_monster_heading(out, k, monster_name(k));
        report_action_count(out, count_labels[m.action_count & 3]);
        if (more != nullptr)
            more(out, m);
        report_action_slots<name_of, note_of>(out, m.actions, static_cast<int>(std::size(m.actions)));
    });
}

// The end of a monmisc row that closes with the initial state change: ", "
// and the status label when the state changes (initial_state above 0,
// whatever the label selector), then the line end.
inline void report_initial_state(report *r, std::int32_t initial_state, const char *status_label) {
    if (initial_state > 0)
        report_print<", %s">(r, status_label);
    report_print<"\n">(r);
}

}  // namespace framework
