#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Routine.h"

namespace platform {

class Collider;
class Engine;
class Object;
class Scene;
class Transform;
struct Collision;

// Base of everything attached to an object. Behaviours override the lifecycle hooks; the
// engine calls them on the main thread in this order: onCreate once, when the object is first
// active in the hierarchy; onEnable / onDisable each time the component starts or stops being
// enabled and active; onStart once, at the start of the first frame in which it is enabled;
// then each frame onPhysicsStep (per fixed step, with contact and trigger reports after each),
// onUpdate, and onPostRender in the window. onDestroy runs when its object is destroyed.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const {
        TAPSTOP_ASSERT(object_, "a component used before it was added to an object");
        return *object_;
    }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live_; }

    virtual void onCreate() {}
    // Once for each component made with its level, active or not and before its creation: for a
    // scene's own objects as the scene is made live, for a pool's copies as the pool makes them.
    // Room for what play will need is made here, so that play takes none from the heap.
    virtual void onLoad() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onPhysicsStep() {}
    virtual void onUpdate() {}
    virtual void onPostRender() {}
    virtual void onDestroy() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}

    // Starts a routine owned by this component; its first step runs inside this call. The
    // routine ends when it returns, or when this component's object is deactivated or destroyed.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Engine side: the per-step hooks a type overrides, so the frame walks pass over the others.
    // Components made through addComponent or the registry know theirs; any other gets them all.
    enum StepHook : std::uint8_t {
        kPhysicsStepHook = 1,
        kUpdateHook = 2,
        kPostRenderHook = 4,
        // onTriggerEnter or onTriggerExit: the physics world skips trigger tests nobody hears.
        kTriggerHook = 8,
        kAllStepHooks = 15
    };
    template <class T> static constexpr std::uint8_t overriddenStepHooks();
    template <class T> void takeStepHooksOf() { stepHooks_ = overriddenStepHooks<T>(); }
    bool hasStepHook(StepHook hook) const { return (stepHooks_ & hook) != 0; }

private:
    friend class Object;
    friend class Engine;
    friend class Scene;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool created_ = false;
    bool started_ = false;
    bool destroyedCalled_ = false;
    std::uint8_t stepHooks_ = kAllStepHooks;
};

// A hook counts as overridden unless T's name for it is Component's own (an override that cannot
// be named from here counts too).
template <class T> constexpr std::uint8_t Component::overriddenStepHooks() {
    std::uint8_t hooks = 0;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
                  })
        hooks |= kPhysicsStepHook;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
                  })
        hooks |= kUpdateHook;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::onPostRender), void (Component::*)()>;
                  })
        hooks |= kPostRenderHook;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::onTriggerEnter),
                                              void (Component::*)(Collider&)>;
                      requires std::is_same_v<decltype(&T::onTriggerExit),
                                              void (Component::*)(Collider&)>;
                  })
        hooks |= kTriggerHook;
    return hooks;
}

using Behaviour = Component;

} // namespace platform
