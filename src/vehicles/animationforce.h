#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class RigidBody;
template <class E> struct EnumNames;
} // namespace platform

// Pushes a scene object with a rigid body along one fixed world direction after an optional
// wait, keeping its speed below `power`, until it touches a vehicle (tag "Vehicle"); then physics
// alone moves it, for good.
class animationforce : public platform::Component {
public:
    enum class Direction : std::int32_t { Forward = 0, Back = 1, Left = 2, Right = 3 };

    // Kept for the data; nothing reads it.
    glm::vec3 previousPosition{0.0f};
    platform::RigidBody* rb = nullptr;
    bool crash = false;
    // World direction of the push, from `direction` at creation; zero for a value out of range.
    glm::vec3 directionVector{0.0f};
    // Strength of the push, and the speed limit in world units per second.
    float power = 10.0f;
    // Seconds before the push begins. The countdown runs only above 0 and the push needs a value
    // below 0, so exactly 0 never pushes.
    float wait = 0.0f;
    bool stopAfterCrash = true;
    Direction direction = Direction::Forward;

    static void describe(platform::FieldTable<animationforce>& t);
    // The world direction of a push, or zero for a value that names none.
    static glm::vec3 worldDirection(Direction direction);

    void onCreate() override;
    void onUpdate() override;
    void onPhysicsStep() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

template <> struct platform::EnumNames<animationforce::Direction> {
    static constexpr std::array<std::pair<const char*, animationforce::Direction>, 4> entries{{
        {"Forward", animationforce::Direction::Forward},
        {"Back", animationforce::Direction::Back},
        {"Left", animationforce::Direction::Left},
        {"Right", animationforce::Direction::Right},
    }};
};
