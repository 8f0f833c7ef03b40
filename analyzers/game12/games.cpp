// The two games of the shared cartridge: where each keeps its tables.
#include "game12.h"

namespace game12 {

namespace {

// Game-2 monsters whose hit points do not fit the record's byte.
constexpr fixed_hit_points game2_fixed_hp[] = {{79, 320}, {80, 460}, {81, 1750}};

}  // namespace

const game_info game1 = {
    .monster_count = 40,
    .monster_offset = 0x5DA0E,
    .monster_names_offset = 0x5B5EB,
    .fixed_hp = {},
    .group_count = 19,
    .group_offset = 0x5B52D,
    .group_record_size = 5,
    .group_slots = 5,
    .sub_parties = false,
    .level_offset = 0x5B591,
};

const game_info game2 = {
    .monster_count = 82,
    .monster_offset = 0x5DCDE,
    .monster_names_offset = 0x5B63D,
    .fixed_hp = game2_fixed_hp,
    .group_count = 68,
    .group_offset = 0x5BEC5,
    .group_record_size = 8,
    .group_slots = 6,
    .sub_parties = true,
    .level_offset = 0x5B5A5,
};

}  // namespace game12
