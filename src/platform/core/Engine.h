#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/audio/SoundBackend.h"
#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace platform {

class AssetLibrary;
class Component;
class DebugDraw;
class EventTrace;
class Input;
class Object;
class PhysicsWorld;
class Preferences;
class Scene;
class SceneManager;
class Services;
class SoundBackend;
class SoundManager;
class TweenManager;

// The asset folders an engine searches when its settings name none: $TAPSTOP_ASSETS first, then
// the source tree's assets/ and the build tree's generated assets/.
std::vector<std::string> defaultAssetRoots();

struct EngineSettings {
    // Real time source; the engine owns a stepped clock when none is given.
    RealClock* clock = nullptr;
    std::uint64_t seed = 1;
    // Preferences file; empty means a fresh file in a private temporary folder.
    std::string prefsPath;
    // Sound output; a silent recording backend when none is given.
    std::unique_ptr<SoundBackend> soundBackend;
    // Folders searched in order for scenes/, templates/ and sounds/; empty means the source
    // tree's assets/ and the build tree's generated assets/.
    std::vector<std::string> assetRoots;
    int screenWidth = 1280;
    int screenHeight = 720;
};

// The frame loop and the facilities behaviours reach through Component::engine(). Single
// threaded: everything but background scene preparation runs on the caller's thread.
class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    RealClock& clock() { return *clock_; }
    // The stepped clock the engine made when no clock was given, else nullptr.
    SteppedClock* steppedClock() { return ownClock_.get(); }

    Input& input() { return *input_; }
    PhysicsWorld& physics() { return *physics_; }
    SoundManager& sound() { return *sound_; }
    Preferences& prefs() { return *prefs_; }
    TweenManager& tweens() { return *tweens_; }
    SceneManager& scenes() { return *scenes_; }
    AssetLibrary& assets() { return *assets_; }
    Services& services() { return *services_; }
    // This engine's trace of named events and its developer drawing: two engines in one process
    // (a replay beside a run, a test beside its fixture) never share them.
    EventTrace& trace() { return *trace_; }
    DebugDraw& debugDraw() { return *debugDraw_; }
    // State of the layers above that lives as long as this engine, one object per type (the
    // game's level catalogue): made by make() on first use; if make() throws, nothing is kept
    // and the next call tries again.
    template <class T, class Make> T& attachment(Make&& make) {
        std::shared_ptr<void>& slot = attachments_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>(std::forward<Make>(make)());
        return *static_cast<T*>(slot.get());
    }

    // The active scene (an empty one before any load).
    Scene& scene() { return *scene_; }
    // Replaces the active scene now: the old one is torn down, the new one made live (creation
    // and enable steps in scene order), then the scene-loaded event fires.
    void activateScene(std::unique_ptr<Scene> scene);
    Event<Scene&>& sceneLoaded() { return sceneLoaded_; }

    // One whole frame: update() then endFrame().
    void frame();
    // Start steps, physics steps due, per-frame steps, routines, tweens.
    void update();
    // Post-render hooks of live components (the window calls it after drawing).
    void postRender();
    // Destruction, sound release and pending scene changes.
    void endFrame();
    // Runs frames, advancing the owned stepped clock by dt before each.
    void runFrames(int count, double dt = 1.0 / 30.0);

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Whether the window has focus; the window front end reports changes.
    bool focused() const { return focused_; }
    void setFocused(bool focused);
    Event<bool>& focusChanged() { return focusChanged_; }
    // "Android", "IPhonePlayer", "LinuxPlayer", ...
    const std::string& platformName() const { return platformName_; }
    void setPlatformName(std::string name) { platformName_ = std::move(name); }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height);

    // Engine side: lifecycle plumbing used by objects, scenes and routines.
    void callCreate(Component& c);
    // Runs onLoad for the components of an object and of everything below it, active or not.
    void callLoad(Object& root);
    void callEnable(Component& c);
    void callDisable(Component& c);
    void callDestroy(Component& c);
    // Calls a hook, logging what it throws as an error line and carrying on.
    template <class F> void guarded(Component& c, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            logHookError(c, hook, e);
        }
    }
    void logHookError(Component& c, const char* hook, const std::exception& e);
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopRoutines(const Component& owner);
    void stopRoutines(const Object& owner);
    std::size_t routineCount() const;
    // Called by a scene before it frees an object, so subsystems drop references to it.
    void objectDestroyed(Object& object);

private:
    struct RoutineEntry;
    // Runs fn on each component of the scene, in scene order as it stood when the walk began.
    template <class F> void walkComponents(F&& fn);
    // Runs fn on each live, started component that overrides the hook, in scene order.
    template <class F> void forEachLive(Component::StepHook hook, const char* name, F&& fn);
    void runStarts();
    void runPhysicsSteps();
    void runRoutines();
    void teardownScene();

    std::unique_ptr<SteppedClock> ownClock_;
    RealClock* clock_;
    Time time_;
    Random random_;
    double lastReal_ = 0.0;
    std::string tempDir_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<SoundManager> sound_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<AssetLibrary> assets_;
    std::unique_ptr<SceneManager> scenes_;
    // Before the services, whose clients may read an attachment until they go.
    std::map<std::type_index, std::shared_ptr<void>> attachments_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<EventTrace> trace_;
    std::unique_ptr<DebugDraw> debugDraw_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<Scene>> retiredScenes_;
    Event<Scene&> sceneLoaded_;
    Event<bool> focusChanged_;
    std::vector<RoutineEntry> routines_;
    std::vector<Component*> walk_;
    bool walking_ = false;
    // Some component was enabled that has not had its first frame yet.
    bool startsPending_ = false;
    RoutineId lastRoutineId_ = 0;
    bool quitRequested_ = false;
    bool focused_ = true;
    bool inRoutinePhase_ = false;
    std::string platformName_ = "LinuxPlayer";
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
};

} // namespace platform
