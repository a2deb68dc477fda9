#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/EventTrace.h"

namespace platform {
class Engine;
class Object;
} // namespace platform

// What happens in a run, on the trace of the engine that runs it: "spawn", "status", "score",
// "job", "difficulty", "game_over", "unlock", "notify", "chicken" (event: run, saved, dead),
// "train" (event: warn, pass, clear), "sensor" (a front sensor stopped or restarted a vehicle:
// id, armed) and "siren" (id, on). A behaviour emits through its own engine:
// GameEvents::emit(engine(), "score", {{"score", score}}). Without a listener an event is
// dropped; frequent events ask listening(engine()) first, so that play builds no event data
// nobody reads.
class GameEvents {
public:
    using Listener = platform::EventTrace::Listener;

    // Returns the listener it replaced.
    static Listener setListener(platform::Engine& engine, Listener listener);
    static bool listening(platform::Engine& engine);
    static void emit(platform::Engine& engine, std::string_view event, const nlohmann::json& data);
    // A number for an object that stays the same for the engine's life (vehicle ids in traces).
    static int objectId(platform::Engine& engine, const platform::Object* object);
};
