#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorState.h"
#include "platform/anim/AnimatorUpdateMode.h"
#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {

class Object;

// Plays named states, each a clip of tracks on this object and its children (scale, position
// offset, opacity, active). One state plays at a time; a one-shot clip holds its last pose and
// stops writing once it has reached its end, so code may move the objects afterwards.
class Animator : public Component {
public:
    std::vector<AnimatorState> states;
    // Played each time the Animator is enabled; empty plays nothing.
    std::string defaultState;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    static void describe(FieldTable<Animator>& t);

    // Restarts the state's clip from time 0 and applies its first pose at once. An unknown
    // state (or one whose clip is missing) logs a warning and changes nothing.
    void play(const std::string& state);
    // The state last played, or empty.
    const std::string& currentState() const { return current_; }
    // Time in the current clip over its length: held at 1 at the end of a one-shot clip,
    // counting on past 1 for a looping one; 0 with nothing playing, 1 for a clip of length 0.
    float normalizedTime() const;
    // The clips as listed in the data.
    const std::vector<AnimationClip>& clips() const { return clips_; }
    // Advances the current clip by dt seconds and applies its pose. The frame step calls it
    // with the scaled or the real frame time, as updateMode says.
    void update(float dt);

    // Notes where the animated objects stand and gives CanvasGroups to the faded ones.
    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;

private:
    struct Base {
        std::string path;
        glm::vec3 position{0.0f};
        glm::vec2 anchoredPosition{0.0f};
    };
    void bind();
    Object* target(const std::string& path) const;
    const AnimationClip* findClip(const std::string& name) const;
    void warnMissingClip(const AnimatorState& state) const;
    void applyPose(float t);

    std::vector<AnimationClip> clips_;
    std::vector<Base> bases_;
    std::string current_;
    int clip_ = -1;
    float time_ = 0.0f;
    bool bound_ = false;
    bool finished_ = false;
    bool playing_ = false; // inside play(): an activation it causes does not restart the default
};

} // namespace platform
