// Reading JSON documents (vlexport -j's, and edited copies of them) with
// nlohmann's header-only library (Debian's nlohmann-json3-dev; the CMake
// target vl_json, which framework_json links, makes it available to every
// build, the Windows and web ones too).
//
// parse_json reads without exceptions and says where a document is
// malformed. The document it gives is nlohmann::json; read it with the
// calls that do not throw (find(), contains(), is_number_integer(),
// get<std::int64_t>() after checking the type, ...), since the programs
// catch no exceptions. Of a key given twice in one object the last value
// is kept.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace framework {

// Where a document is malformed: line and column (from 1; a column counts
// bytes) of the byte at which reading stopped, and the library's own
// English text of what is wrong, without its prefix ("syntax error while
// parsing object key - invalid literal; last read: '{\"a\",'; expected
// string literal"), for messages such as "vl6.json line 3, column 7: ...".
struct json_error {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string message;
};

// Parses a whole document (UTF-8, a byte-order mark allowed; strings must
// be well-formed UTF-8; nothing but white space after the value): true with
// document set, or false with error (document then null).
bool parse_json(std::string_view text, nlohmann::json &document, json_error &error);

}  // namespace framework
