/*
 * Lets four game values be tuned from sliders while the game runs. Each value travels from its
 * preference through its slider to an apply method, which writes it into the physics world, the
 * car material or the game controller's overrides and refreshes its label. The table kTuned ties
 * these parts together, and UpdateSlider, Reset and Save all walk it. onCreate has to find the
 * controller and the material before its first UpdateSlider, because the apply methods skip a
 * target that is null.
 */
#include "ui/DebugMode.h"

#include <charconv>

#include "common/PrefKeys.h"
#include "game/GameController.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/FieldCodec.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "ui/GUIController.h"

namespace {
// The tuned values in the order they load, apply and save.
struct Tuned {
    const char* key;
    // A pointer to member, so one constant table serves any instance; `this->*t.slider` picks that
    // instance's slider, which may be null.
    platform::Slider* DebugMode::*slider;
    // Used while the key is not stored, and written to the key by Reset.
    float fallback;
    void (DebugMode::*apply)(float);
};
constexpr Tuned kTuned[] = {
    {PrefKeys::kDebugGravityStrength, &DebugMode::GravitySider, DebugMode::kDefaultGravityStrength,
     &DebugMode::GravityStrength},
    {PrefKeys::kDebugCarBounce, &DebugMode::BounceSider, DebugMode::kDefaultCarBounce,
     &DebugMode::CarBounce},
    {PrefKeys::kDebugCarSpeed, &DebugMode::SpeedSider, DebugMode::kDefaultCarSpeed,
     &DebugMode::CarSpeed},
    {PrefKeys::kDebugCollisionForce, &DebugMode::CollisionForceSider,
     DebugMode::kDefaultCollisionForce, &DebugMode::CollisionForce},
};

void setLabel(platform::Text* text, std::string value) {
    if (text)
        text->setText(std::move(value));
}
} // namespace

void DebugMode::describe(platform::FieldTable<DebugMode>& t) {
    using D = DebugMode;
    t.field("GravityStrengthText", &D::GravityStrengthText)
        .field("CollisionForceText", &D::CollisionForceText)
        .field("CarBounceText", &D::CarBounceText)
        .field("CarSpeedText", &D::CarSpeedText)
        .field("CarPhysicMaterial", &D::CarPhysicMaterial)
        .field("ShowGo", &D::ShowGo)
        .field("DialogGo", &D::DialogGo)
        .field("GravitySider", &D::GravitySider)
        .field("BounceSider", &D::BounceSider)
        .field("SpeedSider", &D::SpeedSider)
        .field("CollisionForceSider", &D::CollisionForceSider);
    t.method("UpdateSlider", &D::UpdateSlider)
        .method("GravityStrength", &D::GravityStrength)
        .method("CarBounce", &D::CarBounce)
        .method("CarSpeed", &D::CarSpeed)
        .method("CollisionForce", &D::CollisionForce)
        .method("Show", &D::Show)
        .method("Hide", &D::Hide)
        .method("Reset", &D::Reset)
        .method("Save", &D::Save);
}

std::string DebugMode::label(float value) {
    char text[32];
    // Seven significant digits hide the float's rounding error: 9.81f prints as "9.81", not
    // "9.8100004". to_chars writes no terminating zero, so the string is built from the end
    // pointer.
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
    return std::string(text, end.ptr);
}

void DebugMode::onCreate() {
    GameController = nullptr;
    // The member has the same name as its class, hence the leading `::`. The first root with a
    // controller on it or below it wins; with none the pointer stays null and the car overrides
    // are skipped.
    for (platform::Transform* root : scene().roots())
        if ((GameController = root->object().getComponentInChildren<::GameController>()))
            break;
    // Keeps the address of the physics world's material, so CarBounce changes that material
    // itself.
    if (!CarPhysicMaterial.name.empty())
        material_ = &engine().physics().material(CarPhysicMaterial);
    UpdateSlider();
}

void DebugMode::onStart() {
    // Only the key's presence counts; its value is not read. Without it the whole object is
    // switched off.
    if (engine().prefs().hasKey(PrefKeys::kDebugDialogUnlock)) {
        if (DialogGo)
            DialogGo->setActive(false);
        if (ShowGo)
            ShowGo->setActive(true);
    } else {
        object().setActive(false);
    }
    // Runs in both cases: switching the object off does not end this call, so the tuned values are
    // applied even when the dialog is locked.
    UpdateSlider();
}

void DebugMode::UpdateSlider() {
    const platform::Preferences& prefs = engine().prefs();
    for (const Tuned& t : kTuned) {
        float value = prefs.hasKey(t.key) ? prefs.getFloat(t.key, t.fallback) : t.fallback;
        // The slider keeps the value within its range; what it holds is what applies.
        if (platform::Slider* slider = this->*t.slider) {
            // Set silently because the apply method is called directly below. With a slider that
            // ends at 20, a stored 50 comes back as 20, and 20 is applied while the preference
            // keeps 50.
            slider->setValueWithoutNotify(value);
            value = slider->value();
        }
        (this->*t.apply)(value);
    }
}

// Takes the strength as a positive number and points it down: 9.81 sets gravity.y to -9.81 and
// shows "-9.81". The x and z parts are kept.
void DebugMode::GravityStrength(float val) {
    platform::PhysicsWorld& world = engine().physics();
    glm::vec3 gravity = world.gravity();
    gravity.y = -val;
    world.setGravity(gravity);
    setLabel(GravityStrengthText, "-" + label(val));
}

void DebugMode::CarBounce(float val) {
    if (material_)
        material_->bounciness = val;
    setLabel(CarBounceText, label(val));
}

void DebugMode::CarSpeed(float val) {
    // The label below changes even when there is no controller to take the value.
    if (GameController)
        GameController->CarSettingsOverwrite.SpeedLimit = val;
    setLabel(CarSpeedText, label(val));
}

void DebugMode::CollisionForce(float val) {
    if (GameController)
        GameController->CarSettingsOverwrite.CollisionForce = val;
    setLabel(CollisionForceText, label(val));
}

void DebugMode::Show() {
    if (DialogGo)
        DialogGo->setActive(true);
    if (ShowGo)
        ShowGo->setActive(false);
    // Stops game time while the dialog is open; Hide starts it again.
    engine().time().setTimeScale(0.0f);
}

void DebugMode::Hide() {
    if (DialogGo)
        DialogGo->setActive(false);
    if (ShowGo)
        ShowGo->setActive(true);
    // Sets normal speed outright and does not bring back a scale that was in force before Show.
    engine().time().setTimeScale(1.0f);
}

void DebugMode::Reset() {
    platform::Preferences& prefs = engine().prefs();
    // The fallbacks are stored first because UpdateSlider reads the preferences; in the other
    // order it would apply the old values again. A reset therefore needs no Save after it.
    for (const Tuned& t : kTuned)
        prefs.setFloat(t.key, t.fallback);
    UpdateSlider();
}

void DebugMode::Save() {
    platform::Preferences& prefs = engine().prefs();
    // Saves what each slider holds, which is already within its range. A value without a slider
    // keeps its stored preference.
    for (const Tuned& t : kTuned)
        if (const platform::Slider* slider = this->*t.slider)
            prefs.setFloat(t.key, slider->value());
    if (GameController && GameController->GUIC)
        GameController->GUIC->ShowNotification(kSavedNotice);
}
