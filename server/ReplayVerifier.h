#pragma once

#include <string>

#include "Store.h"

namespace tapstop::server {

struct VerifierLimits {
    // Processor time one verification may take; the child is stopped past it.
    int cpuSeconds = 30;
    // Address space of the child, in MiB (0: no limit). The address sanitizer reserves far more
    // address space than it uses, so its builds go without.
#if defined(__SANITIZE_ADDRESS__)
    long memoryMiB = 0;
#else
    long memoryMiB = 2048;
#endif
};

// Plays a submitted replay in a child process of this executable (`--verify-replay FILE`), on a
// fresh temporary folder it removes after, under a processor-time and a memory limit, killed if
// it outlives them, and judges the claimed score by what the run it plays ends with.
class ReplayVerifier {
public:
    // `executable`: this program's own file (/proc/self/exe at start).
    ReplayVerifier(std::string executable, VerifierLimits limits);
    Verdict verify(const QueuedRun& run) const;

private:
    std::string executable_;
    VerifierLimits limits_;
};

// The child's side: plays FILE and writes its outcome as one JSON line on standard output,
// {"scene", "score", "gameOver", "frames", "debugTuned"} or {"error": "..."}. Exit status 0, or
// 2 for a replay that cannot be played.
int verifyReplayMain(const std::string& file);

} // namespace tapstop::server
