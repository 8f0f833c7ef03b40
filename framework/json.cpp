#include "json.h"

#include <algorithm>

namespace framework {

namespace {

// Takes every value and keeps only the first error: the second reading of
// a malformed document, for its position and text.
struct error_reader {
    std::size_t position = 0;
    std::string message;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(nlohmann::json::number_integer_t) { return true; }
    bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
    bool number_float(nlohmann::json::number_float_t, const std::string &) { return true; }
    bool string(std::string &) { return true; }
    bool binary(nlohmann::json::binary_t &) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string &) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t at, const std::string &, const nlohmann::json::exception &e) {
        position = at;
        message = e.what();
        return false;
    }
};

// The library's text without "[json.exception.parse_error.101] " and
// "parse error at line 1, column 2: ".
std::string plain_text(std::string text) {
    if (!text.empty() && text[0] == '[') {
        std::size_t end = text.find("] ");
        if (end != std::string::npos)
            text.erase(0, end + 2);
    }
    if (text.rfind("parse error", 0) == 0) {
        std::size_t colon = text.find(": ");
        if (colon != std::string::npos)
            text.erase(0, colon + 2);
    }
    return text;
}

}  // namespace

bool parse_json(std::string_view text, nlohmann::json &document, json_error &error) {
    document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_discarded())
        return true;
    document = nullptr;
    error_reader reader;
    nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
    // The position counts the bytes read, the one in error among them.
    std::size_t at = std::min(reader.position > 0 ? reader.position - 1 : 0, text.size());
    std::size_t line_start = text.substr(0, at).rfind('\n');
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    error.line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    error.column = at - line_start + 1;
    error.message = plain_text(reader.message);
    return false;
}

}  // namespace framework
