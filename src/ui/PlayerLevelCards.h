#pragma once

#include <string>
#include <vector>

#include "levels/player/PlayerLevelShelf.h"

namespace platform {
class Engine;
class Object;
class ScrollRect;
} // namespace platform

// The carousel's cards of player levels, after the cards already in the container: one
// "PlayerLevelCard" template copy each, named "PlayerLevel_<n>" from 1, placed one card's width
// on from the last, with the container and the scroll bar grown to hold them all. A level that
// does not check gets the greyed card with its first problem; the others their title, their
// picture once one was made and their best.
namespace PlayerLevelCards {

inline constexpr char kTemplate[] = "PlayerLevelCard";
inline constexpr char kHeading[] = "Your levels";

void add(platform::Engine& engine, platform::Object& container, platform::ScrollRect* rect,
         const std::vector<PlayerLevelCard>& cards);
// Each card's line of its best against the level's threshold, its goal.
void showBests(platform::Engine& engine, platform::Object& container,
               const std::vector<PlayerLevelCard>& cards);
std::string cardName(std::size_t index);
// "Goal 3,000", "Best 1,200 of 3,000" or "Beaten: best 4,100".
std::string bestLine(int best, int threshold);

} // namespace PlayerLevelCards
