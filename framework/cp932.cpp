#include "cp932.h"
#include "utf8.h"

#include <algorithm>
#include <cstdint>

namespace framework {

namespace {

struct code_entry {
    std::uint16_t code;
    char16_t code_point;
};

struct character_entry {
    char16_t code_point;
    std::uint16_t code;
};

constexpr code_entry decode_table[] = {
#include "cp932_decode.inc"
};

constexpr character_entry encode_table[] = {
#include "cp932_encode.inc"
};

// Both tables are searched by halving: each must be in strictly rising
// order of its key.
template <typename T, std::size_t N, typename Key>
consteval bool rising(const T (&table)[N], Key key) {
    for (std::size_t i = 1; i < N; ++i)
        if (!(key(table[i - 1]) < key(table[i])))
            return false;
    return true;
}
static_assert(rising(decode_table, [](const code_entry &e) { return e.code; }),
              "cp932_decode.inc must be in code order, each code once");
static_assert(rising(encode_table, [](const character_entry &e) { return e.code_point; }),
              "cp932_encode.inc must be in code point order, each character once");

// Characters that other mappings of Shift-JIS (JIS X 0208 as Unicode maps
// it, JIS-Roman for the single bytes) give codes whose code page 932
// reading is another character: written as those codes too, in code point
// order.
constexpr character_entry variants[] = {
    {0x00A2, 0x8191},  // CENT SIGN; the code page reads U+FFE0
    {0x00A3, 0x8192},  // POUND SIGN; U+FFE1
    {0x00A5, 0x005C},  // YEN SIGN, JIS-Roman's 0x5C; the backslash
    {0x00AC, 0x81CA},  // NOT SIGN; U+FFE2
    {0x2014, 0x815C},  // EM DASH; U+2015 HORIZONTAL BAR
    {0x2016, 0x8161},  // DOUBLE VERTICAL LINE; U+2225 PARALLEL TO
    {0x203E, 0x007E},  // OVERLINE, JIS-Roman's 0x7E; the tilde
    {0x2212, 0x817C},  // MINUS SIGN; U+FF0D FULLWIDTH HYPHEN-MINUS
    {0x301C, 0x8160},  // WAVE DASH; U+FF5E FULLWIDTH TILDE
};
static_assert(rising(variants, [](const character_entry &e) { return e.code_point; }));

constexpr char32_t halfwidth_first = 0xFF61;  // single byte 0xA1
constexpr char32_t halfwidth_last = 0xFF9F;   // single byte 0xDF

// The code of a character, 0 when it has none (U+0000 is the byte 0 and
// handled before).
std::uint16_t code_of(char32_t cp) {
    if (cp < 0x80)
        return static_cast<std::uint16_t>(cp);
    if (cp >= halfwidth_first && cp <= halfwidth_last)
        return static_cast<std::uint16_t>(0xA1 + (cp - halfwidth_first));
    if (cp > 0xFFFF)
        return 0;
    auto by_code_point = [](const character_entry &e, char32_t c) { return e.code_point < c; };
    const character_entry *v = std::lower_bound(std::begin(variants), std::end(variants), cp, by_code_point);
    if (v != std::end(variants) && v->code_point == cp)
        return v->code;
    const character_entry *e = std::lower_bound(std::begin(encode_table), std::end(encode_table), cp, by_code_point);
    if (e != std::end(encode_table) && e->code_point == cp)
        return e->code;
    return 0;
}

// The character of a two-byte code, 0 when the code page has none.
char32_t character_of(std::uint16_t code) {
    const code_entry *e = std::lower_bound(std::begin(decode_table), std::end(decode_table), code,
                                           [](const code_entry &x, std::uint16_t c) { return x.code < c; });
    return e != std::end(decode_table) && e->code == code ? e->code_point : 0;
}

// One character of well-formed UTF-8 at text[i], and its length; length 0
// where text[i] begins none.
struct decoded {
    char32_t code_point;
    std::size_t length;
};

decoded decode_utf8(std::string_view text, std::size_t i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80)
        return {b, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;  // no overlong forms
        else if (b == 0xED)
            high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return {0, 0};
    }
    if (text.size() - i < length)
        return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        auto c = static_cast<unsigned char>(text[i + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return {0, 0};
        cp = cp << 6 | (c & 0x3F);
    }
    return {cp, length};
}

void put_utf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool utf8_to_sjis(std::string_view utf8, std::string &out, sjis_stop &stop) {
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        decoded d = decode_utf8(utf8, i);
        if (d.length == 0) {
            stop = {i, malformed_utf8};
            return false;
        }
        std::uint16_t code = code_of(d.code_point);
        if (code == 0 && d.code_point != 0) {
            stop = {i, d.code_point};
            return false;
        }
        if (code > 0xFF)
            out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        i += d.length;
    }
    return true;
}

bool sjis_to_utf8_strict(std::string_view sjis, std::string &out, std::size_t &bad_offset) {
    out.clear();
    out.reserve(sjis.size() + sjis.size() / 2);
    for (std::size_t i = 0; i < sjis.size();) {
        auto b = static_cast<unsigned char>(sjis[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            put_utf8(out, halfwidth_first + (b - 0xA1));
            ++i;
        } else {
            char32_t cp = 0;
            if (is_lead(b) && i + 1 < sjis.size())
                cp = character_of(static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(sjis[i + 1])));
            if (cp == 0) {
                bad_offset = i;
                return false;
            }
            put_utf8(out, cp);
            i += 2;
        }
    }
    return true;
}

std::size_t valid_utf8_length(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        decoded d = decode_utf8(text, i);
        if (d.length == 0)
            break;
        i += d.length;
    }
    return i;
}

}  // namespace framework
