// vl5analyzer's writers given no table or no path. What every analyser's
// run does alike (where images may begin and end among it) is in
// test_suite_analysers.cpp.
#include "analyzers/game5/game5.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;

// A writer whose file cannot be created fails.
TEST(Game5Writers, MissingPathFails) {
    game5::item items[game5::item_count] = {};
    EXPECT_EQ(game5::write_itemparam("", items), 0);
}
