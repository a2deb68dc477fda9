/*
 * Builds the carousel cards for player levels and later writes their best scores. add measures the
 * cards already in the container, copies the template once per level to the right of them, lets
 * fill write the texts and picture, then resizes the container and scroll bar. showBests finds
 * those cards again by the name cardName gives, so it needs the same list in the same order as add
 * received.
 */
#include "ui/PlayerLevelCards.h"

#include <filesystem>

#include "common/BestScore.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "platform/widgets/Scrollbar.h"
#include "platform/widgets/Text.h"
#include "ui/BestScoreText.h"

namespace PlayerLevelCards {

namespace {
const glm::vec4 kGreyFrame{0.3f, 0.3f, 0.32f, 1.0f};

// A missing child and a missing component both give null, so callers need one test and a template
// without that part is left as it is.
template <class T> T* at(platform::Object& root, const char* path) {
    platform::Object* o = root.findChild(path);
    return o ? o->getComponent<T>() : nullptr;
}

void setText(platform::Object& root, const char* path, const std::string& text) {
    if (auto* t = at<platform::Text>(root, path))
        t->setText(text);
}

void fill(platform::Object& card, const PlayerLevelCard& level, std::size_t index) {
    setText(card, "Frame/Number/Label", std::to_string(index + 1));
    setText(card, "Frame/Title/Label", level.title);
    // With the error code a failing file check gives false instead of throwing, and the card keeps
    // the template's picture.
    std::error_code ec;
    if (auto* picture = at<platform::Image>(card, "Frame/Picture");
        picture && !level.picture.empty() && std::filesystem::is_regular_file(level.picture, ec))
        picture->sprite = level.picture; // a path of its own: the picture beside the level file
    // The rest turns the card into its greyed form: the frame loses its colour, and the problem
    // text shows while the picture is hidden.
    if (level.playable())
        return;
    if (auto* frame = at<platform::Image>(card, "Frame"))
        frame->color = kGreyFrame;
    if (platform::Object* picture = card.findChild("Frame/Picture"))
        picture->setActive(false);
    setText(card, "Problem/Msg", level.problem);
    if (platform::Object* problem = card.findChild("Problem"))
        problem->setActive(true);
}
} // namespace

// The test for a best above 0 matters when the threshold is 0: an unplayed level with best 0 then
// reads "Goal 0", not "Beaten".
std::string bestLine(int best, int threshold) {
    const auto digits = &BestScoreText::groupDigits;
    if (best >= threshold && best > 0)
        return "Beaten: best " + digits(best);
    if (best > 0)
        return "Best " + digits(best) + " of " + digits(threshold);
    return "Goal " + digits(threshold);
}

// Index 0 gives "PlayerLevel_1", the same number the card's label shows.
std::string cardName(std::size_t index) {
    return "PlayerLevel_" + std::to_string(index + 1);
}

void add(platform::Engine& engine, platform::Object& container, platform::ScrollRect* rect,
         const std::vector<PlayerLevelCard>& cards) {
    if (cards.empty())
        return;
    const auto& children = container.transform().children();
    auto* first = children.empty()
                      ? nullptr
                      : children.front()->object().getComponent<platform::RectTransform>();
    // The first card sets the spacing for all; 460 stands in when the container is empty or that
    // card has no RectTransform.
    const float width = first ? first->sizeDelta.x : 460.0f;
    // Ends one width past the rightmost card, whatever the child order: cards at 0, 460 and 920
    // with width 460 give 1380.
    float x = 0.0f;
    for (const platform::Transform* c : children)
        if (auto* r = c->object().getComponent<platform::RectTransform>())
            x = std::max(x, r->anchoredPosition.x + width);
    platform::PrefabRef prefab;
    // A template that fails to load is logged and leaves the container as it was, so the other
    // cards stay usable.
    try {
        prefab = engine.assets().prefab(kTemplate);
    } catch (const platform::Error& e) {
        platform::Log::error(std::string("the carousel shows no player levels: ") + e.what());
        return;
    }
    for (std::size_t i = 0; i < cards.size(); ++i, x += width) {
        platform::Object& card = engine.scenes().instantiate(*prefab, &container, true);
        card.setName(cardName(i));
        if (auto* r = card.getComponent<platform::RectTransform>())
            r->anchoredPosition.x = x;
        fill(card, cards[i], i);
    }
    // Counts the earlier cards too: 5 children of width 460 make the container 2300 wide and the
    // scroll bar handle 0.2 of its track.
    const int n = container.transform().childCount();
    if (auto* r = container.getComponent<platform::RectTransform>())
        r->sizeDelta.x = width * static_cast<float>(n);
    if (rect && rect->horizontalScrollbar)
        rect->horizontalScrollbar->size = 1.0f / static_cast<float>(n);
}

void showBests(platform::Engine& engine, platform::Object& container,
               const std::vector<PlayerLevelCard>& cards) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        platform::Object* card = container.findChild(cardName(i));
        platform::Object* line = card ? card->findChild("Frame/Best") : nullptr;
        // Cards that add never made, or whose level does not check, are passed over and their line
        // stays as it was.
        if (!line || !cards[i].playable())
            continue;
        setText(*line, "Label",
                bestLine(BestScore::read(engine.prefs(), cards[i].scene), cards[i].threshold));
        line->setActive(true);
    }
}

} // namespace PlayerLevelCards
