/*
 * Forwards each call to the trace of the engine it is given; the class keeps no listener or ids
 * itself, so callers must pass the engine that runs the object concerned.
 */
#include "common/GameEvents.h"

#include "platform/core/Engine.h"

GameEvents::Listener GameEvents::setListener(platform::Engine& engine, Listener listener) {
    return engine.trace().setListener(std::move(listener));
}

bool GameEvents::listening(platform::Engine& engine) {
    return engine.trace().listening();
}

void GameEvents::emit(platform::Engine& engine, std::string_view event,
                      const nlohmann::json& data) {
    engine.trace().emit(event, data);
}

int GameEvents::objectId(platform::Engine& engine, const platform::Object* object) {
    return engine.trace().objectId(object);
}
