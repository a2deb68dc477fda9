/*
 * Sends a chicken along a straight path from StartPoint to EndPoint and scores its safe arrival.
 * onUpdate either advances a crossing or counts Timer down towards the next roll, then refreshes
 * the road closure. Run starts a crossing; arrival in advance or a call to Dead ends it, and both
 * clear Running, hide the body and reload Timer. The position is worked out from the level clock
 * rather than added up per frame, so it rests on the startTime and journeyLength that Run sets.
 */
#include "hazards/Chicken.h"

#include <algorithm>
#include <limits>
#include <string>

#include <glm/glm.hpp>

#include "common/GameEvents.h"
#include "game/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/FieldCodec.h"
#include "ui/GUIController.h"

void Chicken::describe(platform::FieldTable<Chicken>& t) {
    t.field("speed", &Chicken::speed)
        .field("StartAfter", &Chicken::StartAfter)
        .field("Chance", &Chicken::Chance)
        .field("ChanceCircleSec", &Chicken::ChanceCircleSec)
        .field("startTime", &Chicken::startTime)
        .field("ChickenGO", &Chicken::ChickenGO)
        .field("StartPoint", &Chicken::StartPoint)
        .field("EndPoint", &Chicken::EndPoint)
        .field("RunnningFx", &Chicken::RunnningFx)
        .field("DeadFx", &Chicken::DeadFx)
        .field("DeadParticle", &Chicken::DeadParticle)
        .field("journeyLength", &Chicken::journeyLength)
        .field("Running", &Chicken::Running)
        .field("Timer", &Chicken::Timer)
        .method("Run", &Chicken::Run)
        .method("Dead", &Chicken::Dead);
}

void Chicken::onCreate() {
    platform::Object* controller = scene().find("GameController");
    gameController = controller ? controller->getComponent<GameController>() : nullptr;
    if (!gameController)
        throw platform::Error("GameController component is missing");
    // The first wait is the sum of both: a StartAfter of 5 and a ChanceCircleSec of 3 put the
    // first roll at 8 seconds.
    Timer = StartAfter + ChanceCircleSec;
    closure_ = &object().addComponent<RoadClosure>();
    // Gathers every missing name so that one error line reports them together, such as
    // "StartPoint, EndPoint". broken_ then keeps onUpdate, Run and Dead from using the null
    // references.
    std::string missing;
    for (auto [name, field] :
         {std::pair{"ChickenGO", ChickenGO}, std::pair{"StartPoint", StartPoint},
          std::pair{"EndPoint", EndPoint}})
        if (!field)
            missing += missing.empty() ? name : std::string(", ") + name;
    if (!missing.empty()) {
        broken_ = true;
        platform::Log::error("Chicken '" + object().name() + "' has no " + missing +
                             "; this crossing never runs");
    }
}

void Chicken::onUpdate() {
    // Drawn before the broken_ test, so the overlay still shows the path of a crossing that lacks
    // only its chicken.
    if (engine().debugDraw().overlayEnabled())
        DrawPath();
    if (broken_)
        return;
    if (Running)
        advance();
    else
        roll(engine().time().deltaTime());
    updateClosure();
}

void Chicken::updateClosure() {
    if (!closure_)
        return;
    // Opening first means that each early return below leaves the road open, and that the closed
    // strip is rebuilt from the chicken's present position.
    closure_->open();
    if (!Running || !ChickenGO || !EndPoint || !ChickenGO->activeInHierarchy())
        return;
    // The chicken's body and a little room, from just behind it to the far side.
    constexpr float kHalfWidth = 1.3f;
    const platform::Transform& body = ChickenGO->transform();
    const glm::vec3 back = body.position() - body.forward() * kHalfWidth;
    const glm::vec3 end = EndPoint->transform().position();
    // This is the length of the whole crossing in seconds, not what remains of it; added to
    // startTime it gives the arrival. A path of 12 at speed 3 takes 4, so a run started at 20 ends
    // at 24. With a speed of zero or below the chicken never arrives, hence infinity.
    const float left = journeyLength <= 0.0f ? 0.0f
                       : speed > 0.0f        ? journeyLength / speed
                                             : std::numeric_limits<float>::infinity();
    closure_->close({{back.x, back.z}, {end.x, end.z}, kHalfWidth, false, startTime + left});
}

void Chicken::roll(float dt) {
    Timer -= dt;
    if (Timer > 0.0f)
        return;
    // When a run starts, Timer stays at or below 0; the end of the crossing reloads it, so the
    // next wait counts from arrival or death.
    if (engine().random().range(0, 100) <= Chance)
        Run();
    else
        Timer = ChanceCircleSec;
}

void Chicken::advance() {
    if (RunnningFx)
        RunnningFx->setVolume(gameController->soundVolume);
    if (DeadFx)
        DeadFx->setVolume(gameController->soundVolume);
    // A path of no length is crossed at once rather than divided by.
    const float t = journeyLength > 0.0f ? (gameTime() - startTime) * speed / journeyLength : 1.0f;
    const glm::vec3 from = StartPoint->transform().position();
    const glm::vec3 to = EndPoint->transform().position();
    // The clamp stops a late frame from carrying the body past EndPoint: on a path of 10 at speed
    // 2, 6 seconds give t = 1.2, and the body is placed at 10.
    ChickenGO->transform().setPosition(from + (to - from) * std::clamp(t, 0.0f, 1.0f));
    // After game over a chicken that arrives stays where it is, still running.
    if (t < 1.0f || gameController->getGameOverFlag())
        return;
    Running = false;
    Timer = ChanceCircleSec;
    ChickenGO->setActive(false);
    emit("saved");
    gameController->updateScore(kSavedScore);
    if (gameController->GUIC)
        gameController->GUIC->ShowAchievement(kSavedMessage);
}

void Chicken::Run() {
    if (broken_)
        return;
    if (DeadParticle)
        DeadParticle->setActive(false);
    // A running sound on the hidden body cannot start yet; it starts when the body is shown.
    if (RunnningFx && RunnningFx->isActiveAndEnabled())
        RunnningFx->play();
    startTime = gameTime();
    const glm::vec3 from = StartPoint->transform().position();
    const glm::vec3 to = EndPoint->transform().position();
    ChickenGO->transform().setPosition(from);
    journeyLength = glm::distance(from, to);
    // A path of no length has no direction to face, so the body keeps its old rotation.
    if (journeyLength > 0.0f)
        ChickenGO->transform().lookAt(to);
    // Shown only after it is placed and turned, so it does not appear where the last crossing
    // ended.
    ChickenGO->setActive(true);
    Running = true;
    emit("run");
}

void Chicken::Dead() {
    if (broken_)
        return;
    const bool wasRunning = Running;
    if (RunnningFx)
        RunnningFx->stop();
    if (DeadParticle) {
        DeadParticle->transform().setPosition(ChickenGO->transform().position());
        DeadParticle->setActive(true);
    }
    ChickenGO->setActive(false);
    Running = false;
    Timer = ChanceCircleSec;
    // Refreshed at once rather than at the next onUpdate, so the road does not stay closed for a
    // chicken that is gone.
    updateClosure();
    // Two vehicles reaching it in one step kill it once.
    if (wasRunning)
        emit("dead");
}

void Chicken::DrawPath() const {
    if (!StartPoint || !EndPoint)
        return;
    platform::DebugDraw& debug = engine().debugDraw();
    const glm::vec3 from = StartPoint->transform().position();
    const glm::vec3 to = EndPoint->transform().position();
    debug.cube(from, glm::vec3(1.0f), glm::vec4(1, 0, 0, 1));
    debug.cube(to, glm::vec3(1.0f), glm::vec4(1, 1, 0, 1));
    debug.line(from, to, glm::vec4(0, 0, 1, 1));
}

float Chicken::gameTime() const {
    return static_cast<float>(engine().time().timeSinceLevelLoad());
}

void Chicken::emit(const char* event) const {
    if (GameEvents::listening(engine()))
        GameEvents::emit(engine(), "chicken",
                         {{"id", GameEvents::objectId(engine(), &object())}, {"event", event}});
}
