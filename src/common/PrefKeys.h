#pragma once

#include <array>
#include <string>

// Every key the game keeps in the preferences store. Keys are case-sensitive; values are ints or
// floats only.
namespace PrefKeys {

// Floats, 0 to 1; written by the volume sliders through GameController.
inline constexpr char kMusicVolume[] = "Music_Volume";
inline constexpr char kSoundVolume[] = "Sound_Volume";

// Int: the engine quality level the player chose (0, 2 or 5).
inline constexpr char kCustomQualityLevel[] = "CustomQualityLevel";

// Ints, absent until the help of that level is first shown, then 1.
inline constexpr char kLevel1HelpShown[] = "Level_1_Help_Shown";
inline constexpr char kLevel2HelpShown[] = "Level_2_Help_Shown";
inline constexpr char kLevel3HelpShown[] = "Level_3_Help_Shown";
inline constexpr std::array<const char*, 3> kHelpShownKeys{kLevel1HelpShown, kLevel2HelpShown,
                                                           kLevel3HelpShown};

// Int lock state per level: the level's scene name followed by this suffix; 1 is locked, any
// other value open.
inline constexpr char kLockSuffix[] = "_1.3_lock";
inline constexpr char kLevel01Lock[] = "Level_01_1.3_lock";
inline constexpr char kLevel02Lock[] = "Level_02_1.3_lock";
inline constexpr char kLevel03Lock[] = "Level_03_1.3_lock";
inline constexpr char kLevel04Lock[] = "Level_04_1.3_lock";
inline constexpr char kLevel05Lock[] = "Level_05_1.3_lock";
inline constexpr char kLevel06Lock[] = "Level_06_1.3_lock";
inline constexpr char kLevel07Lock[] = "Level_07_1.3_lock";
inline constexpr std::array<const char*, 7> kLevelLocks{kLevel01Lock, kLevel02Lock, kLevel03Lock,
                                                        kLevel04Lock, kLevel05Lock, kLevel06Lock,
                                                        kLevel07Lock};

// Floats of the debug tuning panel; absent until it saves or resets.
inline constexpr char kDebugGravityStrength[] = "Debug_GravityStrength";
inline constexpr char kDebugCarBounce[] = "Debug_CarBounce";
inline constexpr char kDebugCarSpeed[] = "Debug_CarSpeed";
inline constexpr char kDebugCollisionForce[] = "Debug_CollisionForce";
// Presence only: the debug panel is offered when this key exists. Written by DebugUnlock::enter.
inline constexpr char kDebugDialogUnlock[] = "DebugDialogUnlock";

// The lock key of a level, e.g. "Level_02" -> "Level_02_1.3_lock".
inline std::string levelLockKey(const std::string& levelName) {
    return levelName + kLockSuffix;
}

} // namespace PrefKeys
