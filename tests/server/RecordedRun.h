#pragma once

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "ServerProcess.h"
#include "support/TempFolder.h"

namespace tapstop::test {

// A run of the game recorded by the runner: its replay file's bytes and the score it ended with.
struct RecordedRun {
    std::string replay;
    std::int64_t score = -1;
};

// Plays `seconds` of `level` with the autoplayer on a data folder of its own; score -1 when the
// runner failed.
inline RecordedRun recordRun(const std::string& level, int seconds, int seed) {
    TempFolder folder("tapstop-recorded");
    const std::string dir = folder.path();
    const std::string cmd =
        "'" + binaryDir() + "/tapstop' --headless --autoplay --report --scene " + level +
        " --seconds " + std::to_string(seconds) + " --seed " + std::to_string(seed) +
        " --data-dir '" + dir + "/data' >'" + dir + "/report.json' 2>/dev/null";
    const int raw = std::system(cmd.c_str());
    RecordedRun run;
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
        return run;
    run.replay = readFile(dir + "/data/replays/" + level + ".last.tapreplay");
    const auto report = nlohmann::json::parse(readFile(dir + "/report.json"), nullptr, false);
    if (!run.replay.empty() && report.is_object())
        run.score = report.value("score", -1);
    return run;
}

} // namespace tapstop::test
