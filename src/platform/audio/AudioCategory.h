#pragma once

namespace platform {

// What a sound is for; each category has its own global volume and is paused as a whole.
// Source is for AudioSource components in scenes: their volume is their own, and pausing the
// Sound category leaves them playing.
enum class AudioCategory { Music, Sound, UISound, Source };

} // namespace platform
