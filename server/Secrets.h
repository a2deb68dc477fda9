#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tapstop::server {

// `bytes` random bytes from the kernel (getrandom), as lower-case hex. Raises std::runtime_error
// when the kernel gives none.
std::string randomHex(std::size_t bytes);
// SHA-256 of `data` as lower-case hex.
std::string sha256Hex(std::string_view data);
// A player's secret: 256 random bits. Only its hash is ever stored.
inline std::string newToken() {
    return randomHex(32);
}

} // namespace tapstop::server
