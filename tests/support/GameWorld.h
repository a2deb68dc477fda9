#pragma once

#include "game/GameComponents.h"
#include "support/TestWorld.h"

namespace tapstop::test {

// A TestWorld that also knows every game behaviour.
class GameWorld : public TestWorld {
public:
    explicit GameWorld(std::uint64_t seed = 1, std::string prefsPath = "")
        : TestWorld(seed, std::move(prefsPath)) {
        registerGameComponents(registry());
    }
};

} // namespace tapstop::test
