/*
 * Keeps one process-wide listener and one table of object numbers in function-local statics, built
 * on first use, so other code's static initialisation cannot reach them too early.
 */
#include "game/GameEvents.h"

namespace {
GameEvents::Listener& listener() {
    static GameEvents::Listener l;
    return l;
}
std::unordered_map<const platform::Object*, int>& ids() {
    static std::unordered_map<const platform::Object*, int> m;
    return m;
}
} // namespace

void GameEvents::setListener(Listener l) { listener() = std::move(l); }
bool GameEvents::listening() { return static_cast<bool>(listener()); }

void GameEvents::emit(std::string_view event, const nlohmann::json& data) {
    if (listener())
        listener()(event, data);
}

int GameEvents::objectId(const platform::Object* object) {
    auto& m = ids();
    // The first object asked about gets 1, the next 2; try_emplace leaves an existing number
    // unchanged.
    auto [it, inserted] = m.try_emplace(object, static_cast<int>(m.size()) + 1);
    return it->second;
}
