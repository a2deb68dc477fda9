#pragma once

#include "common/PrefKeys.h"
#include "game/GameComponents.h"
#include "platform/prefs/Preferences.h"
#include "support/TestWorld.h"

namespace tapstop::test {

// A TestWorld that also knows every game behaviour. It plays a returning player: the help of
// the first levels counts as seen, so it does not freeze runs; help tests call firstVisit().
class GameWorld : public TestWorld {
public:
    explicit GameWorld(std::uint64_t seed = 1, std::string prefsPath = "")
        : TestWorld(seed, std::move(prefsPath)) {
        registerGameComponents(registry());
        auto& prefs = engine->prefs();
        for (const char* key : PrefKeys::kHelpShownKeys)
            if (!prefs.hasKey(key))
                prefs.setInt(key, 1);
    }
    void firstVisit() {
        for (const char* key : PrefKeys::kHelpShownKeys)
            engine->prefs().deleteKey(key);
    }
};

} // namespace tapstop::test
