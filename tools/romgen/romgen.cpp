/*
 * Builds cartridge images in a byte vector and writes them to disk. The plain writers all end in
 * put8, which extends the image when needed, whereas put_bits and put_field edit bytes that must
 * already exist, so records with packed fields are resized first. Text goes from UTF-8 through
 * Shift-JIS to game codes by way of characters_of and code_of. complete_header has to follow all
 * other contents because its checksum covers them, and with_copier_header comes after that because
 * it shifts every offset.
 */
#include "romgen.h"

#include "framework/sjis.h"

#include <cstdio>
#include <stdexcept>

namespace romgen {

void put8(bytes &rom, std::size_t offset, unsigned value) {
    if (offset >= rom.size())
        rom.resize(offset + 1);
    rom[offset] = static_cast<unsigned char>(value & 0xFF);
}

// Low byte first. put8 keeps only the low eight bits of what it gets, so the shifted values here
// and in put24 need no mask.
void put16(bytes &rom, std::size_t offset, unsigned value) {
    put8(rom, offset, value);
    put8(rom, offset + 1, value >> 8);
}

void put24(bytes &rom, std::size_t offset, unsigned value) {
    put16(rom, offset, value);
    put8(rom, offset + 2, value >> 16);
}

void put(bytes &rom, std::size_t offset, const bytes &data) {
    for (std::size_t i = 0; i < data.size(); ++i)
        put8(rom, offset + i, data[i]);
}

void put_title(bytes &rom, const std::string &title, header_at where) {
    if (where == header_at::none)
        return;
    std::size_t at = where == header_at::ffc0 ? 0xFFC0 : 0x7FC0;
    std::string field = title;
    // Pads a short title with spaces and cuts a long one, so exactly 21 bytes are written and the
    // byte behind them is not overrun.
    field.resize(21, ' ');
    for (std::size_t i = 0; i < 21; ++i)
        put8(rom, at + i, static_cast<unsigned char>(field[i]));
    put8(rom, at + 21, where == header_at::ffc0 ? 0x31 : 0x20);
}

namespace {

// The sum of n bytes from `from`, and the power-of-two size they count as.
struct summed {
    unsigned long long sum;
    std::size_t size;
};

// Sums the largest power-of-two part directly and repeats the rest until it counts as just as
// much. For 3 MiB the first 2 MiB are summed once and the last 1 MiB twice, and the result counts
// as 4 MiB. The recursion ends because the rest is always smaller than the part before it.
summed sum_part(const bytes &rom, std::size_t from, std::size_t n) {
    if (n == 0)
        return {0, 0};
    std::size_t whole = 1;
    while (whole * 2 <= n)
        whole *= 2;
    unsigned long long sum = 0;
    for (std::size_t i = from; i < from + whole; ++i)
        sum += rom[i];
    if (whole == n)
        return {sum, whole};
    summed rest = sum_part(rom, from + whole, n - whole);
    // Doubling the sum stands for repeating the data. The rest's size is a power of two no larger
    // than whole, so the loop meets whole exactly: 0.5 MiB behind 2 MiB is doubled twice.
    for (std::size_t counted = rest.size; counted < whole; counted *= 2)
        rest.sum *= 2;
    return {sum + rest.sum, 2 * whole};
}

}  // namespace

bytes titled_image(std::size_t size, const std::string &title, header_at where) {
    bytes rom(size, 0);
    put_title(rom, title, where);
    return rom;
}

void put_string_list(bytes &rom, std::size_t offset, int count, unsigned char terminator,
                     const std::vector<bytes> &strings) {
    std::size_t at = offset;
    // Entries missing from the vector still get their terminator, so the list always holds count
    // strings. Two codes A B and a count of 3 give A B T T T, where T is the terminator.
    for (int n = 0; n < count; ++n) {
        if (static_cast<std::size_t>(n) < strings.size()) {
            put(rom, at, strings[n]);
            at += strings[n].size();
        }
        put8(rom, at++, terminator);
    }
}

unsigned cartridge_checksum(const bytes &rom) { return static_cast<unsigned>(sum_part(rom, 0, rom.size()).sum & 0xFFFF); }

void complete_header(bytes &rom, header_at where) {
    if (where == header_at::none)
        return;
    std::size_t at = where == header_at::ffc0 ? 0xFFC0 : 0x7FC0;
    unsigned size_byte = 0;
    // Finds the smallest power of two, in KiB, that holds the image: 4 MiB gives 12, and so does 3
    // MiB. The byte is stored before the sum is taken because it counts towards it.
    while ((std::size_t{1024} << size_byte) < rom.size())
        ++size_byte;
    put8(rom, at + 23, size_byte);
    // A checksum and its complement always add up to the same byte sum, so
    // the sum taken with any such pair in place is the sum with the right
    // one.
    put16(rom, at + 28, 0xFFFF);
    put16(rom, at + 30, 0x0000);
    unsigned checksum = cartridge_checksum(rom);
    put16(rom, at + 28, checksum ^ 0xFFFF);
    put16(rom, at + 30, checksum);
}

bytes with_copier_header(const bytes &rom, std::size_t size) {
    bytes out(size, 0);
    out.insert(out.end(), rom.begin(), rom.end());
    return out;
}

void write_file(const std::string &path, const bytes &data) {
    std::FILE *fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr)
        throw std::runtime_error("cannot create " + path);
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), fp) == data.size();
    // fclose stands first so that the file is closed even after a failed write; its own result
    // counts too, as buffered data may only reach the disk then.
    ok = std::fclose(fp) == 0 && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

// The field must lie within one existing byte, so shift + width may be at most 8. Surplus high
// bits of value are masked off. With shift 4, width 4 and value 8, a byte 0x0C becomes 0x8C.
void put_bits(bytes &rom, std::size_t offset, int shift, int width, unsigned value) {
    unsigned mask = ((1u << width) - 1) << shift;
    rom[offset] = static_cast<unsigned char>((rom[offset] & ~mask) | ((value << shift) & mask));
}

// Bits are numbered from the lowest bit of the first byte upward, so a field may cross bytes:
// first = 29 starts at byte 3 bit 5. Going bit by bit leaves the neighbours intact.
void put_field(bytes &rom, std::size_t offset, int first, int width, unsigned value) {
    for (int bit = 0; bit < width; ++bit) {
        int b = first + bit;
        put_bits(rom, offset + b / 8, b % 8, 1, value >> bit);
    }
}

void put_range_record(bytes &rom, std::size_t offset, unsigned enemy_min, unsigned ally_min, unsigned enemy_max,
                      unsigned ally_max) {
    if (rom.size() < offset + 5)
        rom.resize(offset + 5);
    put_field(rom, offset, 0, 10, enemy_min);
    put_field(rom, offset, 10, 10, ally_min);
    put_field(rom, offset, 20, 10, enemy_max);
    put_field(rom, offset, 30, 10, ally_max);
}

std::vector<character> characters_of(const std::string &utf8) {
    std::vector<character> out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        // Four-byte sequences and stray continuation bytes get length 0 and are rejected below, as
        // is a sequence cut off by the end of the text.
        std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
        if (len == 0 || i + len > utf8.size())
            throw std::invalid_argument("bad UTF-8");
        character ch{utf8.substr(i, len), {}};
        if (len == 1) {
            ch.sjis = ch.utf8;
        } else {
            // The lead byte gives the top bits and each following byte six more: E3 82 A2 yields
            // 3, then 0xC2, then 0x30A2.
            char32_t cp = len == 2 ? b & 0x1F : b & 0x0F;
            for (std::size_t k = 1; k < len; ++k)
                cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            std::uint16_t code = sjis::two_byte_code(cp);
            if (code == 0)
                throw std::invalid_argument("no Shift-JIS code: " + ch.utf8);
            ch.sjis = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        }
        out.push_back(ch);
        i += len;
    }
    return out;
}

// The lowest matching code wins when a text occurs twice. Passing -1 as never excludes nothing,
// since c starts at 0.
int code_of(const char *const (&table)[256], const std::string &sjis, int never) {
    for (int c = 0; c < 256; ++c)
        if (c != never && table[c] != nullptr && sjis == table[c])
            return c;
    return -1;
}

bytes codes_in(const char *const (&table)[256], const std::string &utf8, int never) {
    bytes out;
    for (const character &ch : characters_of(utf8)) {
        int c = code_of(table, ch.sjis, never);
        if (c < 0)
            throw std::invalid_argument("not in the character table: " + ch.utf8);
        out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

bytes voiced_codes_in(const char *const (&table)[256], const framework::voicing_rule &rule, const std::string &utf8,
                      int never) {
    const struct {
        const char *const (*table)[256];
        int mark;
    } ways[] = {{&table, -1}, {rule.voiced, rule.voiced_mark}, {rule.semivoiced, rule.semivoiced_mark}};
    bytes out;
    for (const character &ch : characters_of(utf8)) {
        int code = -1;
        // The plain table is tried first, so a character with a code of its own takes one byte and
        // no mark. If every way fails, code is still -1 after the loop.
        for (const auto &w : ways) {
            code = code_of(*w.table, ch.sjis, never);
            if (code < 0)
                continue;
            if (w.mark >= 0 && rule.mark_first)
                out.push_back(static_cast<unsigned char>(w.mark));
            out.push_back(static_cast<unsigned char>(code));
            if (w.mark >= 0 && !rule.mark_first)
                out.push_back(static_cast<unsigned char>(w.mark));
            break;
        }
        if (code < 0)
            throw std::invalid_argument("not in the character tables: " + ch.utf8);
    }
    return out;
}

unsigned lcg::next(unsigned bound) {
    state = state * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat in short cycles, so they are dropped before the
    // remainder is taken. bound must not be 0.
    return (state >> 8) % bound;
}

void put_demo_range_record(bytes &rom, std::size_t offset, lcg &rng) {
    unsigned enemy_min = rng.next(200);
    unsigned ally_max = rng.next(400);
    // Adding to enemy_min keeps the maximum from falling below it; at most 199 + 399 = 598, it
    // fits the 10-bit field.
    unsigned enemy_max = enemy_min + rng.next(400);
    unsigned ally_min = rng.next(200);
    put_range_record(rom, offset, enemy_min, ally_min, enemy_max, ally_max);
}

std::string digits(int n, int width) {
    char buf[16];
    // The width is a minimum: digits(7, 3) gives 007, while a longer number keeps all its digits.
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return buf;
}

}  // namespace romgen
