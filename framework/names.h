// Names: decoded game text kept as Shift-JIS in fixed rooms of name_size bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace framework {

// Slot of a name-string table: at most 255 bytes of text and a zero byte.
constexpr std::size_t name_size = 256;

// Length of the longest start of text (length bytes) that holds only whole
// Shift-JIS characters and is at most limit bytes long. A lead byte
// (0x81-0x9F, 0xE0-0xFC) begins a two-byte character; every other byte is
// a character of its own.
std::size_t whole_characters(const char *text, std::size_t length, std::size_t limit);

// Stores text (length bytes) as a name in out (capacity bytes): trailing
// ASCII blanks are dropped first, then the text is cut before the first
// character that would not fit in capacity - 1 bytes, and a zero byte ends
// it. Returns out; capacity is at least 1.
char *store_name(char *out, std::size_t capacity, const char *text, std::size_t length);

// Work space for the text of one name while it is put together, on the
// stack. A name is at most 256 codes of one character (two bytes) each, so
// any name fits many times over; text_space_for returns the space for a
// text of size bytes, and a larger text is a fault of the program, which
// ends at once.
struct text_space {
    char text[2048];
};
char *text_space_for(text_space &space, std::size_t size);

// Turns count game codes into a name through a character table that gives
// the text of every code, and stores it with store_name. Returns out; with
// no out, no codes, a count of 0 or a capacity of 0 nothing is stored.
char *decode_codes(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count,
                   const char *const (&table)[256]);

// A game's list of system strings: runs of game codes, each ended by a
// terminator code, numbered from 0 in ROM order. Decoded through the
// character table into the texts on the first lookup. A run of more than
// 256 codes keeps its first 256; the rest of it is skipped up to its
// terminator, so the strings after it keep their numbers. The list lies
// in the cartridge: one that has not ended by the end of the largest
// cartridge of the game is read as if the image ended there.
struct string_list {
    std::int64_t offset;  // ROM offset of string 0
    std::int64_t end;     // ROM size of the game's largest cartridge
    unsigned char terminator;
    int count;
    const char *const (*table)[256];
    char (*texts)[name_size];  // count names
    bool loaded;
};

// String number's text; the empty text for a number outside the list.
const char *list_string(string_list &list, int number);

struct name_place;
// Where string number lies in the ROM: its codes up to its terminator,
// found by walking the list from string 0 (a number outside the list lies
// nowhere, offset -1).
name_place list_string_place(const string_list &list, int number);

// The string number that each record of a ROM table holds in a 16-bit
// little-endian name field, read on the first lookup.
struct name_index {
    int count;  // records
    std::int64_t offset;
    int record_size;
    int name_field;  // byte offset of the field in the record
    int *numbers;    // count entries
    bool loaded;
};

// The string number in record number's name field; -1 for a number outside
// the table.
int indexed_name(name_index &index, int number);

// A kind of record name in a game whose records hold the number of a
// system string: the lookup that gives it (its tag) and the name index of
// its records.
struct indexed_names {
    const void *lookup;
    name_index *index;
};
// Where the name of record number lies: the string that its name index
// holds, of the kind whose lookup is `lookup` (nowhere for another).
name_place indexed_name_place(const string_list &list, std::span<const indexed_names> kinds, const void *lookup,
                              int record);

// The name of record number of a table whose records hold the number of a
// system string: that string of the list, the empty text for a number
// outside the table (which names no string).
inline const char *indexed_string(string_list &list, name_index &index, int number) {
    return list_string(list, indexed_name(index, number));
}

}  // namespace framework
