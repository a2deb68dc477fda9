/*
 * Gives wall-clock milliseconds since the epoch; adjusting the system clock can move it backwards.
 */
#pragma once

#include <chrono>
#include <cstdint>

namespace tapstop::server {

inline std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace tapstop::server
