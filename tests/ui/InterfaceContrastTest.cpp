/*
 * Measures how well each text of the level interface stands out from what is painted behind it,
 * using the WCAG contrast ratio with a minimum of 4.5 to 1. For each text it stacks the images
 * under the text's centre over a plain world colour, blends the text's own colour on top and
 * compares the two results. Black and white worlds are both tried, because translucent panels let
 * the world show through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/LevelScene.h"
#include "platform/core/Object.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/Text.h"

namespace {

using tapstop::test::json;
using tapstop::test::LevelWorld;

// Turns an sRGB channel in the range 0 to 1 into linear light, with a straight line near black and
// a power curve above it. For example, 0.5 becomes about 0.214.
float channel(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float luminance(glm::vec3 c) {
    return 0.2126f * channel(c.x) + 0.7152f * channel(c.y) + 0.0722f * channel(c.z);
}
// The order of the arguments does not matter. The added 0.05 keeps the divisor above zero: white
// on black gives 1.05 / 0.05 = 21.
float contrast(glm::vec3 a, glm::vec3 b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// Expects a colour that is not premultiplied by its alpha: white at alpha 0.25 over black gives
// 0.25 in each channel.
glm::vec3 over(glm::vec4 top, glm::vec3 below) {
    return glm::vec3(top) * top.w + below * (1.0f - top.w);
}

// Every text of the level interface (dialogs open at full size, hidden ones included) against
// the panels drawn before it under its centre, over a black and over a white world.
TEST(InterfaceContrastTest, EveryTextStandsOutFromWhatLiesBehindIt) {
    LevelWorld world;
    world.loadJson(json::parse(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "GameController", "components": [
            {"type": "GameController", "carOnLevel": []},
            {"type": "LevelController", "currentLevelName": "Level_01"},
            {"type": "GUIController"}]},
        {"template": "LevelGUI", "name": "GUI"}]})"));
    const std::vector<platform::Object*> all = world.engine->scene().allObjects();
    // A scale of 0 means a closed dialog; it is raised to full size so that its texts are measured
    // as they look when open.
    for (platform::Object* o : all)
        if (o->transform().localScale().x == 0.0f)
            o->transform().setLocalScale(glm::vec3(1.0f));
    int texts = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        glm::vec4 ink;
        if (const auto* t = all[i]->getComponent<platform::Text>(); t && !t->text.empty())
            ink = t->color;
        else if (const auto* d = all[i]->getComponent<platform::Dropdown>())
            ink = d->textColor;
        else
            continue;
        ++texts;
        const glm::vec2 centre = platform::RectLayout::of(*all[i]).rect().center();
        for (glm::vec3 worldColour : {glm::vec3(0.0f), glm::vec3(1.0f)}) {
            glm::vec3 behind = worldColour;
            // This relies on allObjects() listing objects in drawing order. The object itself is
            // included, so an image on the same object as the text counts as its background.
            for (std::size_t j = 0; j <= i; ++j) {
                const auto* image = all[j]->getComponent<platform::Image>();
                if (image && platform::RectLayout::of(*all[j]).rect().contains(centre))
                    behind = over(image->color, behind);
            }
            EXPECT_GE(contrast(over(ink, behind), behind), 4.5f)
                << all[i]->parent()->name() << "/" << all[i]->name() << " over a "
                << (worldColour.x > 0.5f ? "white" : "black") << " world";
        }
    }
    // Guards against passing because hardly any text was found.
    EXPECT_GT(texts, 10);
}

} // namespace
