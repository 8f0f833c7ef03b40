// A string literal as a template argument, so that a text can be worked on
// while compiling: the report formats and the Shift-JIS literals.
#pragma once

#include <cstddef>

namespace framework {

template <typename Char, std::size_t N>
struct literal {
    Char text[N];
    consteval literal(const Char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

}  // namespace framework
