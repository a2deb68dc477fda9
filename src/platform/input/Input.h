#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/InputObserver.h"
#include "platform/input/TextEdit.h"
#include "platform/input/Touch.h"

namespace platform {

// The touches of the current frame. Front ends (window, scripted taps, tests) report finger
// events at any time; the engine moves them into the frame's list at the start of each frame.
// A finger that stays down without moving shows as Stationary; Ended and Cancelled touches are
// listed for one frame and then dropped.
class Input {
public:
    // Room for every finger a touch screen reports at once, so several taps in one frame grow no
    // list during play.
    Input() {
        fingers_.reserve(kFingerRoom);
        touches_.reserve(kFingerRoom);
    }
    void pressFinger(int fingerId, glm::vec2 position);
    void moveFinger(int fingerId, glm::vec2 position);
    void releaseFinger(int fingerId, glm::vec2 position);
    void cancelFinger(int fingerId);

    // The back key (Escape, Android back). Reported at any time; true during the next frame.
    void pressBack() {
        if (observer_)
            observer_->backPressed();
        backPending_ = true;
    }
    bool backPressed() const { return backPressed_; }
    // The back key for one reader only: true once in the frame it was pressed, then false for
    // whoever asks after, so a dialog that closes on it leaves nothing for the screen below.
    bool takeBack() { return std::exchange(backPressed_, false); }

    // Text entry, reported at any time and listed in order during the next frame. Only a
    // focused text field reads them; the front end turns its keyboard on while one asks for it.
    void typeText(std::string_view utf8);
    void pressBackspace() { edit(TextEdit::Kind::Backspace); }
    void pressEnter() { edit(TextEdit::Kind::Enter); }
    const std::vector<TextEdit>& textEdits() const { return textEdits_; }
    // Set by the focused text field, read by the front end (which starts or stops its text
    // input, raising the on-screen keyboard on a phone).
    void setTextInputWanted(bool wanted) { textInputWanted_ = wanted; }
    bool textInputWanted() const { return textInputWanted_; }

    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }

    // Engine side: called at the start of each frame.
    void beginFrame();

    // One observer at most (nullptr for none); it must outlive its registration.
    void setObserver(InputObserver* observer) { observer_ = observer; }

private:
    static constexpr std::size_t kFingerRoom = 16;
    struct Finger {
        int id;
        glm::vec2 position;
        bool down;
        bool began;
        bool moved;
        bool ended;
        bool cancelled;
    };
    Finger* finger(int id);
    void edit(TextEdit::Kind kind);
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    InputObserver* observer_ = nullptr;
    bool backPending_ = false;
    bool backPressed_ = false;
    std::vector<TextEdit> pendingEdits_;
    std::vector<TextEdit> textEdits_;
    bool textInputWanted_ = false;
};

} // namespace platform
