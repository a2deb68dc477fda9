#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tapstop::frontend {

// Writes RGBA pixels, rows from the top, as a PNG file. Returns false and sets `error` (naming
// the file) when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace tapstop::frontend
