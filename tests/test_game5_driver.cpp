// vl5analyzer's writers given no table or no path. What every analyser's
// run does alike (where images may begin and end among it) is in
// test_suite_analysers.cpp.
#include "analyzers/game5/game5.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;

// A writer without a table or without a path fails and makes no file.
TEST(Game5Writers, MissingTableOrPathFails) {
    scratch dir;
    std::string path = dir / "out.txt";
    EXPECT_EQ(game5::write_monparam(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_monact(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_monenc(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_monmap(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_itemparam(path.c_str(), nullptr), 0);
    EXPECT_EQ(game5::write_spellparam(path.c_str(), nullptr), 0);
    EXPECT_FALSE(file_exists(path));
    game5::item items[game5::item_count] = {};
    EXPECT_EQ(game5::write_itemparam("", items), 0);
    EXPECT_EQ(game5::write_itemparam(nullptr, items), 0);
}
