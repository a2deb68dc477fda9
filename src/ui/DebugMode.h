#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class Object;
class Slider;
class Text;
} // namespace platform

class GameController;

// The hidden panel that tunes four physics values of a run: world gravity, the bounciness of the
// vehicles' shared material, a speed limit over every vehicle's own, and the push a crashing
// vehicle gives the one it hits. Each value is stored under its own key and applied as soon as
// its slider moves. The stored (or default) values are applied in every scene that holds the
// panel; the panel itself is offered only while the store holds "DebugDialogUnlock".
class DebugMode : public platform::Behaviour {
public:
    static constexpr float kDefaultGravityStrength = 9.81f;
    static constexpr float kDefaultCarBounce = 0.1f;
    static constexpr float kDefaultCarSpeed = 13.0f;
    static constexpr float kDefaultCollisionForce = 0.0f;
    static constexpr char kSavedNotice[] = "Debug settings has been saved";

    // The first active game controller of the scene, found at creation.
    ::GameController* GameController = nullptr;
    platform::Text* GravityStrengthText = nullptr;
    platform::Text* CollisionForceText = nullptr;
    platform::Text* CarBounceText = nullptr;
    platform::Text* CarSpeedText = nullptr;
    // The vehicles' shared material, by name; the other values start it when no collider has
    // named it yet, so the panel never changes what the vehicles' data says beside bounciness.
    platform::PhysicsMaterial CarPhysicMaterial;
    platform::Object* ShowGo = nullptr;
    platform::Object* DialogGo = nullptr;
    platform::Slider* GravitySider = nullptr;
    platform::Slider* BounceSider = nullptr;
    platform::Slider* SpeedSider = nullptr;
    platform::Slider* CollisionForceSider = nullptr;

    static void describe(platform::FieldTable<DebugMode>& t);

    void onCreate() override;
    void onStart() override;

    // Loads the stored values (or the defaults) into the sliders and applies what the sliders
    // hold, so a stored value outside a slider's range applies as its nearest limit.
    void UpdateSlider();
    // World gravity's vertical component becomes -val; the horizontal ones stay.
    void GravityStrength(float val);
    void CarBounce(float val);
    void CarSpeed(float val);
    void CollisionForce(float val);
    // Opens the dialog and freezes the run (time scale 0).
    void Show();
    // Closes the dialog and sets the time scale to 1, whatever it was before Show.
    void Hide();
    // Stores the four defaults, then UpdateSlider.
    void Reset();
    // Stores the four slider values and shows a notice.
    void Save();

    // A float as the labels show it: the shortest general form with up to 7 significant digits.
    static std::string label(float value);

private:
    platform::PhysicsMaterial* material_ = nullptr;
};
