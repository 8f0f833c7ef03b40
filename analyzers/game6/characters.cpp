// Game-6 party characters: resistances and starting equipment of the 82
// party characters, and the 27 level-up tables, which the ROM keeps as eight
// key points per statistic and a geometric experience step.
#include "game6.h"
#include "layouts.h"

#include "framework/analyzer.h"
#include "framework/cli.h"
#include "framework/bits.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "framework/sjis.h"

namespace game6 {

namespace {

constexpr int key_points = 8;

// ROM order of the statistic arrays of a level-up record (最大HP, 最大MP, 力,
// 早, 賢, 守, 格) differs from the report order (守 before 賢): for each
// report column, the array it comes from.
constexpr int rom_stat_of_column[stat_count] = {0, 1, 2, 3, 5, 4, 6};

// 32-bit signed arithmetic that wraps like the machine's instead of
// overflowing: the experience step can outgrow 32 bits when the growth
// factors are large.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace

const int levelup_characters[levelup_count] = {
    1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 28, 32, 36, 37, 41, 45, 46, 50, 54, 58, 62, 66, 70, 74, 78,
};

void unpack_character(const unsigned char *b, party_character *c) { framework::unpack(b, c); }

bool expand_levelup(const unsigned char *b, levelup_block *out) {
    const std::int32_t M = b[176];
    out->row_count = 0;
    if (M > max_levels)
        return false;

    // Key point 0 is level 1, points 1-6 the stored key levels (at most M),
    // point 7 level M.
    std::int32_t K[key_points];
    K[0] = 1;
    for (int j = 1; j <= 6; ++j)
        K[j] = b[2 + j] < M ? b[2 + j] : M;
    K[7] = M;
    std::int32_t V[stat_count][key_points];
    for (int s = 0; s < stat_count; ++s)
        for (int j = 0; j < key_points; ++j)
            V[s][j] = framework::le16(b + 16 + 16 * rom_stat_of_column[s] + 2 * j);

    std::int32_t step = framework::le24(b);
    std::int32_t experience = 0;
    for (std::int32_t L = 1; L <= M; ++L) {
        int p = 0;
        for (int j = 0; j < key_points; ++j)
            if (K[j] <= L)
                ++p;
        levelup_row &row = out->rows[L - 1];
        if (L == M) {
            for (int s = 0; s < stat_count; ++s)
                row.stats[s] = V[s][7];
        } else {
            // p <= 7 here, since K7 = M > L. A segment of length 0 (key
            // levels out of order) cannot be interpolated: the table ends
            // with the levels before it.
            std::int32_t D = K[p] - K[p - 1];
            std::int32_t t = L - K[p - 1];
            if (D == 0)
                return true;
            // |V(p) - V(p-1)| < 65536 and |t| < 100: no overflow.
            for (int s = 0; s < stat_count; ++s)
                row.stats[s] = V[s][p - 1] + (V[s][p] - V[s][p - 1]) * t / D;
        }
        if (L >= 2) {
            experience = wrap_add(experience, step);
            if (L < M)
                step = wrap_mul(step, b[8 + p]) / 32;
        }
        row.experience = experience;
        out->row_count = L;
    }
    return true;
}

party_character *read_characters() { return framework::read_table<party_character>(character_place); }

levelup_block *read_levelups() {
    auto *table = static_cast<levelup_block *>(framework::alloc_table(levelup_count, sizeof(levelup_block)));
    unsigned char records[levelup_count * levelup_record_size];
    framework::rom_read(records, levelup_offset, sizeof records);
    for (int n = 0; n < levelup_count; ++n) {
        if (!expand_levelup(records + n * levelup_record_size, &table[n])) {
            // A level count above 99: this table and the ones after it stay
            // unexpanded, without rows.
            break;
        }
    }
    return table;
}

}  // namespace game6
