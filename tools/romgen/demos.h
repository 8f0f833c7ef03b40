// The demo image of every game, for the demo and the benchmark.
#pragma once

#include "game5.h"
#include "game6.h"
#include "game3.h"
#include "game12.h"

#include <cstring>

namespace romgen {

struct demo {
    const char *game;      // as given to vlmkdemo: "6", ...
    const char *analyzers[2];  // the programs that read it (the second may be null)
    bytes (*image)(header_at where);
};

inline const demo demos[] = {
    {"6", {"vl6analyzer", nullptr}, game6::demo_image},
    {"5", {"vl5analyzer", nullptr}, game5::demo_image},
    {"3", {"vl3analyzer", nullptr}, game3::demo_image},
    {"12", {"vl1analyzer", "vl2analyzer"}, game12::demo_image},
};

inline const demo *find_demo(const char *game) {
    for (const demo &d : demos)
        if (std::strcmp(d.game, game) == 0)
            return &d;
    return nullptr;
}

}  // namespace romgen
