/*
 * Fixed tables of names, each served both as a span for listing and as a membership test, so the
 * names a message prints and the names a check accepts come from one array.
 */
#include "levels/player/PlayerLevelParts.h"

#include <algorithm>
#include <array>

namespace PlayerLevelParts {

namespace {
constexpr std::array<const char*, 4> kVehicles{"Car", "Taxi", "Ambulance", "Police"};
constexpr std::array<const char*, 3> kHazards{"ChickenCrossing", "RailwayCrossing", "NoStopZone"};
constexpr std::array<const char*, 3> kScenery{"House", "Tree", "Lamp"};
constexpr std::array<const char*, 3> kSceneryComponents{"MeshRenderer", "TextMesh",
                                                        "ParticleSystem"};

// Comparing against a std::string matches by content, not by pointer, and minds case: "Car" is
// found among the vehicles, "car" is not.
bool among(std::span<const char* const> names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}
} // namespace

std::span<const char* const> vehicles() {
    return kVehicles;
}
std::span<const char* const> hazards() {
    return kHazards;
}
std::span<const char* const> scenery() {
    return kScenery;
}
std::span<const char* const> sceneryComponents() {
    return kSceneryComponents;
}

bool isVehicle(const std::string& name) {
    return among(kVehicles, name);
}
bool isHazard(const std::string& name) {
    return among(kHazards, name);
}
bool isScenery(const std::string& name) {
    return among(kScenery, name);
}
bool isSceneryComponent(const std::string& type) {
    return among(kSceneryComponents, type);
}

std::string listed(std::span<const char* const> names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only the last name gets " or " before it: three names give "House, Tree or Lamp", one
        // stands alone, and an empty span gives an empty string.
        if (i > 0)
            s += i + 1 == names.size() ? " or " : ", ";
        s += names[i];
    }
    return s;
}

} // namespace PlayerLevelParts
