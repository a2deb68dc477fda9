#pragma once

#include "Clip.h"

#include <filesystem>

// Writes the clip as a 16-bit PCM RIFF/WAVE file (samples clamped to -1..1). The file is written
// beside the target and renamed over it, so a failed run never leaves a truncated clip behind.
// Throws std::runtime_error naming the file when it cannot be written.
void writeWav(const std::filesystem::path& path, const Clip& clip);
