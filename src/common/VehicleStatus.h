#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace platform {
template <class E> struct EnumNames;
}

// Where a vehicle is in its trip along a lane.
enum class VehicleStatus : std::int32_t { Running = 0, Stop = 1, Crash = 2, Finish = 3 };

template <> struct platform::EnumNames<VehicleStatus> {
    static constexpr std::array<std::pair<const char*, VehicleStatus>, 4> entries{{
        {"Running", VehicleStatus::Running},
        {"Stop", VehicleStatus::Stop},
        {"Crash", VehicleStatus::Crash},
        {"Finish", VehicleStatus::Finish},
    }};
};

// The status's name as data and traces write it.
const char* vehicleStatusName(VehicleStatus status);
