/*
 * Gathers the characters used by the JSON files of the scene and template folders and checks that
 * the font atlas has a glyph for each, in the regular and the bold face at size 32. All files feed
 * one set, so a character is looked up once per face however often the texts repeat it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "frontend/FontAtlas.h"

namespace {

using tapstop::frontend::FontAtlas;

// Every string of a scene or template file; names and paths are plain ASCII and cost nothing.
void collectStrings(const nlohmann::json& value, std::set<char32_t>& out) {
    if (value.is_string()) {
        // Code points below 32, such as a line break inside a text, need no glyph and stay out.
        for (char32_t c : FontAtlas::decodeUtf8(value.get<std::string>()))
            if (c >= 32)
                out.insert(c);
    } else if (value.is_structured()) {
        for (const auto& item : value)
            collectStrings(item, out);
    }
}

TEST(FontAtlasTest, EveryCharacterOfEverySceneAndTemplateHasAGlyph) {
    std::set<char32_t> used;
    int files = 0;
    for (const char* folder : {"scenes", "templates"})
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(TAPSTOP_SOURCE_DIR) / "assets" / folder)) {
            if (entry.path().extension() != ".json")
                continue;
            std::ifstream in(entry.path());
            collectStrings(nlohmann::json::parse(in), used);
            ++files;
        }
    // With no files found the set would be empty and the glyph loop would pass without checking
    // anything.
    ASSERT_GT(files, 1);
    ASSERT_TRUE(used.count(U'\u2714')) << "the achievement icon's check mark is among them";
    FontAtlas atlas;
    for (bool bold : {false, true}) {
        const FontAtlas::Face& face = atlas.face(bold, 32.0f);
        for (char32_t c : used)
            EXPECT_TRUE(face.has(c))
                << "U+" << std::hex << static_cast<unsigned>(c) << (bold ? " (bold)" : "");
        // A face that answered yes to everything would pass the loop above; this rules that out.
        EXPECT_FALSE(face.has(U'\u4E00')) << "a character outside the atlas is reported";
    }
}

} // namespace
