#include "name_codes.h"

#include "sjis.h"

#include <cstring>
#include <vector>

namespace framework {

namespace {

// One way to write the text from a byte offset on: a code, or a kana and
// its mark, that gives the text's next bytes.
struct step {
    unsigned char codes[2];
    std::size_t count;
    std::size_t bytes;
};

bool starts_with(const char *text, std::size_t length, std::size_t at, const char *piece, std::size_t n) {
    return n > 0 && at + n <= length && std::memcmp(text + at, piece, n) == 0;
}

}  // namespace

int blank_code(const char *const (&table)[256]) {
    for (int c = 0; c < 256; ++c)
        if (std::strcmp(table[c], " ") == 0)
            return c;
    return -1;
}

name_fit encode_name(const char *text, std::size_t length, const char *const (&table)[256], const voicing_rule *rule,
                     const unsigned char *now, std::size_t now_count, unsigned char *codes, std::size_t room,
                     std::size_t *count, std::size_t *at) {
    bool held[256] = {};
    for (std::size_t i = 0; i < now_count; ++i)
        held[now[i]] = true;
    const char *unknown = u8"〓"_sj;
    // cost[i]: the fewest codes that write the text's first i bytes, and
    // the step that ends them (a code held now preferred, then the lower).
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> cost(length + 1, none);
    std::vector<step> last(length + 1);
    std::vector<bool> last_held(length + 1, false);
    cost[0] = 0;
    auto offer = [&](std::size_t from, const step &s, bool is_held) {
        std::size_t to = from + s.bytes;
        std::size_t c = cost[from] + s.count;
        if (cost[to] == none || c < cost[to] || (c == cost[to] && is_held && !last_held[to])) {
            cost[to] = c;
            last[to] = s;
            last_held[to] = is_held;
        }
    };
    for (std::size_t i = 0; i < length; ++i) {
        if (cost[i] == none)
            continue;
        for (int c = 0; c < 256; ++c) {
            const char *t = table[c];
            std::size_t n = std::strlen(t);
            if (std::strcmp(t, unknown) == 0 || !starts_with(text, length, i, t, n))
                continue;
            offer(i, {{static_cast<unsigned char>(c), 0}, 1, n}, held[c]);
        }
        if (rule == nullptr)
            continue;
        for (int k = 0; k < 256; ++k)
            for (int m = 0; m < 2; ++m) {
                const char *t = (m == 0 ? *rule->voiced : *rule->semivoiced)[k];
                std::size_t n = std::strlen(t);
                if (!starts_with(text, length, i, t, n))
                    continue;
                unsigned char mark = m == 0 ? rule->voiced_mark : rule->semivoiced_mark;
                auto kana = static_cast<unsigned char>(k);
                step s{{rule->mark_first ? mark : kana, rule->mark_first ? kana : mark}, 2, n};
                offer(i, s, held[kana] && held[mark]);
            }
    }
    if (cost[length] == none) {
        // The first byte from which nothing goes on is the character.
        std::size_t reached = 0;
        for (std::size_t i = 0; i <= length; ++i)
            if (cost[i] != none)
                reached = i;
        *at = reached;
        return name_fit::no_code;
    }
    *count = cost[length];
    if (*count > room)
        return name_fit::too_long;
    std::size_t n = *count;
    for (std::size_t i = length; i > 0;) {
        const step &s = last[i];
        n -= s.count;
        std::memcpy(codes + n, s.codes, s.count);
        i -= s.bytes;
    }
    return name_fit::fits;
}

}  // namespace framework
