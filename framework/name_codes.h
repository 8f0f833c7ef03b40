// A name written in a game's codes, the reverse of decoding it (names.h,
// voicing.h), and where a stored name lies, so that vlimport can change a
// name within the room it has.
#pragma once

#include "voicing.h"

#include <cstddef>
#include <cstdint>

namespace framework {

// Where a stored name lies: its codes from a ROM offset, `length` of them
// (up to its terminator, or as many as its length byte says). An offset
// below 0: the number names no stored name.
struct name_place {
    std::int64_t offset;
    int length;
};

enum class name_fit { fits, no_code, too_long };

// The game codes that a Shift-JIS text decodes from: the fewest codes whose
// texts through the character table (and, with a voicing rule, a kana and
// its mark joined) make the text, a code the name holds now (now, now_count)
// preferred where several give one character, then the lower code. A
// character that no code gives is no_code, with its byte offset in the text
// in *at; more codes than room is too_long, with the count needed in *count.
// Otherwise the codes are in codes (room of them) and their count in
// *count. The placeholder mark "〓" stands for codes whose character is not
// known and is never written.
name_fit encode_name(const char *text, std::size_t length, const char *const (&table)[256], const voicing_rule *rule,
                     const unsigned char *now, std::size_t now_count, unsigned char *codes, std::size_t room,
                     std::size_t *count, std::size_t *at);

// The code whose text is one ASCII blank, which a changed name is padded
// with to the room it has (decoding drops trailing blanks); -1 for none.
int blank_code(const char *const (&table)[256]);

}  // namespace framework
