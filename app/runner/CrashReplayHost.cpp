/*
 * Turns a request raised inside the game into an engine for the window to show: the callback only
 * sets a flag, and takeover() builds, steps and drops the replay between pictures.
 */
#include "runner/CrashReplayHost.h"

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "runner/CrashReplay.h"
#include "runner/ReplayRecorder.h"

namespace tapstop {

CrashReplayHost::CrashReplayHost(platform::Engine& engine, const ReplayRecorder& recording)
    : engine_(engine), recording_(recording) {
    engine_.services().setCrashReplay([this] { requested_ = true; });
}

CrashReplayHost::~CrashReplayHost() {
    // The callback captures this, so it is withdrawn before the host goes; the engine must outlive
    // the host.
    engine_.services().setCrashReplay(nullptr);
}

platform::Engine* CrashReplayHost::takeover(bool endEarly) {
    if (endEarly) {
        replay_.reset();
        return nullptr;
    }
    if (requested_ && !replay_ && recording_.crashFrame() > 0) {
        try {
            replay_ = std::make_unique<CrashReplay>(recording_.recording(), recording_.crashFrame(),
                                                    recording_.crashed());
        } catch (const platform::Error& e) {
            platform::Log::error(std::string("The crash cannot be shown again: ") + e.what());
        }
    }
    // Cleared even when no replay was built, so a failed or untimely request is not tried again on
    // later pictures.
    requested_ = false;
    if (replay_ && !replay_->step())
        replay_.reset();
    return replay_ ? &replay_->engine() : nullptr;
}

} // namespace tapstop
