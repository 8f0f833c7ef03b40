// vl3analyzer: writes the report files of a game-3 cartridge image.
// The run: command line, image, five tables, nine reports, in the order written.
#include "game3.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game3;
    char dst[framework::path_size];
    framework::start_analysis(argc, argv, "VELMORANTIS 3 ROM-image analyzer", title, dst);

    monster *monsters = read_monsters();
    encounter_group *groups = read_encounter_groups();
    encounter_map *map = read_encounter_map();
    item *items = read_items();
    spell *spells = read_spells();

    // The image stays open while writing: the names are read from it on
    // their first lookup, during the first report. The string list lies
    // after every table, so an image that ends before or inside it fails
    // there, leaving that first report created but empty.
    int status = 0;
    status |= framework::write_report(dst, "vl3monparam.txt", write_monparam, monsters);
    status |= framework::write_report(dst, "vl3monregist.txt", write_monregist, monsters);
    status |= framework::write_report(dst, "vl3monitem.txt", write_monitem, monsters);
    status |= framework::write_report(dst, "vl3monact.txt", write_monact, monsters);
    status |= framework::write_report(dst, "vl3monmisc.txt", write_monmisc, monsters);
    status |= framework::write_report(dst, "vl3monenc.txt", write_monenc, groups);
    status |= framework::write_report(dst, "vl3monmap.txt", write_monmap, map);
    status |= framework::write_report(dst, "vl3itemparam.txt", write_itemparam, items);
    status |= framework::write_report(dst, "vl3spellparam.txt", write_spellparam, spells);

    return framework::finish_analysis(status, monsters, groups, map, items, spells);
}
