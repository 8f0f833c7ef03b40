// The vl5analyzer run: command line, image, five tables, nine reports.
#include "game5.h"

#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"

#include <cstdlib>

namespace game5 {

int run(int argc, char **argv) {
    char src[framework::path_size];
    char dst[framework::path_size];
    framework::scan_analyzer_args(argc, argv, "VELMORANTIS 5 ROM-image analyzer", src, dst);

    if (!framework::rom_open(src, title))
        framework::error_exit("Invalid ROM-Image file - %s", src);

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

    framework::rom_close();
    std::free(monsters);
    std::free(groups);
    std::free(map);
    std::free(items);
    std::free(spells);
    return status;
}

}  // namespace game5
