#pragma once

#include <span>
#include <string>

// What a player level may place from the game: the vehicles its pools hand out, the hazards and
// the scenery templates. The level file's schema lists the same names.
namespace PlayerLevelParts {

std::span<const char* const> vehicles();
std::span<const char* const> hazards();
std::span<const char* const> scenery();
// Components a level's own templates may carry: what draws, nothing that acts or collides, so
// a level from anyone changes only what the road looks like.
std::span<const char* const> sceneryComponents();

bool isVehicle(const std::string& name);
bool isHazard(const std::string& name);
bool isScenery(const std::string& name);
bool isSceneryComponent(const std::string& type);
// "A, B or C", for messages.
std::string listed(std::span<const char* const> names);

} // namespace PlayerLevelParts
