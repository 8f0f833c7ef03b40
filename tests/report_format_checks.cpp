// Compiled, not run: each CHECK_ value picks one call of report_print, and
// every call but the first must stop the build with the message that
// tests/CMakeLists.txt expects.
#include "framework/report.h"

#include <cstdint>

void check(framework::report *r) {
    std::int32_t value = 1;
    [[maybe_unused]] long wide = 1;
#if CHECK_MATCHING
    framework::report_print<"%5d %ld %lX %u %c %s">(r, value, wide, 1ul, 1u, 'c', "text");
#elif CHECK_INT32_FOR_LONG
    framework::report_print<"%6ld">(r, value);
#elif CHECK_LONG_FOR_INT
    framework::report_print<"%5d">(r, wide);
#elif CHECK_NUMBER_FOR_TEXT
    framework::report_print<"%s">(r, value);
#elif CHECK_UNKNOWN_CONVERSION
    framework::report_print<"%5f">(r, value);
#elif CHECK_LONG_TEXT
    framework::report_print<"%ls">(r, "text");
#elif CHECK_VALUE_COUNT
    framework::report_print<"%d %d">(r, value);
#endif
}
