#pragma once

#include "Clip.h"

// The game's sound effects, mono 16-bit at 44.1 kHz. Each call renders one clip, already
// normalised and faded (loops are left unfaded so their seams stay seamless).
Clip makeBraking();
Clip makeCrash();
// Car horn: a chord of two square-ish tones, lowHz and highHz.
Clip makeBeep(const char* name, double lowHz, double highHz);
// Loops: exactly two wail cycles, starting and ending at zero phase.
Clip makeSiren();
Clip makeNotify();
// Loops: two strikes a second; the ringing tails wrap into the start.
Clip makeRailwayBell();
// One-shot: the bell rung for about fourteen seconds, through a warning and a passing train.
Clip makeCrossingBell();
Clip makeCluck();
// Loop: running feet with clucks over them.
Clip makeChickenRun();
Clip makeDeathPuff();
