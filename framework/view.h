// The views of a report, and the views a program's list of reports writes.
#pragma once

namespace framework {

// The three views of a report: the analysers' text, and vlexport's CSV and
// JSON.
enum class view { text, csv, json };

// The views a list of reports writes: the analysers' text, or the data
// views (CSV and JSON). Each list refers to the writers of its own views
// only, so a program links only those.
enum class views { text, data };

}  // namespace framework
