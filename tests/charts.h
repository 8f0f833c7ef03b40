// The games' character tables as their charts give them, written out by
// hand, and converted to Shift-JIS by the C library rather than by the
// programs' own literals: the expectations of the analysers' table tests
// and of the decoders, which carry the same tables.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A chart is 16 rows of 16 blank-separated cells: "sp" is one ASCII blank,
// "∅" the empty text, "nl" a line end; any other cell is its own text.
extern const char game6_chart[], game5_chart[], game3_chart[];
// Games 1 and 2: names and system strings; the one-byte message codes.
extern const char game12_system_chart[], game12_message_chart[];

// The 256 cells of a chart in code order, in Shift-JIS.
std::vector<std::string> chart_cells(const char *chart);

// Games 1/2's two-byte message table (lead code 0xD0 + index / 256, then
// index % 256), in Shift-JIS: the listed entries, "〓" for every other one
// below 0x294 and the empty text from there on.
std::vector<std::string> game12_two_byte_chart();

}  // namespace testing_support
