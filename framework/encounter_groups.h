// The columns of the encounter groups' report (monenc) that every game
// has; the games add their own slot columns.
#pragma once

#include "description.h"
#include "sjis.h"

namespace framework {

// The columns that every game's monenc report has: a block per encounter
// group, its heading "[%03d(%02X)]" and level line "レベル: %3d", then a
// line per slot numbered from 00 (the games' own slot columns follow).
template <typename Names, typename Group>
struct group_block {
    using column_type = column<Names, Group>;
    static constexpr column_type fields[] = {
        column_type::value("no", "", "[%03d(%02X)]\n", record_number<Names, Group>).headed("No.").keyed(),
        column_type::value("level", "", u8"レベル: %3d\n"_sj, field<&Group::level>)
            .headed(u8"レベル"_sj),
    };
    static constexpr column_type slot = column_type::value("slot", "No.", "%02d:", slot_number<Names, Group>).keyed();
};

}  // namespace framework
