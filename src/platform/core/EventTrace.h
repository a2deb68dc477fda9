#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace platform {

class Object;

// One engine's trace of named events with JSON data, for the runner's trace file and for tests.
// Without a listener an event is dropped; callers of frequent events ask listening() first, so
// that play builds no event data nobody reads.
class EventTrace {
public:
    using Listener = std::function<void(std::string_view event, const nlohmann::json& data)>;

    // Replaces the listener (nullptr for none) and returns the one it replaced, so that a
    // listener set for a while can put the earlier one back.
    Listener setListener(Listener listener);
    bool listening() const { return static_cast<bool>(listener_); }
    void emit(std::string_view event, const nlohmann::json& data) const;
    // A number for an object that stays the same for this engine's life (ids in traces).
    int objectId(const Object* object);

private:
    Listener listener_;
    std::unordered_map<const Object*, int> ids_;
};

} // namespace platform
