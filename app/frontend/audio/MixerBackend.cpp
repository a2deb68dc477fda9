#include "frontend/audio/MixerBackend.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "platform/audio/AsyncOpenBackend.h"
#include "platform/audio/SilentBackend.h"
#include "platform/core/Log.h"
#include "platform/scene/AudioClip.h"

namespace tapstop::frontend {

namespace {
// Gains outside 0 to 1 are clamped before scaling to the mixer's range of 0 to 128, so 0.5 gives
// 64 and 1.7 gives 128.
int mixerVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// At least 1, so that a very short fade does not round down to none: 0.25 s gives 250, 0.0002 s
// gives 1.
int milliseconds(float seconds) {
    return std::max(1, static_cast<int>(std::lround(seconds * 1000)));
}

// The mixer's own positional effect; {0, 0} takes it off the channel, so unplaced sounds cost
// nothing. False when the mixer refused it.
bool setPlace(int channel, platform::VoicePlace place) {
    // The remainder keeps the sign in C++, so 360 is added and the remainder taken again: -90
    // becomes 270, and 450 becomes 90.
    const int angle = ((place.angle % 360) + 360) % 360;
    const auto distance = static_cast<Uint8>(std::clamp(place.distance, 0, 255));
    return Mix_SetPosition(channel, static_cast<Sint16>(angle), distance) != 0;
}

// The cached file at `path`, loaded on first use; a failure is logged once and cached as nullptr.
template <typename T, typename Load>
T* loadOnce(std::unordered_map<std::string, T*>& cache, const std::string& path, Load load,
            const char* what) {
    auto it = cache.find(path);
    if (it != cache.end())
        return it->second;
    T* loaded = load(path.c_str());
    if (!loaded)
        platform::Log::warning(path + ": cannot be loaded as " + what + ": " + Mix_GetError());
    cache.emplace(path, loaded);
    return loaded;
}
} // namespace

std::unique_ptr<MixerBackend> MixerBackend::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = std::string("SDL audio could not start: ") + SDL_GetError();
        return nullptr;
    }
    auto mixer = openDevice(error);
    // Only the failure path stops the subsystem here; a backend that was built does it in its
    // destructor.
    if (!mixer)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return mixer;
}

std::unique_ptr<MixerBackend> MixerBackend::openDevice(std::string* error) {
    // Stereo, with a buffer of 1024 sample frames: about 23 ms at 44100 Hz.
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error)
            *error = std::string("no audio device: ") + Mix_GetError();
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerBackend>(new MixerBackend());
}

// 0 marks a channel without a voice. Voice numbers are counted up before use and so start at 1,
// which also leaves 0 free as startVoice's failure result.
MixerBackend::MixerBackend() : channelVoice_(kChannels, 0) {}

MixerBackend::~MixerBackend() {
    // Playback stops before the chunks and tracks are freed, since the mixer would otherwise still
    // be reading them. The device closes before SDL's audio subsystem does.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, c] : chunks_)
        if (c)
            Mix_FreeChunk(c);
    for (auto& [path, m] : tracks_)
        if (m)
            Mix_FreeMusic(m);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerBackend::hasFile(const platform::AudioClip& clip) {
    if (!clip.path.empty())
        return true;
    // insert reports true only for a name not yet in the set, so clips that share a name share one
    // warning.
    if (reported_.insert(clip.name).second)
        platform::Log::warning("Sound '" + clip.name + "' has no file, so it plays silently");
    return false;
}

Mix_Chunk* MixerBackend::chunk(const platform::AudioClip& clip) {
    if (!hasFile(clip))
        return nullptr;
    return loadOnce(
        chunks_, clip.path, [](const char* file) { return Mix_LoadWAV(file); }, "a sound");
}

Mix_Music* MixerBackend::track(const platform::AudioClip& clip) {
    if (!hasFile(clip))
        return nullptr;
    return loadOnce(
        tracks_, clip.path, [](const char* file) { return Mix_LoadMUS(file); }, "music");
}

// Returns the new voice's number, or 0 when the clip has no usable file, no channel is free or the
// mixer refuses to play. A playing sound is never cut off to make room.
int MixerBackend::startVoice(const platform::AudioClip& clip, bool loop, float gain,
                             platform::VoicePlace where) {
    Mix_Chunk* c = chunk(clip);
    if (!c)
        return 0;
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        if (!warnedBusy_) {
            warnedBusy_ = true;
            platform::Log::warning("All " + std::to_string(kChannels) +
                                   " sound channels are busy; new sounds are dropped until one "
                                   "is free");
        }
        return 0;
    }
    // Volume and placement stay with a channel, so each new voice sets both before it starts.
    Mix_Volume(channel, mixerVolume(gain));
    place(channel, where);
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) {
        platform::Log::warning(clip.path + ": cannot be played: " + Mix_GetError());
        return 0;
    }
    const int voice = ++lastVoice_;
    // A voice that ran out by itself leaves its entry behind until the channel is reused. If voice
    // 5 ended on channel 3 and voice 9 now takes it, 5 is erased here, so late calls for 5 cannot
    // touch 9.
    if (const int old = channelVoice_[channel]; old != 0)
        voiceChannel_.erase(old);
    channelVoice_[channel] = voice;
    voiceChannel_[voice] = channel;
    return voice;
}

// A voice that ended by itself still resolves to its channel until another voice takes it, so a
// result of 0 or more does not prove that it is sounding.
int MixerBackend::channelOf(int voice) const {
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end() || channelVoice_[it->second] != voice)
        return -1;
    return it->second;
}

void MixerBackend::setVoiceMix(int voice, float gain, platform::VoicePlace where) {
    const int channel = channelOf(voice);
    if (channel < 0)
        return;
    Mix_Volume(channel, mixerVolume(gain));
    place(channel, where);
}

// The flag is shared by all channels: after the first refusal, later ones pass silently and the
// sounds play unplaced.
void MixerBackend::place(int channel, platform::VoicePlace where) {
    if (setPlace(channel, where) || warnedPlace_)
        return;
    warnedPlace_ = true;
    platform::Log::warning(std::string("Sounds cannot be placed left or right: ") + Mix_GetError());
}

void MixerBackend::pauseVoice(int voice) {
    if (const int channel = channelOf(voice); channel >= 0)
        Mix_Pause(channel);
}

void MixerBackend::resumeVoice(int voice) {
    if (const int channel = channelOf(voice); channel >= 0)
        Mix_Resume(channel);
}

void MixerBackend::stopVoice(int voice) {
    // A channel that has gone on to another voice is left alone.
    if (const int channel = channelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
        channelVoice_[channel] = 0;
    }
    voiceChannel_.erase(voice);
}

// Covers both ends: a voice that was stopped or replaced has no channel, and one that ran out has
// a channel that is no longer playing. A paused voice is not finished, as Mix_Playing ignores
// pausing.
bool MixerBackend::voiceFinished(int voice) const {
    const int channel = channelOf(voice);
    return channel < 0 || Mix_Playing(channel) == 0;
}

// If the track cannot be loaded, the music already playing carries on. If the mixer refuses to
// start it, the old music is already gone.
bool MixerBackend::playMusic(const platform::AudioClip& clip, bool loop, float gain, float fadeIn) {
    Mix_Music* m = track(clip);
    if (!m)
        return false;
    // Starting over a track that fades out would wait for the fade to end.
    Mix_HaltMusic();
    Mix_VolumeMusic(mixerVolume(gain));
    // For music this argument counts plays, so 1 means once; for Mix_PlayChannel in startVoice it
    // counts repeats, so there 0 means once.
    const int loops = loop ? -1 : 1;
    const int result =
        fadeIn > 0.0f ? Mix_FadeInMusic(m, loops, milliseconds(fadeIn)) : Mix_PlayMusic(m, loops);
    if (result != 0) {
        platform::Log::warning(clip.path + ": cannot be played as music: " + Mix_GetError());
        return false;
    }
    return true;
}

void MixerBackend::setMusicGain(float gain) {
    Mix_VolumeMusic(mixerVolume(gain));
}
void MixerBackend::pauseMusic() {
    Mix_PauseMusic();
}
void MixerBackend::resumeMusic() {
    Mix_ResumeMusic();
}

// A fade already under way is left to finish, so repeated calls do not restart it, while a fadeOut
// of 0 or less cuts the music at once, even in mid-fade.
void MixerBackend::stopMusic(float fadeOut) {
    if (fadeOut > 0.0f && Mix_FadingMusic() != MIX_FADING_OUT)
        Mix_FadeOutMusic(milliseconds(fadeOut));
    else if (fadeOut <= 0.0f)
        Mix_HaltMusic();
}

bool MixerBackend::musicFinished() const {
    return Mix_PlayingMusic() == 0;
}

namespace {
// The ALSA library prints each failed step of opening a device straight to stderr, eight lines
// on a machine without a sound card; the game says once that it runs silent instead. SDL loads
// the library at run time, so its error handler is set through the loader, when it is there.
extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ignoreAlsaError);
    dlclose(alsa);
}
} // namespace

std::unique_ptr<platform::SoundBackend> makeMixerBackend() {
    // SDL's audio starts here, on the main thread: starting a part of SDL touches what the
    // window's start touches too. Only the device's opening, the slow part, goes aside.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platform::Log::warning(std::string("Sound is off: SDL audio could not start: ") +
                               SDL_GetError());
        return std::make_unique<platform::SilentBackend>();
    }
    quietAlsa();
    return std::make_unique<platform::AsyncOpenBackend>(
        []() -> std::unique_ptr<platform::SoundBackend> {
            std::string error;
            auto mixer = MixerBackend::openDevice(&error);
            if (!mixer)
                platform::Log::warning("Sound is off, the game runs silent: " + error);
            return mixer;
        },
        // An opened mixer stops SDL's audio when it goes; without one, it stops here.
        [](bool opened) {
            if (!opened)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
        });
}

} // namespace tapstop::frontend
