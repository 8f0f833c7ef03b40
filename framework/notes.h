// Notes and labels of small coded values (action codes, control codes):
// one text per code from 0, built while compiling from the runs of codes
// that share one.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace framework {

// A run of codes that share one note: first..last, both included.
struct note_range {
    int first;
    int last;
    const char *text;
};

// The note of every code 0..N-1 from the ranges that carry one; codes
// outside every range get the empty text. Built while compiling, so a range
// outside 0..N-1 stops the build.
template <std::size_t N, std::size_t M>
consteval std::array<const char *, N> notes_from_ranges(const note_range (&ranges)[M]) {
    std::array<const char *, N> notes{};
    for (const char *&n : notes)
        n = "";
    for (const note_range &r : ranges)
        for (int code = r.first; code <= r.last; ++code)
            notes.at(static_cast<std::size_t>(code)) = r.text;
    return notes;
}

// The text of code in a table of texts, one per code from 0 (action notes,
// action labels); the empty text for a code outside the table.
inline const char *code_text(std::span<const char *const> texts, int code) {
    if (code < 0 || static_cast<std::size_t>(code) >= texts.size())
        return "";
    return texts[static_cast<std::size_t>(code)];
}

}  // namespace framework
