#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class MeshRenderer;
class Object;
} // namespace platform

namespace Vehicle {
class Engine;
}

// Red lamps at a vehicle's rear, lit while the vehicle is held in Stop and dark in every other
// status, so a player sees at a glance which vehicles wait. It sits on a child of the vehicle; the
// mesh renderers of its children are the lamps, drawn as the template gives them while dark and
// in litColor and litEmissive while lit. The renderers of `glow`, when set, are shown only while
// lit (a red wash on the road behind, which reads from far above). Each hand-out starts dark.
// Place it after the vehicle's tap and sensor children: behaviours run in scene order, so a stop
// or a release shows in the frame in which it happens.
class BrakeLights : public platform::Component {
public:
    glm::vec4 litColor{1.0f, 0.3f, 0.24f, 1.0f};
    glm::vec4 litEmissive{1.0f, 0.25f, 0.15f, 1.0f};
    platform::Object* glow = nullptr;
    // The vehicle: the Engine of this object's parent, found at creation.
    Vehicle::Engine* engine = nullptr;

    static void describe(platform::FieldTable<BrakeLights>& t);

    // Room for a vehicle's lamps is made with the copy, at the level's load, so handing a pooled
    // copy out for the first time allocates nothing in play.
    BrakeLights();

    bool lit() const { return lit_; }

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;

private:
    struct Lamp {
        platform::MeshRenderer* renderer;
        glm::vec4 darkColor;
        glm::vec4 darkEmissive;
    };

    void show(bool lit);

    std::vector<Lamp> lamps_;
    std::vector<platform::MeshRenderer*> glow_;
    std::vector<platform::MeshRenderer*> found_; // the lamps' renderers, while they are found
    bool lit_ = false;
};
