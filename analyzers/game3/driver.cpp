// The vl3analyzer run: command line, image, five tables, nine reports.
#include "game3.h"

#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"

#include <cstdlib>

namespace game3 {

int run(int argc, char **argv) {
    char src[framework::path_size];
    char dst[framework::path_size];
    framework::scan_analyzer_args(argc, argv, "VELMORANTIS 3 ROM-image analyzer", src, dst);

    if (!framework::rom_open(src, title))
        framework::error_exit("Invalid ROM-Image file - %s", src);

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

    framework::rom_close();
    std::free(monsters);
    std::free(groups);
    std::free(map);
    std::free(items);
    std::free(spells);
    return status;
}

}  // namespace game3
