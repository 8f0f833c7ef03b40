// Reading JSON through nlohmann's library without exceptions: a document,
// or the line and column of what is wrong with it.
#include "framework/json.h"

#include <gtest/gtest.h>

TEST(JsonReader, ReadsADocument) {
    nlohmann::json doc;
    framework::json_error error;
    ASSERT_TRUE(framework::parse_json("\xEF\xBB\xBF{\"game\": 6, \"rows\": [{\"no\": 0, \"name\": \"スライム\", \"drop\": null}]}\r\n",
                                      doc, error));
    EXPECT_EQ(doc["game"], 6);
    ASSERT_TRUE(doc["rows"].is_array());
    EXPECT_EQ(doc["rows"][0]["name"], "スライム");
    EXPECT_TRUE(doc["rows"][0]["drop"].is_null());
    ASSERT_TRUE(framework::parse_json("{\"a\": 1, \"a\": 2}", doc, error));
    EXPECT_EQ(doc["a"], 2);
}

TEST(JsonReader, SaysWhereADocumentIsMalformed) {
    struct {
        const char *name;
        std::string text;
        std::size_t line, column;
        std::string message;
    } cases[] = {
        {"a trailing comma", "{\n  \"a\": 1,\n  \"b\": [1, 2,]\n}", 3, 14,
         "syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal"},
        {"a bad literal", "{\"a\": tru}", 1, 10,
         "syntax error while parsing value - invalid literal; last read: '\"a\": tru}'"},
        {"a string that is not UTF-8", "[\"\xFF\"]", 1, 3,
         "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xFF'"},
        {"a number too large", "[1e400]", 1, 6, "number overflow parsing '1e400'"},
        {"text after the value", "{}\nx", 2, 1,
         "syntax error while parsing value - invalid literal; last read: '{}<U+000A>x'; expected end of input"},
        {"nothing", "", 1, 1, "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    };
    for (const auto &c : cases) {
        nlohmann::json doc = 1;
        framework::json_error error;
        EXPECT_FALSE(framework::parse_json(c.text, doc, error)) << c.name;
        EXPECT_TRUE(doc.is_null()) << c.name;
        EXPECT_EQ(error.line, c.line) << c.name;
        EXPECT_EQ(error.column, c.column) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
    }
}
