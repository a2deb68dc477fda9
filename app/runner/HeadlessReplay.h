#pragma once

#include <cstdint>
#include <string>

#include "runner/ReplayFile.h"

namespace tapstop {

// What the run a replay file keeps came to when played again.
struct ReplayOutcome {
    // The run's scene (the file's run scene; empty when the session never reached it) and what
    // it ended with.
    std::string scene;
    int score = 0;
    bool gameOver = false;
    double gameTime = 0.0;
    // Frames played, the session before the run included.
    std::int64_t frames = 0;
    // The store held debug mode or saved debug tuning by the end: the run was not the plain game.
    bool debugTuned = false;
};

// Plays a recorded session headless on a fresh temporary store (nobody's store is read or
// written), with no trace and no report, and sums up the run the file keeps: its score is the
// score at the end of the file, or at the moment the session left the run's scene. Raises
// platform::Error when the file's scene is not in this game or its frames are damaged.
ReplayOutcome playReplayHeadless(const ReplayFile& file);

} // namespace tapstop
