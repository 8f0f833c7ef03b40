// The message data of games 3, 5 and 6: code trees, message-symbol tables,
// control texts and party names. The trees and tables come from the files
// in data/ (see there for their form); a tree that breaks the shape every
// walk relies on stops the build.
#include "decoder.h"

#include "framework/notes.h"

#include "framework/sjis.h"

#include <array>

namespace decoders {

constexpr tree_row game3_tree[1002] = {
#include "data/vl3tree.inc"
};
constexpr tree_row game5_tree[990] = {
#include "data/vl5tree.inc"
};
constexpr tree_row game6_tree[1064] = {
#include "data/vl6tree.inc"
};

namespace {

// The tables take their size from their files; a file with a wrong count
// of entries does not match the size declared in decoder.h and stops the
// build.
constexpr const char *const g3_symbols[] = {
#include "data/vl3symbols.inc"
};
constexpr const char *const g5_symbols[] = {
#include "data/vl5symbols.inc"
};
constexpr const char *const g6_symbols[] = {
#include "data/vl6symbols.inc"
};
constexpr const char *const g6_party[] = {
#include "data/vl6party.inc"
};

}  // namespace

const char *const (&game3_symbols)[1280] = g3_symbols;
const char *const (&game5_symbols)[1024] = g5_symbols;
const char *const (&game6_symbols)[1280] = g6_symbols;
const char *const (&game6_party)[8] = g6_party;

namespace {

// The walk needs: rows in node order; every branch to a node leads to a
// smaller number (so it always ends at a leaf); every node but the root
// reached from exactly one branch (so every node is reachable).
template <std::size_t N>
consteval bool well_formed(const tree_row (&rows)[N]) {
    std::array<int, N> reached{};
    for (std::size_t n = 0; n < N; ++n) {
        if (rows[n].node != static_cast<std::int32_t>(n))
            return false;
        for (const branch &b : {rows[n].one, rows[n].zero}) {
            if (b.leaf != 0)
                continue;
            if (b.value < 0 || static_cast<std::size_t>(b.value) >= n)
                return false;
            ++reached[static_cast<std::size_t>(b.value)];
        }
    }
    for (std::size_t n = 0; n + 1 < N; ++n)
        if (reached[n] != 1)
            return false;
    return reached[N - 1] == 0;
}

static_assert(well_formed(game3_tree), "data/vl3tree.inc is not a well-formed code tree of 1002 nodes");
static_assert(well_formed(game5_tree), "data/vl5tree.inc is not a well-formed code tree of 990 nodes");
static_assert(well_formed(game6_tree), "data/vl6tree.inc is not a well-formed code tree of 1064 nodes");

template <std::size_t N>
struct branch_arrays {
    branch zero[N];
    branch one[N];
};

template <std::size_t N>
consteval branch_arrays<N> split_rows(const tree_row (&rows)[N]) {
    branch_arrays<N> a{};
    for (std::size_t n = 0; n < N; ++n) {
        a.one[n] = rows[n].one;
        a.zero[n] = rows[n].zero;
    }
    return a;
}

constexpr branch_arrays<1002> g3_branches = split_rows(game3_tree);
constexpr branch_arrays<990> g5_branches = split_rows(game5_tree);
constexpr branch_arrays<1064> g6_branches = split_rows(game6_tree);

// Control texts of game 3. Values between 172 and 221 that are not listed
// write nothing (the tree holds 176, 180, 205-212 and 214 of them).
constexpr framework::note_range g3_control_list[] = {
    {172, 172, "\n\n"},
    {173, 173, "\n"},
    {174, 174, "\n\n"},
    {175, 175, u8"\n▼"_sj},
    {178, 178, u8"(文字列)"_sj},
    {181, 181, u8"(道具名)"_sj},
    {187, 187, u8"(数値)"_sj},
    {192, 193, u8"(キャラクタ名)"_sj},
    {195, 195, u8"(ふくろ)"_sj},
    {196, 196, u8"(たち)"_sj},
    {197, 197, u8"(数値)"_sj},
    {199, 199, u8"(道具名)"_sj},
    {201, 201, u8"(主人公の名前)"_sj},
    {202, 202, u8"(主人公/先頭キャラクタの名前)"_sj},
    {203, 203, u8"(先頭キャラクタの名前)"_sj},
    {204, 204, u8"(キャラクタ名)"_sj},
    {216, 216, u8"(名前用文字列)"_sj},
    {217, 217, u8"(商人の名前)"_sj},
    {218, 218, "\n"},
    {219, 219, u8"(数値)"_sj},
    {220, 220, u8"(だんな/おじょうさん)"_sj},
    {221, 221, u8"(がた)"_sj},
};

// Control texts of game 6; 201-208 are the party names. Unlisted values
// write nothing (the tree holds 176, 212-214, 217-220, 222 and 225).
constexpr framework::note_range g6_control_list[] = {
    {172, 172, "\n\n"},
    {173, 173, "\n"},
    {174, 174, "\n\n"},
    {175, 175, u8"\n▼"_sj},
    {178, 178, u8"(文字列)"_sj},
    {179, 179, u8"(キャラクタ名)"_sj},
    {181, 181, u8"(道具名)"_sj},
    {187, 187, u8"(数値)"_sj},
    {192, 193, u8"(キャラクタ名)"_sj},
    {195, 195, u8"(ふくろ)"_sj},
    {196, 196, u8"(たち)"_sj},
    {197, 197, u8"(数値)"_sj},
    {199, 199, u8"(道具名)"_sj},
    {209, 209, u8"(妹の名前)"_sj},
    {210, 210, u8"(主人公/先頭キャラクタの名前)"_sj},
    {211, 211, u8"(先頭キャラクタの名前)"_sj},
    {216, 216, u8"(名前用文字列)"_sj},
    {223, 223, u8"(がた)"_sj},
    {224, 224, u8"(みなさん)"_sj},
};

// Control codes of game 5, by the value with bit 12 cleared; 3, 6, 9, 12,
// 13, 14 and 20 write nothing, as does everything above 24.
constexpr framework::note_range g5_control_list[] = {
    {0, 0, "\n"},
    {1, 1, "\n\n"},
    {2, 2, u8"\n▼\n"_sj},
    {4, 4, u8"(数値)"_sj},
    {5, 5, u8"(たち)"_sj},
    {7, 7, "\n"},
    {8, 8, u8"(キャラクタ名)"_sj},
    {10, 10, u8"(道具名)"_sj},
    {11, 11, u8"(呪文名)"_sj},
    {15, 15, u8"(モンスター名)"_sj},
    {16, 16, "\n\n"},
    {17, 17, u8"(先頭キャラクタの名前)"_sj},
    {18, 18, u8"(主人公の名前)"_sj},
    {19, 19, u8"(ザンテガロの名前)"_sj},
    {21, 21, u8"(妻の名前)"_sj},
    {22, 22, u8"(王子の名前)"_sj},
    {23, 23, u8"(王女の名前)"_sj},
    {24, 24, "\n\n"},
};

// Unlisted values get the empty text: they write nothing.
constexpr std::array<const char *, 256> g3_controls = framework::notes_from_ranges<256>(g3_control_list);
constexpr std::array<const char *, 256> g6_controls = framework::notes_from_ranges<256>(g6_control_list);
constexpr std::array<const char *, 25> g5_controls = framework::notes_from_ranges<25>(g5_control_list);

}  // namespace

const message_code game3_messages = {
    .nodes = 1002,
    .next = {g3_branches.zero, g3_branches.one},
    .low_bit_first = false,
    .rule = symbol_rule::offset_512,
    .symbols = game3_symbols,
    .symbol_count = 1280,
    .controls = g3_controls.data(),
    .control_count = 256,
    .party = nullptr,
};

const message_code game5_messages = {
    .nodes = 990,
    .next = {g5_branches.zero, g5_branches.one},
    .low_bit_first = true,
    .rule = symbol_rule::control_bit_12,
    .symbols = game5_symbols,
    .symbol_count = 1024,
    .controls = g5_controls.data(),
    .control_count = 25,
    .party = nullptr,
};

const message_code game6_messages = {
    .nodes = 1064,
    .next = {g6_branches.zero, g6_branches.one},
    .low_bit_first = false,
    .rule = symbol_rule::offset_512,
    .symbols = game6_symbols,
    .symbol_count = 1280,
    .controls = g6_controls.data(),
    .control_count = 256,
    .party = game6_party,
};

}  // namespace decoders
