/*
 * Listens to the engine while a session is played and keeps it as a ReplayFile. Inputs, focus
 * changes and typed text go through add into the writer, and frameBegan closes them into the frame
 * that is starting. gameEvent, sceneStarted and finish decide when saveRun writes a level run. A
 * saved file holds the whole session so far, with runStartFrame marking where the run begins in
 * it.
 */
#include "runner/ReplayRecorder.h"

#include <filesystem>

#include "game/GameController.h"
#include "game/GameVersion.h"
#include "levels/DailyChallenge.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneManager.h"
#include "runner/CrashReplay.h"
#include "runner/Options.h"
#include "runner/ReplayPrefs.h"

namespace tapstop {

namespace {
// About four times a five-minute run in the window: steady play never grows it.
constexpr std::size_t kReservedBytes = 512 * 1024;
using Kind = ReplayInput::Kind;

bool isLevelRun(platform::Scene& scene) {
    platform::Object* o = scene.find("GameController");
    const GameController* gc = o ? o->getComponent<GameController>() : nullptr;
    return gc && !gc->demo;
}

// Reads the state a replay begins from, so the recorder has to be made before the session changes
// any of it. The size is the engine's, which frameBegan later compares against.
ReplayFile sessionStart(platform::Engine& engine, const Options& options, std::string scene) {
    ReplayFile f;
    f.gameVersion = kGameVersion;
    f.startScene = std::move(scene);
    f.seed = options.seed;
    f.width = engine.screenWidth();
    f.height = engine.screenHeight();
    f.quality = engine.time().qualityLevel();
    f.startTime = engine.time().realtimeSinceStartup();
    f.utcAtClockZero = engine.time().utcAtClockZero();
    f.prefs = snapshotPrefs(engine.prefs());
    f.frames.reserve(kReservedBytes);
    return f;
}
} // namespace

// writer_ appends to file_.frames by reference, so file_ has to be constructed first. The engine
// holds this object's address until the destructor withdraws it, so the recorder must stay in
// place and the engine must outlive it.
ReplayRecorder::ReplayRecorder(platform::Engine& engine, const Options& options,
                               std::string startScene, std::string folder)
    : engine_(engine), folder_(std::move(folder)),
      file_(sessionStart(engine, options, std::move(startScene))),
      writer_(file_.frames, file_.startTime), width_(file_.width), height_(file_.height) {
    engine_.input().setObserver(this);
    focusSubscription_ = engine_.focusChanged().subscribe(
        [this](bool focused) { add({focused ? Kind::FocusGained : Kind::FocusLost}); });
    sceneSubscription_ =
        engine_.sceneLoaded().subscribe([this](platform::Scene& scene) { sceneStarted(scene); });
}

// Saves nothing: finish has to be called first to keep a run still in progress.
ReplayRecorder::~ReplayRecorder() {
    engine_.input().setObserver(nullptr);
    engine_.focusChanged().unsubscribe(focusSubscription_);
    engine_.sceneLoaded().unsubscribe(sceneSubscription_);
}

void ReplayRecorder::add(const ReplayInput& input) {
    writer_.add(input);
}

void ReplayRecorder::fingerPressed(int fingerId, glm::vec2 position) {
    add({scriptedNext_ ? Kind::ScriptedPress : Kind::Press, fingerId, position});
    // The flag marks a single press; the next one is recorded as Press unless it is set again.
    scriptedNext_ = false;
}

void ReplayRecorder::fingerMoved(int fingerId, glm::vec2 position) {
    add({Kind::Move, fingerId, position});
}

void ReplayRecorder::fingerReleased(int fingerId, glm::vec2 position) {
    add({Kind::Release, fingerId, position});
}

void ReplayRecorder::fingerCancelled(int fingerId) {
    add({Kind::Cancel, fingerId});
}

void ReplayRecorder::backPressed() {
    add({Kind::Back});
}

void ReplayRecorder::textTyped(std::string_view utf8) {
    // In pieces the reader takes; a text field joins them again.
    constexpr std::size_t kPiece = 1024;
    // 2500 bytes go out as 1024, 1024 and 452, each within the reader's limit. An empty text adds
    // nothing, which matters because the reader refuses a text of no bytes.
    for (std::size_t at = 0; at < utf8.size(); at += kPiece) {
        ReplayInput typed{Kind::Text};
        typed.text = utf8.substr(at, kPiece);
        add(typed);
    }
}

void ReplayRecorder::textKeyPressed(platform::TextEdit::Kind key) {
    add({key == platform::TextEdit::Kind::Enter ? Kind::Enter : Kind::Backspace});
}

// A pending save comes before endFrame, so the file ends with the game-over frame, and inputs
// already waiting for the new frame stay out of it.
void ReplayRecorder::frameBegan() {
    // A game over saves once its frame is complete, at the start of the next.
    if (savePending_) {
        // Both vehicles of the crash have taken it by now: the whole contact report has run.
        crashFrame_ = file_.frameCount;
        crashed_ = crashedVehicles(engine_.scene());
        saveRun();
    }
    savePending_ = false;
    if (engine_.screenWidth() != width_ || engine_.screenHeight() != height_) {
        width_ = engine_.screenWidth();
        height_ = engine_.screenHeight();
        ReplayInput size{Kind::ScreenSize};
        size.width = width_;
        size.height = height_;
        add(size);
    }
    // A size change is added before this call and so belongs to the frame now starting. frameCount
    // steps along with it, because the player relies on the two agreeing.
    writer_.endFrame(engine_.time().realtimeSinceStartup());
    ++file_.frameCount;
}

void ReplayRecorder::sceneStarted(platform::Scene& scene) {
    // Has to precede the assignments below: it saves the run that is ending, under that run's
    // scene name. The new run starts with the next frame, so after 120 frames runStartFrame is
    // 121.
    saveRun();
    file_.runScene = scene.name();
    file_.runStartFrame = file_.frameCount + 1;
    levelRun_ = isLevelRun(scene);
    newBest_ = false;
    runLeft_ = false;
}

// If a run starts at frame 100 and ends in frame 150, the next frameBegan sets crashFrame_ to 150,
// and a second game_over then fails the test 150 < 100. A best counts only between the game_over
// and that save, or after run_left.
void ReplayRecorder::gameEvent(std::string_view event, const nlohmann::json& data) {
    // One game over a run, and its best right after it: anything else heard here is not this
    // run's (the crash replay's own engine).
    if (event == "game_over" && crashFrame_ < file_.runStartFrame)
        savePending_ = true;
    else if (event == "run_left")
        runLeft_ = true; // saved when the next scene starts
    else if (event == "best" && (savePending_ || runLeft_)) {
        newBest_ = true;
        // A daily run's best is the day's, not the level's.
        const auto daily = data.find("daily");
        bestName_ = daily != data.end() && daily->is_string()
                        ? DailyChallenge::boardOf(daily->get<std::string>())
                        : file_.runScene;
    }
}

void ReplayRecorder::finish() {
    saveRun();
    // Keeps a second finish, or the next scene start, from writing the run again.
    levelRun_ = false;
}

void ReplayRecorder::saveRun() {
    if (!levelRun_ || folder_.empty())
        return;
    try {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        // Taken anew at each save, since more scenes and templates may have been loaded since the
        // last.
        file_.assets = engine_.assets().fingerprints();
        file_.save(folder_ + "/" + file_.runScene + ".last.tapreplay");
        if (newBest_)
            file_.save(folder_ + "/" + bestName_ + ".best.tapreplay");
    } catch (const platform::Error& e) {
        // A replay that cannot be written is logged and the game goes on.
        platform::Log::error(e.what());
    }
}

} // namespace tapstop
