#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace platform {
class Object;
}

// What happens in a run, for the runner's trace and for tests: "spawn", "status", "score",
// "job", "difficulty", "game_over", "unlock", "notify", "chicken" (event: run, saved, dead) and
// "train" (event: warn, pass, clear). Without a listener an event is dropped;
// frequent events ask listening() first, so that play builds no event data nobody reads.
class GameEvents {
public:
    using Listener = std::function<void(std::string_view event, const nlohmann::json& data)>;

    static void setListener(Listener listener);
    static bool listening();
    static void emit(std::string_view event, const nlohmann::json& data);
    // A number for an object that stays the same for the whole process (vehicle ids in traces).
    static int objectId(const platform::Object* object);
};
