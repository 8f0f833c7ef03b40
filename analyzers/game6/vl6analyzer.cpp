// vl6analyzer: writes the report files of a game-6 cartridge image.
// The run: command line, image, seven tables, twelve reports, in the order written.
#include "game6.h"

#include "framework/analyzer.h"

int main(int argc, char **argv) {
    using namespace game6;
    char dst[framework::path_size];
    framework::start_analysis(argc, argv, "VELMORANTIS 6 ROM-image analyzer", title, dst);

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

    return framework::finish_analysis(status, monsters, groups, map, characters, levelups, items, spells);
}
