// The vl1analyzer and vl2analyzer run: command line, image, three tables
// and the reports of one game of the shared cartridge. The two programs
// run the same steps; what differs is the game_info record of their game.
#include "game12.h"

#include "framework/analyzer.h"

namespace game12 {

namespace {

// Game-2 monsters whose hit points do not fit the record's byte.
constexpr fixed_hit_points game2_fixed_hp[] = {{79, 320}, {80, 460}, {81, 1750}};

}  // namespace

const game_info game1 = {
    1,
    "VELMORANTIS 1 ROM-image analyzer",
    40,
    0x5DA0E,
    0x5B5EB,
    nullptr,
    0,
    19,
    0x5B52D,
    5,
    5,
    false,
    0x5B591,
    "vl1monparam.txt",
    "vl1monregist.txt",
    nullptr,
    "vl1monact.txt",
    "vl1monmisc.txt",
    "vl1monenc.txt",
};

const game_info game2 = {
    2,
    "VELMORANTIS 2 ROM-image analyzer",
    82,
    0x5DCDE,
    0x5B63D,
    game2_fixed_hp,
    3,
    68,
    0x5BEC5,
    8,
    6,
    true,
    0x5B5A5,
    "vl2monparam.txt",
    "vl2monregist.txt",
    "vl2monitem.txt",
    "vl2monact.txt",
    "vl2monmisc.txt",
    "vl2monenc.txt",
};

int run(int argc, char **argv, const game_info &game) {
    char dst[framework::path_size];
    framework::start_analysis(argc, argv, game.banner, title, dst);
    select_game(game);

    // Every table is built before the first report is written, so an image
    // too short for them fails before any report is created. The names are
    // read later, while the reports are written.
    monster_table *monsters = read_monsters();
    group_table *groups = read_encounter_groups();
    encounter_map *map = read_encounter_map();

    // The image stays open while writing: the names are read from it on
    // their first lookup.
    int status = 0;
    status |= framework::write_report(dst, game.monparam, write_monparam, monsters);
    status |= framework::write_report(dst, game.monregist, write_monregist, monsters);
    if (game.monitem != nullptr)
        status |= framework::write_report(dst, game.monitem, write_monitem, monsters);
    status |= framework::write_report(dst, game.monact, write_monact, monsters);
    status |= framework::write_report(dst, game.monmisc, write_monmisc, monsters);
    status |= framework::write_report(dst, game.monenc, write_monenc, groups);
    // Both games' encounter map: the same file from either program.
    status |= framework::write_report(dst, "vl12monmap.txt", write_monmap, map);

    return framework::finish_analysis(status, monsters, groups, map);
}

}  // namespace game12
