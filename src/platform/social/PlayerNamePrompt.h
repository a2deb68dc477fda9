#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"

namespace platform {

class Button;
class Engine;
class Text;
class TextField;

// The local leaderboard's sign-in: a panel above every other interface that asks the player's
// name in a text field, with OK and Cancel. OK (or Enter) with a name PlayerName refuses shows
// the refusal and keeps the panel; a good name, or Cancel, closes it. Built in code on a Canvas
// root of its own, "PlayerNamePrompt", destroyed when it closes.
class PlayerNamePrompt : public Component {
public:
    static constexpr int kSortOrder = 510;

    // Called once when the panel closes by OK (the checked name) or Cancel (none). A panel that
    // goes with its scene calls nothing.
    std::function<void(std::optional<std::string> name)> onAnswer;
    // Called instead when the panel goes unanswered, with its scene.
    std::function<void()> onGone;

    // Builds the panel in the engine's active scene, the field focused and holding `suggested`.
    static PlayerNamePrompt& open(Engine& engine, const std::string& suggested);

    // What OK and Cancel do.
    void confirm();
    void cancel();

    TextField* field() const { return field_; }
    Button* okButton() const { return ok_; }
    Button* cancelButton() const { return cancel_; }
    // The refusal shown under the field; empty while there is none.
    const std::string& problem() const;

    // The back key cancels, as a player expects of a dialog.
    void onUpdate() override;
    void onDestroy() override;

private:
    void answer(std::optional<std::string> name);

    TextField* field_ = nullptr;
    Text* problem_ = nullptr;
    Button* ok_ = nullptr;
    Button* cancel_ = nullptr;
    bool answered_ = false;
};

} // namespace platform
