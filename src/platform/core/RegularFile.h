#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads a whole regular file, opened so that whatever stands in its place (a pipe, a device,
// a folder) never blocks the game: it is refused instead. Raises Error "<path>: <problem>":
// "cannot be read (<reason>)", "not a regular file (a folder|a pipe|a device|...)", or "larger
// than <maxBytes> bytes".
std::string readRegularFile(const std::string& path, std::size_t maxBytes);

// The same, returning false with `problem` set instead of raising.
bool tryReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                        std::string& problem);

} // namespace platform
