// Reading CSV files as spreadsheet programs save them.
//
// The fields come out as UTF-8, whatever the file's encoding, so that a
// caller compares and converts one form: a name is turned into the games'
// Shift-JIS with utf8_to_sjis (cp932.h), which takes back every character
// that vlexport's CSV holds and the usual Unicode variants of the codes
// that have more than one.
//
// What is read:
// - Fields as RFC 4180 has them: separated by commas, quoted or not; in a
//   quoted field a doubled quote is one quote, and commas and line breaks
//   are part of the field (a line break as it is in the file). A quote
//   inside an unquoted field is an ordinary character, as spreadsheet
//   programs read it.
// - Line breaks CR LF, LF or a lone CR, mixed as they come.
// - UTF-8, with or without a byte-order mark (which is dropped), or
//   Shift-JIS (code page 932, what a Japanese spreadsheet program writes as
//   plain CSV). The encoding is told from the whole file: a byte-order mark
//   means UTF-8 (and the rest must be); without one a file that is
//   well-formed UTF-8 throughout is UTF-8, else a file that is code page
//   932 throughout is Shift-JIS, else it is refused. Shift-JIS text is
//   well-formed UTF-8 only by chance over a few characters (its kana and
//   most symbols have lead bytes 0x81-0x84, which UTF-8 never begins a
//   character with), so a file of real text is never taken for the other
//   encoding; an ASCII file reads the same either way. A file that begins
//   with a UTF-16 byte-order mark is refused with a reason of its own.
// - A record whose fields are all empty (an empty line, or only commas:
//   trailing empty lines, a row cleared in the sheet) is left out, and
//   trailing columns that are empty in every record (a sheet's used range
//   wider than its data) are cut off every record. Other records keep the
//   fields they have, so a row shorter or longer than the key line stays
//   so for the caller to see.
//
// The line of a record is the physical line it starts on, counting from 1
// (a line break inside a quoted field counts), for messages such as
// "vl6monparam.csv line 7 (no 5), hp: 70000 is not in 0-65535".
//
// Memory: the records take about 32 bytes per field besides the fields'
// text; the caller bounds the size of the files it reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

enum class text_encoding { utf8, shift_jis };

struct csv_record {
    std::size_t line;                 // where the record starts, from 1
    std::vector<std::string> fields;  // UTF-8
};

struct csv_table {
    text_encoding encoding = text_encoding::utf8;  // the file's
    bool byte_order_mark = false;                  // the file began with UTF-8's
    std::vector<csv_record> records;
};

// A malformed file: the line of the fault and what it is, a fixed English
// text without the line (the caller prefixes "<file> line <n>: "):
// - "the quoted field that begins on this line is not closed" (the line of
//   its opening quote);
// - "text follows the closing quote of a field";
// - "the byte 0xNN is neither UTF-8 nor Shift-JIS text" (on the line where
//   the reading that went further stopped);
// - "the text is not UTF-8, though it begins with UTF-8's byte-order mark
//   (byte 0xNN)";
// - "the file is UTF-16 text: save it as CSV in UTF-8 or Shift-JIS" (line 1).
struct csv_error {
    std::size_t line = 0;
    std::string message;
};

// Reads a whole CSV file (its bytes): true with table filled, or false with
// error (table then empty).
bool read_csv(std::string_view bytes, csv_table &table, csv_error &error);

}  // namespace framework
