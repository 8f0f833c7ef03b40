/*
 * Writes the headings and lines of block-structured reports straight to the caller's report. A
 * heading first sets its block apart from the one before, so blocks must be written in number
 * order from 0.
 */
#include "blocks.h"

#include "sjis.h"

namespace framework {

namespace {

void separate_block(report *r, int number) {
    if (number > 0)
        report_write(r, "\r\n", 2);
}

}  // namespace

void report_monster_heading(report *r, int number, const char *name) {
    separate_block(r, number);
    // The number appears in decimal and hex: 10 gives "[No.010(0A): ".
    report_print<"[No.%03d(%02X): %s]\n">(r, number, number, name);
}

void report_group_heading(report *r, int number, int level) {
    separate_block(r, number);
    report_print<"[%03d(%02X)]\n">(r, number, number);
    report_print<"%s%3d\n">(r, u8"レベル: "_sj, level);
    report_text(r, u8"No. モンスター\n"_sj);
}

void report_map_heading(report *r, int number, const char *label) {
    separate_block(r, number);
    report_print<"[No.%1d: %s]\n">(r, number, label);
}

void report_action_line(report *r, int slot_number, const char *name, const char *note) {
    report_print<"%02d:">(r, slot_number);
    // Tests the first character, so name and note must be non-null.
    if (name[0] != '\0')
        report_print<" %s">(r, name);
    if (note[0] != '\0')
        report_print<" (%s)">(r, note);
    report_write(r, "\r\n", 2);
}

void report_grid_line(report *r, const std::int32_t *cells, std::size_t count, std::int32_t empty) {
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            report_write(r, " ", 1);
        // With empty 255, the cells 5 and 255 give "005 ---".
        if (cells[k] == empty)
            report_write(r, "---", 3);
        else
            report_print<"%03d">(r, cells[k]);
    }
    report_write(r, "\r\n", 2);
}

}  // namespace framework
