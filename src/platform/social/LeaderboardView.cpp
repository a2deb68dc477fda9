/*
 * Assembles the score dialog in the engine's scene from labels, one row per listed entry and a
 * close button, then reports once when it goes. open() puts the view component on the dialog's
 * root, so destroying that one object takes the view with it. Both ways of going, close() and
 * onDestroy(), end in finish(), where closed_ lets the callback run a single time. The entries are
 * read only while building; the view keeps none of them.
 */
#include "platform/social/LeaderboardView.h"

#include <algorithm>
#include <ctime>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetBuild.h"

namespace platform {

namespace {
using namespace DialogColors;

constexpr float kRowHeight = 40.0f;
// Ten rows of 40 starting 150 below the panel's top end at 550, inside its height of 640.
constexpr float kRowsTop = -150.0f;

std::string dateOf(std::int64_t secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return "";
    char buffer[16];
    // A ten-character date and its terminator fit in 16 bytes. strftime returns 0 when a longer
    // year does not fit, and the buffer's contents are then unspecified, so the date is left
    // blank.
    return std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local) ? buffer : "";
}
} // namespace

LeaderboardView& LeaderboardView::open(Engine& engine, const std::string& title,
                                       const std::string& subtitle,
                                       const std::vector<LeaderboardEntry>& entries) {
    Scene& scene = engine.scene();
    const auto [root, panel] = buildDialog(scene, "LeaderboardView", kSortOrder, {760.0f, 640.0f});
    auto& view = root.addComponent<LeaderboardView>();

    const glm::vec2 top{0.5f, 1.0f};
    addLabel(placeWidget(scene, "Title", panel, top, {0.0f, -50.0f}, {700.0f, 64.0f}), title, 48.0f,
             TextAlignment::MiddleCenter, kAccent, true);
    addLabel(placeWidget(scene, "Subtitle", panel, top, {0.0f, -100.0f}, {700.0f, 40.0f}), subtitle,
             28.0f, TextAlignment::MiddleCenter, kDim);

    Object& rows = placeWidget(scene, "Rows", panel, top, {0.0f, kRowsTop},
                               {680.0f, kRowHeight * kMaxRows}, {0.5f, 1.0f});
    // With 25 entries the first 10 get rows; with none the loop is skipped and the "Empty" label
    // is added instead.
    const int shown = std::min<int>(kMaxRows, static_cast<int>(entries.size()));
    for (int i = 0; i < shown; ++i) {
        const LeaderboardEntry& e = entries[static_cast<std::size_t>(i)];
        const std::string rowName = "Row" + std::to_string(i + 1);
        // Offsets run down from the top edge, so i = 2 lands at -80.
        Object& row = placeWidget(scene, rowName.c_str(), rows, top, {0.0f, -kRowHeight * i},
                                  {680.0f, kRowHeight}, {0.5f, 1.0f});
        const glm::vec4 color = i == 0 ? kAccent : kWhite;
        const glm::vec2 left{0.0f, 0.5f};
        addLabel(
            placeWidget(scene, "Rank", row, left, {0.0f, 0.0f}, {60.0f, kRowHeight}, {0.0f, 0.5f}),
            std::to_string(i + 1) + ".", 28.0f, TextAlignment::MiddleRight, color, true);
        addLabel(placeWidget(scene, "Player", row, left, {80.0f, 0.0f}, {280.0f, kRowHeight},
                             {0.0f, 0.5f}),
                 e.player, 28.0f, TextAlignment::MiddleLeft, color);
        addLabel(placeWidget(scene, "Score", row, left, {370.0f, 0.0f}, {150.0f, kRowHeight},
                             {0.0f, 0.5f}),
                 std::to_string(e.score), 28.0f, TextAlignment::MiddleRight, color, true);
        addLabel(placeWidget(scene, "Date", row, left, {540.0f, 0.0f}, {140.0f, kRowHeight},
                             {0.0f, 0.5f}),
                 dateOf(e.reportedAt), 22.0f, TextAlignment::MiddleRight, kDim);
    }
    if (shown == 0)
        addLabel(placeWidget(scene, "Empty", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {680.0f, 60.0f}),
                 "No scores yet", 32.0f, TextAlignment::MiddleCenter, kDim);

    Object& close =
        placeWidget(scene, "CloseBtn", panel, {0.5f, 0.0f}, {0.0f, 60.0f}, {260.0f, 76.0f});
    auto& closeImage = close.addComponent<Image>();
    closeImage.color = kGreen;
    closeImage.cornerRadius = 20.0f;
    view.closeButton_ = &close.addComponent<Button>();
    view.closeButton_->addListener([&view] { view.close(); });
    addLabel(fillWidget(scene, "Label", close), "Close", 34.0f, TextAlignment::MiddleCenter, kWhite,
             true);

    root.setActive(true);
    return view;
}

void LeaderboardView::close() {
    if (closed_)
        return;
    // The onDestroy() that this leads to also calls finish(); whichever call comes second finds
    // closed_ set and does nothing.
    object().destroy();
    finish();
}

void LeaderboardView::onDestroy() {
    finish();
}

void LeaderboardView::finish() {
    if (closed_)
        return;
    // Set before the callback runs, so a callback that calls close() returns at once.
    closed_ = true;
    // Moved into a local so the callable stays alive while it runs, even if it assigns onClosed.
    if (auto closed = std::move(onClosed))
        closed();
}

} // namespace platform
