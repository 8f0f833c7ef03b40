#include "names.h"

#include "bits.h"
#include "cli.h"
#include "name_codes.h"
#include "rom_image.h"

#include <cstdlib>
#include <cstring>

namespace framework {

std::size_t whole_characters(const char *text, std::size_t length, std::size_t limit) {
    if (limit > length)
        limit = length;
    std::size_t i = 0;
    while (i < limit) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        std::size_t width = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
        // With a limit of 3 and two two-byte characters, i stops at 2: the second would end at 4,
        // and half of it must not be kept.
        if (i + width > limit)
            break;
        i += width;
    }
    return i;
}

char *store_name(char *out, std::size_t capacity, const char *text, std::size_t length) {
    // A Shift-JIS trail byte is never 0x20, so this cannot split a character.
    while (length > 0 && text[length - 1] == ' ')
        --length;
    std::size_t n = whole_characters(text, length, capacity - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
    return out;
}

char *text_space_for(text_space &space, std::size_t size) {
    if (size > sizeof space.text)
        std::abort();
    return space.text;
}

char *decode_codes(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count,
                   const char *const (&table)[256]) {
    if (out == nullptr || codes == nullptr || count == 0 || capacity == 0)
        return out;
    std::size_t size = 0;
    // Measured before anything is copied, so that a text too large ends the program instead of
    // overrunning the space.
    for (std::size_t i = 0; i < count; ++i)
        size += std::strlen(table[codes[i]]);
    text_space space;
    char *text = text_space_for(space, size);
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char *t = table[codes[i]];
        std::size_t k = std::strlen(t);
        std::memcpy(text + n, t, k);
        n += k;
    }
    store_name(out, capacity, text, n);
    return out;
}

const char *list_string(string_list &list, int number) {
    if (number < 0 || number >= list.count)
        return "";
    if (!list.loaded) {
        rom_stream reader;
        rom_stream_start(reader, list.offset, list.end);
        unsigned char codes[256];
        for (int n = 0; n < list.count; ++n) {
            std::size_t count = rom_stream_string(reader, list.terminator, codes, sizeof codes);
            list.texts[n][0] = '\0';
            decode_codes(list.texts[n], name_size, codes, count, *list.table);
        }
        list.loaded = true;
    }
    return list.texts[number];
}

name_place list_string_place(const string_list &list, int number) {
    if (number < 0 || number >= list.count)
        return {-1, 0};
    rom_stream reader;
    rom_stream_start(reader, list.offset, list.end);
    std::int64_t at = list.offset;
    for (int n = 0; n < number; ++n) {
        while (rom_stream_get(reader) != list.terminator)
            ;
    }
    at = reader.next - static_cast<std::int64_t>(reader.have) + static_cast<std::int64_t>(reader.at);
    int length = 0;
    while (rom_stream_get(reader) != list.terminator)
        ++length;
    return {at, length};
}

name_place indexed_name_place(const string_list &list, std::span<const indexed_names> kinds, const void *lookup,
                              int record) {
    for (const indexed_names &k : kinds)
        if (k.lookup == lookup)
            return list_string_place(list, indexed_name(*k.index, record));
    return {-1, 0};
}

int indexed_name(name_index &index, int number) {
    // list_string answers -1 with the empty text, so the result can be passed on unchecked.
    if (number < 0 || number >= index.count)
        return -1;
    if (!index.loaded) {
        auto count = static_cast<std::size_t>(index.count);
        auto record_size = static_cast<std::size_t>(index.record_size);
        rom_read_records(index.offset, count, record_size, [&index](const unsigned char *record, std::size_t k) {
            index.numbers[k] = le16(record + index.name_field);
        });
        index.loaded = true;
    }
    return index.numbers[number];
}

}  // namespace framework
