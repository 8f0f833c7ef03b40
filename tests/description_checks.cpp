// Compiled, not run: each CHECK_ value makes one mistake in a report
// description, and every case but the first must stop the build with a
// short message that names the rule and the key (tests/CMakeLists.txt,
// description_check.cmake).
#include "framework/description.h"
#include "framework/export.h"

#include <cstdint>

namespace {

struct names {};
struct monster {
    std::int32_t hp;
    std::int32_t drop;
};
const char *monster_name(names &, int) { return ""; }
const char *flag_mark(std::int64_t) { return ""; }

using col = framework::column<names, monster>;

// A column that two reports share.
#if CHECK_WRONG_FORMAT_ON_A_SHARED_COLUMN
constexpr col shared_name = col::label("name", "Name     ", "%-8d :", framework::record_name<monster_name>);
#else
constexpr col shared_name = col::label("name", "Name     ", "%-8s :", framework::record_name<monster_name>);
#endif

constexpr col first_columns[] = {
    framework::number_column<names, monster>,
    shared_name,
#if CHECK_MATCHING
    col::value("hp", "   HP", " %5d", framework::field<&monster::hp>),
    col::marked("flag", " F", " %2s", framework::field<&monster::hp>, flag_mark),
    col::reference("drop", " Drop", " %-8s", framework::field_or_absent<&monster::drop, 0>,
                   framework::name_of<monster_name>),
    col::value("hex", "", "%04X", framework::field<&monster::hp>).headed("Hex"),
#elif CHECK_TEXT_FORMAT_ON_A_NUMBER
    col::value("hp", "   HP", " %3s", framework::field<&monster::hp>),
#elif CHECK_NUMBER_FORMAT_ON_A_TEXT
    col::reference("drop", " Drop", " %8d", framework::field<&monster::drop>, framework::name_of<monster_name>),
#elif CHECK_LENGTH_MODIFIER
    col::value("hp", "   HP", " %5ld", framework::field<&monster::hp>),
#elif CHECK_UNKNOWN_CONVERSION
    col::value("hp", "   HP", " %5f", framework::field<&monster::hp>),
#elif CHECK_KEY_NOT_LOWER_CASE
    col::value("Hit_points", "   HP", " %5d", framework::field<&monster::hp>),
#elif CHECK_KEY_TWICE
    col::value("hp", "   HP", " %5d", framework::field<&monster::hp>),
    col::value("hp", "   HP", " %5d", framework::field<&monster::hp>),
#elif CHECK_KEY_TWICE_AS_A_NAME
    col::value("drop_name", " D", " %5d", framework::field<&monster::drop>),
    col::reference("drop", " Drop", " %-8s", framework::field<&monster::drop>, framework::name_of<monster_name>),
#elif CHECK_NO_HEADING
    col::value("hp", "     ", " %5d", framework::field<&monster::hp>),
#endif
};
constexpr framework::description<names, monster> first{first_columns};
constexpr col second_columns[] = {framework::number_column<names, monster>, shared_name};
constexpr framework::description<names, monster> second{second_columns};

}  // namespace

void check(framework::report *out, names &n, const monster *m) {
    framework::write_views<framework::views::text, first>(out, framework::view::text, n, m, 1);
    framework::write_views<framework::views::data, first>(out, framework::view::csv, n, m, 1);
    framework::write_views<framework::views::text, second>(out, framework::view::text, n, m, 1);
}
