#pragma once

#include "Clip.h"

// The background loop: 16 bars at 120 bpm (32 s), mono 16-bit at 22.05 kHz (about 1.4 MB).
// Every note's tail wraps into the start, so the loop point is seamless.
Clip makeMusic();
