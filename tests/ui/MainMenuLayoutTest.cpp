/*
 * Checks the menu's layout in real pixels at five screen shapes, in landscape and portrait. For
 * each shape a new world is built at that size, and the dialogs are opened one at a time by
 * setting their scale, without their animations. Layout rectangles come in canvas units, so they
 * are multiplied by the canvas scale before being compared with the screen edges, with each other
 * and with the least sizes for fingers and eyes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Rect.h"
#include "platform/widgets/RectLayout.h"
#include "platform/widgets/Text.h"
#include "ui/MenuWorld.h"

namespace {

using tapstop::test::MenuWorld;

// The menu as the player meets it at each phone shape: every dialog open on its own at full
// size, whole on the screen, its buttons big enough for a finger (48 px on the short side) and
// its texts for an eye (16 px).
class MainMenuLayoutTest : public ::testing::Test {
protected:
    // Screen pixels per reference unit of the canvas the object stands on.
    float scale(platform::Object& o) {
        // Starts at the object itself and climbs to the nearest canvas, since canvases may scale
        // differently. An object under no canvas gets the general factor for this screen size.
        for (platform::Object* p = &o; p; p = p->parent())
            if (const auto* canvas = p->getComponent<platform::Canvas>())
                return canvas->scale(screen_);
        return platform::Canvas::scaleFactor(screen_);
    }
    // At a scale of 1.5 a rectangle 40 units wide becomes 60 px; position and size are scaled
    // alike.
    platform::Rect pixels(platform::Object& o) {
        const platform::Rect r = platform::RectLayout::of(o).rect();
        const float s = scale(o);
        return {r.x * s, r.y * s, r.w * s, r.h * s};
    }
    // Font size, layout scale and canvas scale are multiplied: 20 x 0.5 x 2 gives 20 px and
    // passes, 12 x 0.5 x 2 gives 12 px and fails.
    void expectTextsReadable(platform::Object& dialog) {
        for (platform::Text* t : dialog.getComponentsInChildren<platform::Text>())
            EXPECT_GE(t->fontSize * platform::RectLayout::of(t->object()).childScale().y *
                          scale(t->object()),
                      16.0f)
                << t->object().name() << " \"" << t->text << "\"";
    }
    void expectOnScreen(platform::Object& o, const std::string& what) {
        const platform::Rect r = pixels(o);
        // Half a pixel is forgiven on each side: on a 1280 px screen a right edge at 1280.4
        // passes, one at 1280.6 does not.
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen_.x + 0.5f &&
                    r.y + r.h <= screen_.y + 0.5f)
            << what << " is cut: " << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
    }
    // Two rectangles are apart if one ends before the other begins on either axis. Touching counts
    // as apart: x 100 with width 50 beside x 150 passes.
    bool apart(platform::Object& a, platform::Object& b) {
        const platform::Rect ra = pixels(a), rb = pixels(b);
        return ra.x + ra.w <= rb.x || rb.x + rb.w <= ra.x || ra.y + ra.h <= rb.y ||
               rb.y + rb.h <= ra.y;
    }

    // Has to equal the engine's screen size, as the helpers scale by this copy; the test sets both
    // for each shape.
    glm::vec2 screen_{1280, 720};
};

TEST_F(MainMenuLayoutTest, EveryPhoneShapeShowsEachDialogWholeWithButtonsApartAndTallEnough) {
    const std::pair<const char*, glm::ivec2> shapes[] = {{"16:9", {1280, 720}},
                                                         {"19.5:9", {2340, 1080}},
                                                         {"4:3", {1024, 768}},
                                                         {"portrait 9:16", {720, 1280}},
                                                         {"portrait 9:19.5", {1080, 2340}}};
    const char* dialogs[] = {"Menu/MainMenuDialog", "Menu/Options", "Menu/Levels",
                             "GUI/LoadingDialog", "GUI/Notification"};
    for (const auto& [name, size] : shapes) {
        SCOPED_TRACE(name);
        MenuWorld world;
        world.engine->setScreenSize(size.x, size.y);
        screen_ = glm::vec2(size);
        world.openMenu();
        expectOnScreen(*world.path("Menu/Version"), "the version text");
        expectTextsReadable(*world.path("Menu/Version"));
        for (const char* path : dialogs) {
            platform::Object* dialog = world.path(path);
            ASSERT_NE(dialog, nullptr) << path;
            dialog->transform().setLocalScale(glm::vec3(1.0f));
            expectOnScreen(*dialog, path);
            const auto buttons = dialog->getComponentsInChildren<platform::Button>();
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                platform::Object& b = buttons[i]->object();
                EXPECT_GE(std::min(pixels(b).w, pixels(b).h), 48.0f) << path << "/" << b.name();
                // Starts at i + 1, so each pair is compared once and no button with itself.
                for (std::size_t j = i + 1; j < buttons.size(); ++j)
                    EXPECT_TRUE(apart(b, buttons[j]->object()))
                        << b.name() << " overlaps " << buttons[j]->object().name();
            }
            expectTextsReadable(*dialog);
            // Closed again, so that the next dialog is measured on its own.
            dialog->transform().setLocalScale(glm::vec3(0.0f));
        }
    }
}

} // namespace
