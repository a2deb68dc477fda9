/*
 * Drives the frame loop and the life of scenes, components and routines. A frame takes one clock
 * reading, derives real and game deltas from it, then runs pending onStart hooks, the physics
 * steps due, onUpdate, routines and tweens; endFrame() then flushes destroyed objects, updates
 * sound and hands over to the scene manager. Hooks may change the scene while the engine iterates,
 * so component walks use a snapshot, stopped routines are only marked, and a replaced scene stays
 * in memory until endFrame(). Standard exceptions from hooks and routines are logged and the frame
 * carries on.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/SoundBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Assert.h"
#include "platform/core/Component.h"
#include "platform/core/Error.h"
#include "platform/core/EventTrace.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/TweenManager.h"

namespace platform {

// A routine between two steps. A stopped entry stays in the list until runRoutines() erases it,
// and startFrame keeps a routine from taking a second step in the frame that started it.
struct Engine::RoutineEntry {
    RoutineId id;
    Component* owner;
    Object* object;
    Routine routine;
    std::int64_t startFrame;
    bool stopped;
};

std::vector<std::string> defaultAssetRoots() {
    std::vector<std::string> roots;
    if (const char* env = std::getenv("TAPSTOP_ASSETS"))
        roots.emplace_back(env);
    roots.emplace_back(std::string(TAPSTOP_SOURCE_DIR) + "/assets");
    // Generated assets (the synthesised sounds) live in the build tree.
    roots.emplace_back(std::string(TAPSTOP_BUILD_DIR) + "/assets");
    return roots;
}

namespace {

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tapstop-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the string's own mutable
    // buffer.
    if (!mkdtemp(pattern.data()))
        throw Error("Cannot make a temporary folder for preferences");
    return pattern;
}
} // namespace

Engine::Engine(EngineSettings settings)
    : clock_(settings.clock), random_(settings.seed), screenWidth_(settings.screenWidth),
      screenHeight_(settings.screenHeight) {
    if (!clock_) {
        ownClock_ = std::make_unique<SteppedClock>();
        clock_ = ownClock_.get();
    }
    // Starting from the clock's present reading makes the first frame's delta the time since
    // construction, whatever value the clock began at.
    lastReal_ = clock_->now();
    time_.realTime_ = lastReal_;
    std::string prefsPath = settings.prefsPath;
    if (prefsPath.empty()) {
        // A non-empty tempDir_ also serves as the mark of throwaway preferences: it picks the
        // durability below and tells the destructor to remove the folder.
        tempDir_ = makeTempDir();
        prefsPath = tempDir_ + "/prefs.sqlite";
    }
    input_ = std::make_unique<Input>();
    physics_ = std::make_unique<PhysicsWorld>(*this);
    sound_ = std::make_unique<SoundManager>(std::move(settings.soundBackend));
    prefs_ = std::make_unique<Preferences>(prefsPath, tempDir_.empty()
                                                          ? Preferences::Durability::Full
                                                          : Preferences::Durability::Throwaway);
    tweens_ = std::make_unique<TweenManager>();
    assets_ = std::make_unique<AssetLibrary>(settings.assetRoots.empty() ? defaultAssetRoots()
                                                                         : settings.assetRoots);
    scenes_ = std::make_unique<SceneManager>(*this, *assets_);
    services_ = std::make_unique<Services>();
    trace_ = std::make_unique<EventTrace>();
    debugDraw_ = std::make_unique<DebugDraw>();
    scene_ = std::make_unique<Scene>("");
    scene_->attachEngine(this);
}

Engine::~Engine() {
    // Teardown comes first because onDisable and onDestroy hooks may still reach the subsystems
    // through the engine. The preferences are closed before their temporary folder is deleted.
    teardownScene();
    retiredScenes_.clear();
    scenes_.reset();
    services_.reset();
    prefs_.reset();
    if (!tempDir_.empty()) {
        // The error_code overload reports a failed removal without throwing, which would end the
        // program inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

void Engine::setFocused(bool focused) {
    if (focused_ == focused)
        return;
    focused_ = focused;
    focusChanged_.fire(focused);
}

void Engine::setScreenSize(int width, int height) {
    // A size of 0 by 0 is kept as 1 by 1, so neither dimension can be zero or negative.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

void Engine::logHookError(Component& c, const char* hook, const std::exception& e) {
    Log::error(std::string(e.what()) + " (in " + hook + " of '" +
               (c.object_ ? c.object().name() : std::string("?")) + "')");
}

void Engine::callLoad(Object& root) {
    for (const auto& c : root.components())
        guarded(*c, "load", [&c] { c->onLoad(); });
    for (Transform* child : root.transform().children())
        callLoad(child->object());
}

void Engine::callCreate(Component& c) {
    // Set before the hook runs, so a component whose onCreate throws still counts as created and
    // gets its onDestroy later.
    c.created_ = true;
    // The message alone is the error line: the game gives its fixed text.
    try {
        c.onCreate();
    } catch (const std::exception& e) {
        Log::error(e.what());
    }
}

void Engine::callEnable(Component& c) {
    c.live_ = true;
    if (!c.started_)
        startsPending_ = true;
    c.object().scene().markOrderDirty();
    guarded(c, "enable", [&] { c.onEnable(); });
}

void Engine::callDisable(Component& c) {
    // Cleared before the hook, so isActiveAndEnabled() already answers false inside onDisable, and
    // a walk in progress skips the component.
    c.live_ = false;
    guarded(c, "disable", [&] { c.onDisable(); });
}

void Engine::callDestroy(Component& c) {
    // A component that was never created gets no onDestroy, and a repeated call does nothing.
    if (!c.created_ || c.destroyedCalled_)
        return;
    c.destroyedCalled_ = true;
    guarded(c, "destroy", [&] { c.onDestroy(); });
}

// Walks a snapshot of the scene order taken as the walk begins, kept in a reused member so a
// frame allocates nothing. Hooks may enable, disable, add, pool or destroy objects (which
// rebuilds the scene's own list) and the walk still visits each component once. Objects are
// freed only at the end of the frame, so the snapshot's pointers stay good.
template <class F> void Engine::walkComponents(F&& fn) {
    TAPSTOP_ASSERT(!walking_, "a walk over the scene's components began inside another");
    const auto& order = scene_->componentOrder();
    // Matching the source's capacity, not just its size, lets walk_ grow only when the scene's
    // list has itself grown.
    walk_.reserve(order.capacity());
    walk_.assign(order.begin(), order.end());
    walking_ = true;
    for (Component* c : walk_)
        fn(*c);
    walking_ = false;
}

// Only started components that override the hook: one enabled during a walk has its first frame
// next frame. One handler for the whole walk: what a hook throws is logged and the walk goes on
// after that component.
template <class F> void Engine::forEachLive(Component::StepHook hook, const char* name, F&& fn) {
    TAPSTOP_ASSERT(!walking_, "a walk over the scene's components began inside another");
    const std::vector<Component*>& hooked = scene_->componentsWithHook(hook);
    walk_.reserve(hooked.capacity());
    walk_.assign(hooked.begin(), hooked.end());
    walking_ = true;
    std::size_t i = 0;
    // The outer loop re-enters the try block after a throw. With three components, if the one at
    // index 1 throws, it is logged, i becomes 2 and the walk resumes with the third.
    while (i < walk_.size()) {
        Component* current = nullptr;
        try {
            for (; i < walk_.size(); ++i) {
                current = walk_[i];
                if (current->live_ && current->started_)
                    fn(*current);
            }
        } catch (const std::exception& e) {
            logHookError(*current, name, e);
            ++i;
        }
    }
    walking_ = false;
}

void Engine::runStarts() {
    // Most frames start nothing; then the scene's components are not read at all.
    if (!startsPending_)
        return;
    // Lowered before the walk, so a component enabled by some onStart raises it again and, if this
    // walk misses it, is started next frame.
    startsPending_ = false;
    walkComponents([this](Component& c) {
        if (c.live_ && !c.started_) {
            c.started_ = true;
            guarded(c, "first frame", [&c] { c.onStart(); });
        }
    });
}

void Engine::runPhysicsSteps() {
    time_.physicsAccumulator_ += time_.deltaTime_;
    constexpr double kStep = Time::kFixedStep;
    // The remainder carries over: 2.5 steps' worth of time runs two steps and leaves half a step
    // for later frames. The small tolerance counts a sum that rounding left just short of a full
    // step.
    while (time_.physicsAccumulator_ + 1e-9 >= kStep) {
        time_.physicsAccumulator_ -= kStep;
        time_.inPhysicsStep_ = true;
        forEachLive(Component::kPhysicsStepHook, "physics step",
                    [](Component& c) { c.onPhysicsStep(); });
        physics_->step(Time::kFixedStep);
        time_.inPhysicsStep_ = false;
    }
}

void Engine::update() {
    const double now = clock_->now();
    // A clock that steps backwards gives a delta of 0 instead of a negative one.
    const double realDt = std::max(0.0, now - lastReal_);
    lastReal_ = now;
    ++time_.frameCount_;
    time_.realTime_ = now;
    time_.unscaledDeltaTime_ = static_cast<float>(realDt);
    // The cap applies before the time scale. A stall longer than kMaxFrameTime at scale 0.5 moves
    // game time by half of kMaxFrameTime, while the unscaled delta reports the whole stall.
    time_.deltaTime_ = std::min(static_cast<float>(realDt), Time::kMaxFrameTime) * time_.timeScale_;
    time_.time_ += time_.deltaTime_;

    input_->beginFrame();
    runStarts();
    runPhysicsSteps();
    forEachLive(Component::kUpdateHook, "frame step", [](Component& c) { c.onUpdate(); });
    runRoutines();
    tweens_->advance(time_.deltaTime_);
}

void Engine::postRender() {
    forEachLive(Component::kPostRenderHook, "post-render", [](Component& c) { c.onPostRender(); });
}

void Engine::endFrame() {
    TAPSTOP_ASSERT(!walking_, "the frame ended inside a walk that still holds the objects");
    // Objects go first, so the sound update below no longer meets sources that were destroyed this
    // frame. Scene changes come last; a scene replaced there is retired and lives until the next
    // endFrame().
    scene_->flushDestroyed();
    retiredScenes_.clear();
    sound_->update(time_);
    scenes_->endOfFrame();
}

void Engine::frame() {
    update();
    endFrame();
}

void Engine::runFrames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
        // With a clock supplied in the settings dt is ignored, and the frames take whatever that
        // clock reads.
        if (ownClock_)
            ownClock_->advance(dt);
        frame();
    }
}

RoutineId Engine::startRoutine(Component& owner, Routine routine) {
    if (!routine.valid())
        return 0;
    if (!owner.object_ || !owner.object().activeInHierarchy()) {
        Log::warning("A routine cannot start on the inactive object '" +
                     (owner.object_ ? owner.object().name() : std::string("?")) + "'");
        return 0;
    }
    const RoutineId id = ++lastRoutineId_;
    try {
        // The first step runs before the routine is listed, so one that finishes or throws at once
        // is never stored. Its id is returned all the same, and stopping that id later finds
        // nothing.
        routine.resume(time_);
    } catch (const std::exception& e) {
        Log::error(std::string(e.what()) + " (in a routine of '" + owner.object().name() + "')");
        return id;
    }
    if (!routine.done())
        routines_.push_back(
            {id, &owner, &owner.object(), std::move(routine), time_.frameCount_, false});
    return id;
}

// Only marks the entry, because the caller may be a routine that runRoutines() is stepping through
// by index. An unknown or finished id has no effect.
void Engine::stopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id)
            r.stopped = true;
}

void Engine::stopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner)
            r.stopped = true;
}

void Engine::stopRoutines(const Object& owner) {
    for (auto& r : routines_)
        if (r.object == &owner)
            r.stopped = true;
}

std::size_t Engine::routineCount() const {
    return static_cast<std::size_t>(std::count_if(
        routines_.begin(), routines_.end(), [](const RoutineEntry& r) { return !r.stopped; }));
}

void Engine::runRoutines() {
    // The count is fixed up front, so routines appended during the loop wait for the next frame.
    // Entries are reached by index because an append may move the list's storage.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (routines_[i].stopped || routines_[i].startFrame == time_.frameCount_)
            continue;
        if (!routines_[i].routine.ready(time_))
            continue;
        // Moved out while it runs: it may start routines, which can grow the list.
        Routine r = std::move(routines_[i].routine);
        try {
            r.resume(time_);
        } catch (const std::exception& e) {
            Log::error(std::string(e.what()) + " (in a routine of '" + routines_[i].object->name() +
                       "')");
            routines_[i].stopped = true;
        }
        if (r.done())
            routines_[i].stopped = true;
        // Put back even when finished or stopped meanwhile; the erase below drops marked entries.
        // A routine that stops itself therefore still runs on to its next suspension.
        routines_[i].routine = std::move(r);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return r.stopped; }),
                    routines_.end());
}

// Ends the object's routines and has physics and sound drop it while the pointer is still valid.
void Engine::objectDestroyed(Object& object) {
    stopRoutines(object);
    physics_->forgetObject(object);
    sound_->forgetObject(object);
}

void Engine::teardownScene() {
    if (!scene_)
        return;
    // Works on a copy of the roots, since hooks run by the deactivation may change the scene's own
    // list. Deactivation covers the whole scene before the first onDestroy below.
    for (Transform* r : std::vector<Transform*>(scene_->roots())) {
        Object& o = r->object();
        if (o.activeInHierarchy())
            o.refreshActive(false);
    }
    for (Object* o : scene_->allObjects()) {
        for (const auto& c : o->components())
            callDestroy(*c);
        objectDestroyed(*o);
    }
    // Marked, not erased: the scene change may have been asked for by a routine that is still
    // running.
    for (auto& r : routines_)
        r.stopped = true;
    tweens_->clear();
    sound_->sceneChanged();
}

void Engine::activateScene(std::unique_ptr<Scene> scene) {
    teardownScene();
    if (scene_) {
        scene_->attachEngine(nullptr);
        // The old scene is kept, not freed, because a hook or routine of one of its objects may be
        // the caller, and a walk in progress still holds pointers to its components.
        retiredScenes_.push_back(std::move(scene_));
    }
    scene_ = std::move(scene);
    scene_->attachEngine(this);
    startsPending_ = true;
    time_.levelLoadTime_ = time_.time_;
    // Loading finishes for the whole scene before the next loop activates anything, so an onCreate
    // or onEnable can count on every onLoad having been called, even in objects further down the
    // order.
    for (Transform* r : scene_->roots())
        callLoad(r->object());
    for (Transform* r : std::vector<Transform*>(scene_->roots()))
        r->object().refreshActive(true);
    sceneLoaded_.fire(*scene_);
}

} // namespace platform
