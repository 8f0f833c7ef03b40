// The pieces that several games' block files share: the bracketed heading
// that opens each block, and the lines of action and map blocks.
#pragma once

#include "report.h"

#include <cstddef>
#include <cstdint>

namespace framework {

// The heading lines of a block; every block but the first (number 0) is
// preceded by an empty line.
// A monster's block (monact): "[No.%03d(%02X): %s]".
void report_monster_heading(report *r, int number, const char *name);
// An encounter group's block (monenc): "[%03d(%02X)]", the level as
// "レベル: %3d" and the heading of its slot lines.
void report_group_heading(report *r, int number, int level);
// A map's block (monmap): "[No.%1d: %s]".
void report_map_heading(report *r, int number, const char *label);

// One action line of a monster's action block: the slot number as "%02d:",
// then " name" and " (note)" for those that are not empty, then the line
// end.
void report_action_line(report *r, int slot_number, const char *name, const char *note);

// One line of a map grid: every cell as "%03d", or "---" where it holds the
// empty value, one blank between cells, then the line end.
void report_grid_line(report *r, const std::int32_t *cells, std::size_t count, std::int32_t empty);

}  // namespace framework
