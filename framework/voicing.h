// Voiced and semi-voiced kana that a game writes as two codes: the plain
// kana and a mark code (゛ or ゜), the mark before the kana in some games
// and after it in others.
#pragma once

#include <cstddef>

namespace framework {

// A game's voicing marks. Each mark has a table of the combined kana, one
// text per code of the plain kana, the empty text for a code without such
// a form.
struct voicing_rule {
    unsigned char voiced_mark;
    unsigned char semivoiced_mark;
    bool mark_first;  // the mark stands before the kana it voices
    const char *const (*voiced)[256];
    const char *const (*semivoiced)[256];
};

// Turns count game codes into a name through the character table, as
// decode_codes does, except that a mark next to a kana on its side becomes
// the combined kana where the mark's table has one. A mark that joins
// nothing (at either end, beside a code without such a form, beside
// another mark) is the character the table gives it. Does nothing for a
// null out; leaves out as it is without codes or room. The text is put
// together whole, however long its characters' texts, in a text_space (a
// text larger than that ends the program, as for decode_codes).
char *decode_voiced_codes(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count,
                          const char *const (&table)[256], const voicing_rule &rule);

}  // namespace framework
