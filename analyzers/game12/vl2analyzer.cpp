// vl2analyzer: writes the report files of game 2 of the shared cartridge.
// The run: command line, image, three tables, seven reports, in the order
// written.
#include "game12.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game12;
    char dst[framework::path_size];
    framework::start_analysis(argc, argv, "VELMORANTIS 2 ROM-image analyzer", title, dst);
    select_game(game2);

    // Every table is built before the first report is written, so an image
    // too short for them fails before any report is created. The names are
    // read later, while the reports are written: the image stays open.
    monster_table *monsters = read_monsters();
    group_table *groups = read_encounter_groups();
    encounter_map *map = read_encounter_map();

    int status = 0;
    status |= framework::write_report(dst, "vl2monparam.txt", write_monparam, monsters);
    status |= framework::write_report(dst, "vl2monregist.txt", write_monregist, monsters);
    status |= framework::write_report(dst, "vl2monitem.txt", write_monitem, monsters);
    status |= framework::write_report(dst, "vl2monact.txt", write_monact, monsters);
    status |= framework::write_report(dst, "vl2monmisc.txt", write_monmisc, monsters);
    status |= framework::write_report(dst, "vl2monenc.txt", write_monenc, groups);
    // Both games' encounter map: the same file as vl1analyzer's.
    status |= framework::write_report(dst, "vl12monmap.txt", write_monmap, map);

    return framework::finish_analysis(status, monsters, groups, map);
}
