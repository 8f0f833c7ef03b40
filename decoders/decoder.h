// The text decoders: vl3decoder, vl5decoder, vl6decoder and vl12decoder.
//
// All four share one driver; what differs between them is data, gathered
// in one `decoder` record per program: the character table of system
// strings and the tables of message strings (a Huffman code tree with its
// symbol tables in games 3, 5 and 6, the one-or-two-byte tables in games 1
// and 2).
#pragma once

#include <cstddef>
#include <cstdint>

namespace decoders {

// ---- Message code trees ----------------------------------------------------

// One branch of a tree node: leaf 0 leads to the node `value`; any other
// leaf flag ends a code with the symbol `value`.
struct branch {
    std::int32_t leaf;
    std::int32_t value;
};

// A node as the data files list it: its number, the branch taken on a 1
// bit, the branch taken on a 0 bit.
struct tree_row {
    std::int32_t node;
    branch one;
    branch zero;
};

// How a game turns a symbol value into text.
enum class symbol_rule {
    // Games 3 and 6: 512 and above select a message symbol (value - 512);
    // below, a control text or nothing.
    offset_512,
    // Game 5: bit 12 marks a control code; otherwise 0 is a blank and any
    // other value selects the message symbol of its low ten bits.
    control_bit_12,
};

struct message_code {
    std::int32_t nodes;  // N; the root is node N - 1
    // next[1] is the 1-branch array, next[0] the 0-branch array, each of N
    // entries indexed by node number: one lookup per bit.
    const branch *next[2];
    bool low_bit_first;  // game 5 reads each byte from bit 0 up
    symbol_rule rule;
    const char *const *symbols;  // message-symbol table
    std::int32_t symbol_count;
    // Control texts by control value (the empty text: the value writes
    // nothing).
    const char *const *controls;
    std::int32_t control_count;
    // Game 6: the party names written for the values 201-208; null elsewhere.
    const char *const *party;
};

extern const message_code game3_messages;
extern const message_code game5_messages;
extern const message_code game6_messages;

// The carried data as listed in the data files, for checking it.
extern const tree_row game3_tree[1002];
extern const tree_row game5_tree[990];
extern const tree_row game6_tree[1064];
extern const char *const (&game3_symbols)[1280];
extern const char *const (&game5_symbols)[1024];
extern const char *const (&game6_symbols)[1280];
extern const char *const (&game6_party)[8];

// ---- The programs ----------------------------------------------------------

// The three ways of turning a source into text. -s selects system-string
// mode (called single-byte mode in games 1 and 2); what -m selects is the
// decoder's own: message-string mode in games 3, 5 and 6, multi-byte mode
// in games 1 and 2.
enum class text_mode {
    system_strings,   // one byte per character through `charset`
    message_strings,  // a bit stream through the code tree of `messages`
    multi_byte,       // one-or-two-byte codes through `message_chars` and `two_byte`
};

struct decoder {
    const char *banner;             // first line of the help text
    const char *system_mode_name;   // "system-string" or "single-byte"
    const char *message_mode_name;  // "message-string" or "multi-byte"
    const char *const *charset;     // 256 entries: the system-string table
    text_mode message_mode;         // what -m selects
    // The tables of that mode; those of the other are left out.
    const message_code *messages = nullptr;      // message_strings: the game's code tree
    const char *const *message_chars = nullptr;  // multi_byte: 256 entries
    const char *const *two_byte = nullptr;       // multi_byte: 768 entries
};

// Decodes the file src into the file dst in mode: system_strings or the
// decoder's message_mode (a mode the decoder has no tables for fails).
// Returns true when the whole source was read and every byte of the result
// written, false otherwise. The destination is created only after the source
// was opened and its first block read, so a source that cannot be opened
// or read leaves an existing destination untouched; a destination that is
// the source itself (by any name) is refused.
bool decode_file(const decoder &d, const char *src, const char *dst, text_mode mode);

// Entry point of every decoder: [option] src-filename dst-filename.
int run(const decoder &d, int argc, char **argv);

}  // namespace decoders
