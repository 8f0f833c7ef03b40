#include "voicing.h"

#include "names.h"

#include <cstring>

namespace framework {

namespace {

// The combined kana of the pair of codes at pair[0] and pair[1], or the
// empty text when they do not combine.
const char *combined(const unsigned char *pair, const voicing_rule &rule) {
    unsigned char mark = rule.mark_first ? pair[0] : pair[1];
    unsigned char kana = rule.mark_first ? pair[1] : pair[0];
    if (mark == rule.voiced_mark)
        return (*rule.voiced)[kana];
    if (mark == rule.semivoiced_mark)
        return (*rule.semivoiced)[kana];
    return "";
}

// Hands the text of each character of the codes to each(text) in order: a
// combined kana for a mark and the kana it voices, otherwise the table's
// text of the code.
template <typename Each>
void each_text(const unsigned char *codes, std::size_t count, const char *const (&table)[256],
               const voicing_rule &rule, Each each) {
    for (std::size_t i = 0; i < count;) {
        const char *t = i + 1 < count ? combined(codes + i, rule) : "";
        std::size_t step = 2;
        if (t[0] == '\0') {
            t = table[codes[i]];
            step = 1;
        }
        each(t);
        i += step;
    }
}

}  // namespace

char *decode_voiced_codes(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count,
                          const char *const (&table)[256], const voicing_rule &rule) {
    if (out == nullptr || codes == nullptr || count == 0 || capacity == 0)
        return out;
    std::size_t size = 0;
    each_text(codes, count, table, rule, [&size](const char *t) { size += std::strlen(t); });
    text_space space;
    char *text = text_space_for(space, size);
    std::size_t n = 0;
    each_text(codes, count, table, rule, [text, &n](const char *t) {
        std::size_t k = std::strlen(t);
        std::memcpy(text + n, t, k);
        n += k;
    });
    store_name(out, capacity, text, n);
    return out;
}

}  // namespace framework
