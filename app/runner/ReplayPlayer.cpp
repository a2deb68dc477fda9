/*
 * Feeds a recorded session back into an engine. takeReplayOptions and startFromReplay put the
 * starting conditions in place; then beforeFrame, called ahead of each frame until done, sets the
 * clock to the recorded time and reports that frame's inputs in their recorded order. The player
 * keeps references to the file and its frames, so the file must outlive it and stay unchanged.
 */
#include "runner/ReplayPlayer.h"

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/input/Input.h"
#include "platform/scene/AssetLibrary.h"
#include "runner/Options.h"
#include "runner/ReplayPrefs.h"
#include "runner/RunRecorder.h"

namespace tapstop {

using Kind = ReplayInput::Kind;

void takeReplayOptions(const ReplayFile& file, Options& options) {
    options.scene = file.startScene;
    options.seed = file.seed;
    options.width = file.width;
    options.height = file.height;
    // Presses come from the frames alone; a taps file or the autoplayer would add others to them.
    options.tapsFile.clear();
    options.autoplay = false;
    options.debug = file.debug;
}

namespace {
// A run replays exactly only on the scenes and templates it was played on.
void checkLevelFiles(const platform::AssetLibrary& assets, const ReplayFile& file,
                     const std::string& name) {
    for (const auto& [relative, print] : file.assets) {
        const std::optional<std::uint64_t> now = assets.fingerprintOf(relative);
        // A missing file gives an empty optional, which equals no fingerprint, so it goes on to
        // the error too. Only files the replay names are compared.
        if (now == print)
            continue;
        const std::string level = file.runScene.empty() ? file.startScene : file.runScene;
        throw platform::Error("Replay " + name + ": it was played on another " + level +
                              " than this game's (" + relative +
                              (now ? " differs)" : " is missing)"));
    }
}
} // namespace

void startFromReplay(platform::Engine& engine, const ReplayFile& file) {
    const std::string name = file.source.empty() ? "in memory" : file.source;
    // Comes first, so that a mismatch throws while the stored values are still untouched.
    checkLevelFiles(engine.assets(), file, name);
    try {
        restorePrefs(engine.prefs(), file.prefs);
    } catch (const platform::Error& e) {
        // restorePrefs knows just the position of a bad value, so the replay's name is added here.
        throw platform::Error("Replay " + name + ": " + std::string(e.what()));
    }
    engine.time().setQualityLevel(file.quality);
    engine.time().setUtcAtClockZero(file.utcAtClockZero);
}

ReplayPlayer::ReplayPlayer(platform::Engine& engine, platform::SteppedClock& clock,
                           const ReplayFile& file, RunRecorder* recorder)
    : engine_(engine), clock_(clock), file_(file), recorder_(recorder),
      reader_(file.frames, file.startTime), width_(file.width), height_(file.height) {
    inputs_.reserve(64);
}

void ReplayPlayer::beforeFrame() {
    if (done())
        return;
    // frameCount is the header's promise, and the bytes may fall short of it: with 4 frames played
    // and none left, the message names frame 5.
    if (reader_.atEnd())
        throw platform::Error("Replay: the frames end before frame " + std::to_string(played_ + 1) +
                              " of " + std::to_string(file_.frameCount));
    clock_.set(reader_.next(inputs_));
    for (const ReplayInput& input : inputs_)
        apply(input);
    // Over whatever size a window of the replay has: taps land where they landed.
    engine_.setScreenSize(width_, height_);
    ++played_;
}

void ReplayPlayer::apply(const ReplayInput& in) {
    platform::Input& input = engine_.input();
    switch (in.kind) {
    case Kind::Press:
        input.pressFinger(in.finger, in.position);
        break;
    case Kind::ScriptedPress:
        input.pressFinger(in.finger, in.position);
        // The press reaches the game like any other; the trace is the one difference, and
        // recorder_ may be null.
        if (recorder_)
            recorder_->recordForNextFrame("touch", {{"x", in.position.x}, {"y", in.position.y}});
        break;
    case Kind::Move:
        input.moveFinger(in.finger, in.position);
        break;
    case Kind::Release:
        input.releaseFinger(in.finger, in.position);
        break;
    case Kind::Cancel:
        input.cancelFinger(in.finger);
        break;
    case Kind::Back:
        input.pressBack();
        break;
    case Kind::FocusGained:
    case Kind::FocusLost:
        engine_.setFocused(in.kind == Kind::FocusGained);
        break;
    case Kind::Text:
        input.typeText(in.text);
        break;
    case Kind::Backspace:
        input.pressBackspace();
        break;
    case Kind::Enter:
        input.pressEnter();
        break;
    case Kind::ScreenSize:
        // Only remembered here; beforeFrame hands it to the engine after the frame's last input,
        // and again on later frames until another size comes.
        width_ = in.width;
        height_ = in.height;
        break;
    }
}

} // namespace tapstop
