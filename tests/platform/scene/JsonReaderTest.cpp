/*
 * Parses broken JSON texts and checks that each error names the file and the path of the bad
 * value, then checks the nesting limit and that valid text gives the same tree as nlohmann's own
 * parser.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Error.h"
#include "platform/scene/JsonReader.h"

namespace {

// An empty result means that the text parsed; exceptions of other types are not caught and fail
// the test.
std::string errorOf(const std::string& text) {
    try {
        platform::JsonReader::parse(text, "f.json");
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "";
}

TEST(JsonReaderTest, ErrorsNameTheFileAndTheJsonPathOfTheBadValue) {
    struct Case {
        std::string text;
        std::string message;
    };
    // A slash inside a key is written ~1 in the path, which keeps a/b apart from two nested keys.
    // The byte ff can never occur in UTF-8.
    const Case cases[] = {
        {R"([1, {"a": [2, 1e999]}])", "f.json: /1/a/1: number 1e999 is too large"},
        {R"({"p": [-1e999]})", "f.json: /p/0: number -1e999 is too large"},
        {R"({"a/b": {"c": [true, }]}})", "f.json: /a~1b/c/1: not valid JSON at byte"},
        {"{\"s\": \"\xff\"}", "f.json: /s: not valid JSON"},
        {"", "f.json: /: not valid JSON"},
        {std::string(platform::JsonReader::kMaxNesting + 1, '['),
         "containers nest more than 512 deep"},
    };
    for (const Case& c : cases)
        EXPECT_NE(errorOf(c.text).find(c.message), std::string::npos)
            << c.text.substr(0, 40) << "\n  gave: " << errorOf(c.text);

    // Exactly at the limit is still accepted; the last case above is one bracket past it.
    const std::string deepest = std::string(platform::JsonReader::kMaxNesting, '[') +
                                std::string(platform::JsonReader::kMaxNesting, ']');
    EXPECT_EQ(errorOf(deepest), "");
    EXPECT_EQ(platform::JsonReader::parse(R"({"a": [1, {"b": null}], "c": 2.5})", "f.json"),
              nlohmann::json::parse(R"({"a": [1, {"b": null}], "c": 2.5})"));
}

} // namespace
