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

struct decoder {
    const char *banner;         // first line of the help text
    const char *system_mode;    // "system-string" or "single-byte"
    const char *message_mode;   // "message-string" or "multi-byte"
    const char *const *charset;  // 256 entries: the system-string table
    // Mode 1 is either a Huffman walk through `messages`, or (when that is
    // null) the one-or-two-byte codes of games 1 and 2.
    const message_code *messages;
    const char *const *message_chars;  // 256 entries, games 1 and 2
    const char *const *two_byte;       // 768 entries, games 1 and 2
};

// Decodes the file src into the file dst: mode 0 is system-string mode
// (single-byte mode), mode 1 message-string mode (multi-byte mode).
// Returns 1 when the whole source was read and every byte of the result
// written, 0 otherwise. The destination is created only after the source
// was opened and its first block read, so a source that cannot be opened
// or read leaves an existing destination untouched; a destination that is
// the source itself (by any name) is refused.
int decode_file(const decoder &d, const char *src, const char *dst, int mode);

// Entry point of every decoder: [option] src-filename dst-filename.
int run(const decoder &d, int argc, char **argv);

}  // namespace decoders
