// The vl6analyzer run: command line, image, seven tables, twelve reports.
#include "game6.h"

#include "framework/cli.h"
#include "framework/report.h"
#include "framework/rom_image.h"

#include <cstdlib>

namespace game6 {

int run(int argc, char **argv) {
    char src[framework::path_size];
    char dst[framework::path_size];
    framework::scan_analyzer_args(argc, argv, "VELMORANTIS 6 ROM-image analyzer", src, dst);

    if (!framework::rom_open(src, title))
        framework::error_exit("Invalid ROM-Image file - %s", src);

    // Every table is built before the first report is written, so a fatal
    // read leaves no report of this run behind.
    monster *monsters = read_monsters();
    encounter_group *groups = read_encounter_groups();
    encounter_map *map = read_encounter_map();
    party_character *characters = read_characters();
    levelup_block *levelups = read_levelups();
    item *items = read_items();
    spell *spells = read_spells();

    // The image stays open while writing: the names are read from it on
    // their first lookup.
    int status = 0;
    status |= framework::write_report(dst, "vl6monparam.txt", write_monparam, monsters);
    status |= framework::write_report(dst, "vl6monregist.txt", write_monregist, monsters);
    status |= framework::write_report(dst, "vl6monitem.txt", write_monitem, monsters);
    status |= framework::write_report(dst, "vl6monact.txt", write_monact, monsters);
    status |= framework::write_report(dst, "vl6monmisc.txt", write_monmisc, monsters);
    status |= framework::write_report(dst, "vl6monenc.txt", write_monenc, groups);
    status |= framework::write_report(dst, "vl6monmap.txt", write_monmap, map);
    status |= framework::write_report(dst, "vl6chrregist.txt", write_chrregist, characters);
    status |= framework::write_report(dst, "vl6chrequip.txt", write_chrequip, characters);
    status |= framework::write_report(dst, "vl6chrlvup.txt", write_chrlvup, levelups);
    status |= framework::write_report(dst, "vl6itemparam.txt", write_itemparam, items);
    status |= framework::write_report(dst, "vl6spellparam.txt", write_spellparam, spells);

    framework::rom_close();
    std::free(monsters);
    std::free(groups);
    std::free(map);
    std::free(characters);
    std::free(levelups);
    std::free(items);
    std::free(spells);
    return status;
}

}  // namespace game6
