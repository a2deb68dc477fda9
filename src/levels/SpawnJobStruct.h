#pragma once

#include <string>

// One job of the spawn scheduler's queue.
struct SpawnJobStruct {
    // Seconds of game time left before the job runs; counts down while it is at the head.
    float WaitTime = 0.0f;
    // "Single", "Double", "Wave" or "Demo"; any other name places nothing.
    std::string Name;
    // Further runs before the job is replaced; the scheduler makes every job with 0 (one run).
    int Repeat = 0;
};
