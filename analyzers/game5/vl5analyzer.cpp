// vl5analyzer: writes the report files of a game-5 cartridge image.
// The run: command line, image, five tables, nine reports, in the order written.
#include "game5.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game5;
    char dst[framework::path_size];
    framework::start_analysis(argc, argv, "VELMORANTIS 5 ROM-image analyzer", title, dst);

    // Every table is built before the first report is written, so a fatal
    // read leaves no report of this run behind.
    monster *monsters = read_monsters();
    encounter_group *groups = read_encounter_groups();
    encounter_map *map = read_encounter_map();
    item *items = read_items();
    spell *spells = read_spells();

    // The image stays open while writing: the names are read from it on
    // their first lookup.
    int status = 0;
    status |= framework::write_report(dst, "vl5monparam.txt", write_monparam, monsters);
    status |= framework::write_report(dst, "vl5monregist.txt", write_monregist, monsters);
    status |= framework::write_report(dst, "vl5monitem.txt", write_monitem, monsters);
    status |= framework::write_report(dst, "vl5monact.txt", write_monact, monsters);
    status |= framework::write_report(dst, "vl5monmisc.txt", write_monmisc, monsters);
    status |= framework::write_report(dst, "vl5monenc.txt", write_monenc, groups);
    status |= framework::write_report(dst, "vl5monmap.txt", write_monmap, map);
    status |= framework::write_report(dst, "vl5itemparam.txt", write_itemparam, items);
    status |= framework::write_report(dst, "vl5spellparam.txt", write_spellparam, spells);

    return framework::finish_analysis(status, monsters, groups, map, items, spells);
}
