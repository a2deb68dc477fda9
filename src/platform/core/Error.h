#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Raised for bad data and failed look-ups; the engine logs it and carries on where it can.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace platform
