#pragma once

#include <optional>
#include <string>

namespace tapstop::server {

inline constexpr std::size_t kMaxNameCharacters = 24;

// Why `name` cannot be a player's name (empty, too long, not UTF-8, a control character), or
// nullopt when it can.
std::optional<std::string> nameProblem(const std::string& name);
// The form two names are compared in: case folded character by character, so "Ann" and "ANN"
// are one name. `name` must be valid.
std::string nameKey(const std::string& name);

} // namespace tapstop::server
