/*
 * Runs a train crossing as a repeating cycle of waiting, warning and passing. Frame updates count
 * down the wait and the warning and blink the lights, while the physics step either holds the
 * train still or pushes it. `_start` hands control between the two: the end of the warning sets it
 * and the end of the pass clears it. `_lightSignalOn` covers both warning and pass, and the
 * published closure is derived from it, so a change of that flag has to be followed by
 * updateClosure().
 */
#include "hazards/Railroad.h"

#include <glm/glm.hpp>

#include "common/GameEvents.h"
#include "common/LaneDrawing.h"
#include "platform/audio/AudioHandle.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/FieldCodec.h"

namespace {
const glm::vec3 kPushDirection(0.0f, 0.0f, -1.0f);
}

void Railroad::describe(platform::FieldTable<Railroad>& t) {
    t.field("RB", &Railroad::RB)
        .field("GO", &Railroad::GO)
        .field("Sign", &Railroad::Sign)
        .field("StartFrom", &Railroad::StartFrom)
        .field("StartTo", &Railroad::StartTo)
        .field("SignLightSwitch", &Railroad::SignLightSwitch)
        .field("RailSound", &Railroad::RailSound)
        .field("Power", &Railroad::Power)
        .field("LimitSpeed", &Railroad::LimitSpeed)
        .field("LightSignalTime", &Railroad::LightSignalTime)
        .field("startRectProtection", &Railroad::startRectProtection)
        .field("Position", &Railroad::Position);
}

void Railroad::onCreate() {
    closure_ = &object().addComponent<RoadClosure>();
    if (Position.empty())
        platform::Log::error("Railroad '" + object().name() +
                             "' has no track in Position; the crossing stays quiet");
    if (!RB || !GO)
        platform::Log::error("Railroad '" + object().name() + "' has no " + (RB ? "GO" : "RB") +
                             "; the crossing stays quiet");
    // The local points are overwritten with world points, so this may run only once, and before
    // the train is placed at Position[0].Start below.
    for (PositionStruct& track : Position) {
        track.Start = transform().transformPoint(track.Start);
        track.End = transform().transformPoint(track.End);
    }
    if (RB && !Position.empty())
        RB->object().transform().setPosition(Position[0].Start);
    _light = LightSignalTime;
    _light_1 = Sign ? Sign->findChild("light_1") : nullptr;
    _light_2 = Sign ? Sign->findChild("light_2") : nullptr;
    if (!_light_1 || !_light_2)
        platform::Log::warning("Railroad '" + object().name() +
                               "': the signal has no \"light_1\" or \"light_2\"; it stays dark");
}

void Railroad::onStart() {
    RandomStart();
}

void Railroad::RandomStart() {
    // A range that is empty or upside down gives its lower end: the wait is StartFrom.
    _timeToStart = static_cast<float>(engine().random().range(StartFrom, StartTo));
}

void Railroad::onUpdate() {
    if (engine().debugDraw().overlayEnabled())
        DrawTrack();
    // Without a train or a track, a warning would ring and blink for ever.
    if (!RB || !GO || Position.empty())
        return;
    const float dt = engine().time().deltaTime();
    // Runs before the `_start` test so that the lights go on blinking while the train passes.
    SwitchLight();
    if (_start)
        return;
    if (_timeToStart > 0.0f) {
        _timeToStart -= dt;
        return;
    }
    warn();
    _light -= dt;
}

void Railroad::SwitchLight() {
    if (!_lightSignalOn)
        return;
    if (_lightSignalTime >= SignLightSwitch) {
        // With both lights dark this is false, so the first light comes on; after that the two
        // swap.
        const bool firstShown = _light_1 && _light_1->activeSelf();
        setLights(!firstShown, firstShown);
        _lightSignalTime = 0.0f;
    }
    _lightSignalTime += engine().time().deltaTime();
}

// Called each frame from the end of the wait until `_start` is set, so the sound id and
// `_lightSignalOn` act as guards that keep the sound and the "warn" event from repeating. onUpdate
// lowers `_light` after this call: with 3 seconds and frames of 0.5, the seventh call sees 0 and
// releases the train.
void Railroad::warn() {
    if (_audio_clip_id == 0 && RailSound)
        _audio_clip_id = engine().sound().playSound(RailSound, 1.0f);
    if (_light <= 0.0f) {
        _start = true;
        emit("pass");
    }
    if (!_lightSignalOn) {
        _lightSignalOn = true;
        updateClosure();
        emit("warn");
    }
}

void Railroad::onPhysicsStep() {
    if (!RB || !GO || Position.empty())
        return;
    if (!_start) {
        RB->setVelocity(glm::vec3(0.0f));
        return;
    }
    // The speed is not clamped: a push is given up to and including LimitSpeed, so the last one
    // can carry the train a little above it.
    if (glm::length(RB->velocity()) <= LimitSpeed)
        RB->addForce(kPushDirection * Power);
    const glm::vec3 p = GO->transform().position();
    // The dot product turns negative once the end lies behind GO, which therefore has to face its
    // way of travel. Facing -Z with the end at z = -50, GO at z = -49 gives 1 and at z = -51 gives
    // -1, which ends the pass.
    if (glm::dot(GO->transform().forward(), Position[0].End - p) < 0.0f)
        passed();
}

void Railroad::passed() {
    _start = false;
    if (platform::AudioHandle* sound = engine().sound().getAudio(_audio_clip_id))
        sound->fadeOutStop();
    // Back to 0, or the next warning would start no sound.
    _audio_clip_id = 0;
    _lightSignalOn = false;
    updateClosure();
    setLights(false, false);
    _light = LightSignalTime;
    RandomStart();
    RB->object().transform().setPosition(Position[0].Start);
    emit("clear");
}

void Railroad::updateClosure() {
    if (!closure_)
        return;
    // Clearing first keeps at most one stretch however often this is called.
    closure_->open();
    if (!_lightSignalOn || Position.empty())
        return;
    // Half a train's width and a little room, deadly: the train stops for nothing.
    constexpr float kHalfWidth = 2.1f;
    const glm::vec3 a = Position[0].Start;
    const glm::vec3 b = Position[0].End;
    closure_->close({{a.x, a.z}, {b.x, b.z}, kHalfWidth, true});
}

void Railroad::setLights(bool first, bool second) {
    if (_light_1)
        _light_1->setActive(first);
    if (_light_2)
        _light_2->setActive(second);
}

void Railroad::DrawTrack() const {
    for (const PositionStruct& track : Position)
        drawLane(engine().debugDraw(), track, startRectProtection);
}

void Railroad::emit(const char* event) const {
    if (GameEvents::listening(engine()))
        GameEvents::emit(engine(), "train",
                         {{"id", GameEvents::objectId(engine(), &object())}, {"event", event}});
}
