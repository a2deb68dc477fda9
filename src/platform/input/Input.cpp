/*
 * Collects finger, key and text reports as they arrive and turns them into one frame's lists in
 * beginFrame. Reports only set flags on a finger, which stays stored until its end has been
 * listed. The observer hears of each report before it is applied, including those that then change
 * nothing.
 */
#include "platform/input/Input.h"

#include <algorithm>

namespace platform {

Input::Finger* Input::finger(int id) {
    for (auto& f : fingers_)
        if (f.id == id)
            return &f;
    return nullptr;
}

void Input::pressFinger(int fingerId, glm::vec2 position) {
    if (observer_)
        observer_->fingerPressed(fingerId, position);
    Finger* f = finger(fingerId);
    if (!f) {
        fingers_.push_back({fingerId, position, true, true, false, false, false});
        return;
    }
    // A finger lifted and pressed again before the frame saw it still gets its own began.
    f->position = position;
    f->down = true;
    f->began = true;
    f->ended = false;
    f->cancelled = false;
}

void Input::moveFinger(int fingerId, glm::vec2 position) {
    if (observer_)
        observer_->fingerMoved(fingerId, position);
    if (Finger* f = finger(fingerId); f && f->down) {
        // Stays set once the finger has moved, even if it returns to its old position before the
        // frame.
        f->moved = f->moved || f->position != position;
        f->position = position;
    }
}

void Input::releaseFinger(int fingerId, glm::vec2 position) {
    if (observer_)
        observer_->fingerReleased(fingerId, position);
    if (Finger* f = finger(fingerId)) {
        f->position = position;
        // The finger stays down until beginFrame has listed its end; removing it here would lose
        // the Ended touch.
        f->ended = true;
    }
}

void Input::cancelFinger(int fingerId) {
    if (observer_)
        observer_->fingerCancelled(fingerId);
    if (Finger* f = finger(fingerId))
        f->cancelled = true;
}

void Input::typeText(std::string_view utf8) {
    if (utf8.empty())
        return;
    if (observer_)
        observer_->textTyped(utf8);
    pendingEdits_.push_back({TextEdit::Kind::Text, std::string(utf8)});
}

void Input::edit(TextEdit::Kind kind) {
    if (observer_)
        observer_->textKeyPressed(kind);
    pendingEdits_.push_back({kind, {}});
}

void Input::beginFrame() {
    if (observer_)
        observer_->frameBegan();
    backPressed_ = backPending_;
    backPending_ = false;
    // The swap reuses both buffers; clearing the pending one drops last frame's edits, so each
    // edit is listed for one frame.
    textEdits_.swap(pendingEdits_);
    pendingEdits_.clear();
    touches_.clear();
    for (auto& f : fingers_) {
        TouchPhase phase = TouchPhase::Stationary;
        // Began outranks the rest so that a quick tap isn't missed, and a cancel outranks a
        // release.
        if (f.began)
            phase = TouchPhase::Began;
        else if (f.cancelled)
            phase = TouchPhase::Cancelled;
        else if (f.ended)
            phase = TouchPhase::Ended;
        else if (f.moved)
            phase = TouchPhase::Moved;
        touches_.push_back({f.id, phase, f.position});
        // A touch that began and ended between two frames shows as began now and ended next.
        const bool finishNow = !f.began && (f.ended || f.cancelled);
        f.began = false;
        f.moved = false;
        if (finishNow)
            f.down = false;
    }
    fingers_.erase(
        std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.down; }),
        fingers_.end());
}

} // namespace platform
