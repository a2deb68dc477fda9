/*
 * Shows a dialog with a text field and reports its outcome once: a name, a cancel, or having gone
 * unanswered. OK and the field's submit lead to confirm(), which passes on only a name that
 * PlayerName::check accepts; Cancel and the back key lead to cancel(). Both meet in answer(),
 * while onDestroy() covers a prompt removed from outside. They share answered_, which makes the
 * first outcome final.
 */
#include "platform/social/PlayerNamePrompt.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/social/PlayerName.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/TextField.h"
#include "platform/widgets/WidgetBuild.h"

namespace platform {

namespace {
using namespace DialogColors;
const glm::vec4 kFieldBox{0.04f, 0.05f, 0.09f, 1.0f};
const glm::vec4 kRefusal{1.0f, 0.45f, 0.4f, 1.0f};
const glm::vec4 kGrey{0.4f, 0.43f, 0.5f, 1.0f};
// Room for a few characters past the longest good name, so a long one is refused, not cut.
constexpr int kFieldLimit = PlayerName::kMaxLength + 4;

// Places a button by its offset from the middle of the parent's bottom edge. At x of -130 and 130,
// two buttons 220 wide leave a gap of 40.
Button& addButton(Scene& scene, const char* name, Object& parent, float x, glm::vec4 color,
                  const char* label) {
    Object& o = placeWidget(scene, name, parent, {0.5f, 0.0f}, {x, 60.0f}, {220.0f, 76.0f});
    auto& image = o.addComponent<Image>();
    image.color = color;
    image.cornerRadius = 20.0f;
    addLabel(fillWidget(scene, "Label", o), label, 34.0f, TextAlignment::MiddleCenter, kWhite,
             true);
    return o.addComponent<Button>();
}
} // namespace

PlayerNamePrompt& PlayerNamePrompt::open(Engine& engine, const std::string& suggested) {
    Scene& scene = engine.scene();
    const auto [root, panel] = buildDialog(scene, "PlayerNamePrompt", kSortOrder, {640.0f, 420.0f});
    auto& prompt = root.addComponent<PlayerNamePrompt>();

    const glm::vec2 top{0.5f, 1.0f};
    addLabel(placeWidget(scene, "Title", panel, top, {0.0f, -50.0f}, {580.0f, 60.0f}), "Your name",
             44.0f, TextAlignment::MiddleCenter, kAccent, true);
    addLabel(placeWidget(scene, "Subtitle", panel, top, {0.0f, -100.0f}, {580.0f, 36.0f}),
             "as the leaderboards show it", 26.0f, TextAlignment::MiddleCenter, kDim);

    Object& box = placeWidget(scene, "NameField", panel, top, {0.0f, -175.0f}, {540.0f, 70.0f});
    auto& boxImage = box.addComponent<Image>();
    boxImage.color = kFieldBox;
    boxImage.cornerRadius = 12.0f;
    boxImage.outlineColor = kDim;
    boxImage.outlineWidth = 2.0f;
    Object& textArea = placeWidget(scene, "Text", box, {0.5f, 0.5f}, {0.0f, 0.0f}, {510.0f, 60.0f});
    auto& field = box.addComponent<TextField>();
    field.label = &addLabel(textArea, "", 30.0f, TextAlignment::MiddleLeft, kWhite);
    field.characterLimit = kFieldLimit;
    field.setText(suggested);
    // The submitted text is ignored because confirm() reads the field itself, so both ways of
    // accepting take the same path.
    field.addSubmitListener([&prompt](const std::string&) { prompt.confirm(); });
    prompt.field_ = &field;

    prompt.problem_ =
        &addLabel(placeWidget(scene, "Problem", panel, top, {0.0f, -240.0f}, {580.0f, 36.0f}), "",
                  26.0f, TextAlignment::MiddleCenter, kRefusal);

    prompt.cancel_ = &addButton(scene, "CancelBtn", panel, -130.0f, kGrey, "Cancel");
    prompt.cancel_->addListener([&prompt] { prompt.cancel(); });
    prompt.ok_ = &addButton(scene, "OkBtn", panel, 130.0f, kGreen, "OK");
    prompt.ok_->addListener([&prompt] { prompt.confirm(); });

    root.setActive(true);
    field.focus();
    return prompt;
}

const std::string& PlayerNamePrompt::problem() const {
    return problem_->text;
}

void PlayerNamePrompt::confirm() {
    PlayerName checked = PlayerName::check(field_->text());
    // A refusal leaves answered_ false and the typed text untouched, so the player can correct it
    // and try again.
    if (!checked.problem.empty()) {
        problem_->setText(checked.problem);
        return;
    }
    answer(std::move(checked.name));
}

void PlayerNamePrompt::onUpdate() {
    // answered_ is tested first, so a prompt that is already closing does not take another back
    // press.
    if (!answered_ && engine().input().takeBack())
        cancel();
}

void PlayerNamePrompt::cancel() {
    answer(std::nullopt);
}

void PlayerNamePrompt::onDestroy() {
    // After answer() has destroyed the object, onAnswer carries the outcome and onGone stays
    // uncalled.
    if (answered_)
        return;
    answered_ = true;
    if (auto gone = std::move(onGone))
        gone();
}

void PlayerNamePrompt::answer(std::optional<std::string> name) {
    if (answered_)
        return;
    // Set before destroy(), so onDestroy() does not report the prompt as gone, and a second OK or
    // Cancel before it disappears does nothing.
    answered_ = true;
    field_->blur();
    object().destroy();
    // Runs last and from a local, so the callable stays alive even if it assigns onAnswer.
    if (auto answered = std::move(onAnswer))
        answered(std::move(name));
}

} // namespace platform
