#pragma once

// The game's version, shown in the menu and written into replays: a replay plays only on the
// version that recorded it, since any change of the game's rules changes what a run does.
inline constexpr char kGameVersion[] = "1.3.0";
