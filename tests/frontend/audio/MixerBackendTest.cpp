/*
 * Plays a generated tone through the sound manager and checks the outcome on the mixer itself,
 * through the Mix_ calls, as well as in the manager's own records. The fixture gives the opened
 * backend to the engine but keeps a plain pointer to it, which lets a test go from a sound id to
 * its voice and on to the mixer channel. A stepped clock drives the frames, so engine time moves
 * only when a test asks for a frame. The device tests at the end do without the fixture and look
 * at which backend comes out with and without an audio driver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "frontend/audio/MixerBackend.h"
#include "platform/audio/AsyncOpenBackend.h"
#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/scene/AssetLibrary.h"

namespace {

namespace fs = std::filesystem;
using platform::AudioCategory;
using platform::AudioHandle;
using tapstop::frontend::MixerBackend;

// Copies the value's bytes as they lie in memory. WAV fields are little-endian, so this counts on
// a little-endian machine.
void put16(std::ofstream& out, std::uint16_t v) {
    out.write(reinterpret_cast<const char*>(&v), 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
    out.write(reinterpret_cast<const char*>(&v), 4);
}

// A mono 16-bit PCM tone, long enough to outlast any test.
void writeTone(const fs::path& path, double seconds) {
    constexpr std::uint32_t kRate = 22050;
    // Ten seconds give 220500 samples, which at two bytes each are 441000 bytes of sound.
    const auto samples = static_cast<std::uint32_t>(seconds * kRate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: the remaining 36 bytes of the 44-byte header and the
    // samples, 441036 for ten seconds.
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    // Length of the format part: the six fields that follow take 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    // Bytes per second, 44100, as one mono sample takes two bytes. The next two fields are that
    // sample size in bytes and in bits.
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, samples * 2);
    // A 440 Hz sine with a peak of 8000, about a quarter of the 16-bit range. The value goes
    // through int16_t first because converting a negative double straight to an unsigned type is
    // undefined.
    for (std::uint32_t i = 0; i < samples; ++i)
        put16(out, static_cast<std::uint16_t>(
                       static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / kRate))));
}

// An engine whose sound goes to SDL2_mixer on SDL's dummy audio driver: no sound card needed.
class MixerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side from deleting each other's
        // sounds.
        dir = fs::temp_directory_path() / ("tapstop-mixer-" + std::to_string(::getpid()));
        fs::create_directories(dir / "sounds");
        writeTone(dir / "sounds" / "tone.wav", 10.0);
        assets = std::make_unique<platform::AssetLibrary>(std::vector<std::string>{dir.string()});
        tone = assets->clip("tone");

        // Has to be set before the backend opens, since SDL picks its driver when audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        auto opened = MixerBackend::open(&error);
        ASSERT_NE(opened, nullptr) << error;
        // Taken before the move below empties opened. The engine owns the backend from then on, so
        // this pointer must not be used after engine.reset().
        mixer = opened.get();
        platform::EngineSettings settings;
        settings.clock = &clock;
        settings.soundBackend = std::move(opened);
        engine = std::make_unique<platform::Engine>(std::move(settings));
    }
    void TearDown() override {
        // The engine goes before the folder, so nothing is still playing a file when it is
        // deleted. A failed removal lands in ec instead of throwing.
        engine.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    platform::SoundManager& sound() { return engine->sound(); }
    void frame() {
        // The clock moves first, so the frame that follows sees a quarter of a second gone by.
        clock.advance(0.25);
        engine->frame();
    }
    // Only for a sound that is still held: getAudio gives null once it has been released.
    int channelOf(int id) { return mixer->channelOf(sound().getAudio(id)->voice()); }

    fs::path dir;
    std::unique_ptr<platform::AssetLibrary> assets;
    const platform::AudioClip* tone = nullptr;
    platform::SteppedClock clock;
    std::unique_ptr<platform::Engine> engine;
    MixerBackend* mixer = nullptr;
};

TEST_F(MixerBackendTest, PlaysAFileOnAChannelWithOwnTimesGlobalVolume) {
    sound().setGlobalSoundsVolume(0.5f);
    const int id = sound().playSound(tone, 0.5f, true);
    EXPECT_GT(id, 0);
    frame();
    const int channel = channelOf(id);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Playing(channel), 1);
    // A volume of -1 reads the channel's volume without setting it.
    EXPECT_EQ(Mix_Volume(channel, -1), 32); // 0.25 of the mixer's 128

    sound().setGlobalSoundsVolume(1.0f);
    // No frame lies between the change and the check, so a new global volume has to reach a
    // playing channel at once: 0.5 times 1.0 of 128 is 64.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    sound().getAudio(id)->setVolume(1.0f);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
}

// The 3D part goes to the mixer's positional effect, so the channel volume stays the sound's own
// and nothing is attenuated twice.
TEST_F(MixerBackendTest, APlacedSoundKeepsItsVolumeAndTheMixerTakesItsPosition) {
    platform::LogCapture log;
    platform::Object& camera = engine->scene().createObject("Camera");
    camera.setTag("MainCamera");
    camera.addComponent<platform::Camera>();
    platform::Object& source = engine->scene().createObject("Source");
    source.transform().setPosition({20, 0, 0});
    const int id = sound().playSound(tone, 0.5f, true, &source);
    sound().getAudio(id)->set3DMinDistance(10);
    sound().getAudio(id)->set3DMaxDistance(30);
    const int plain = sound().playSound(tone, 1, true); // unplaced: no effect on its channel
    frame();
    EXPECT_EQ(sound().getAudio(plain)->place(), platform::VoicePlace{});
    // The source is 20 to the right, halfway between the minimum of 10 and the maximum of 30. That
    // half becomes 128 on the mixer's distance scale of 0 to 255, and 90 degrees clockwise from
    // straight ahead is the right-hand side.
    EXPECT_EQ(sound().getAudio(id)->place(), (platform::VoicePlace{90, 128}));
    // The sound's own 0.5 of 128 and nothing less: the distance has not been taken off here as
    // well.
    EXPECT_EQ(Mix_Volume(channelOf(id), -1), 64);
    source.transform().setPosition({-20, 0, 0});
    frame();
    // Mirrored to the left at the same distance, so only the angle changes.
    EXPECT_EQ(sound().getAudio(id)->place(), (platform::VoicePlace{270, 128}));
    EXPECT_FALSE(log.contains(platform::LogLevel::Warning, "placed"));
}

TEST_F(MixerBackendTest, MusicVolumeIsOwnTimesGlobalMusicVolume) {
    sound().setGlobalMusicVolume(0.5f);
    sound().playMusic(tone, 0.5f, true, false, 0, 0);
    frame();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    sound().setGlobalMusicVolume(0.25f);
    // 0.5 times 0.25 is 0.125, or 16 of 128, again without a frame in between.
    EXPECT_EQ(Mix_VolumeMusic(-1), 16);
}

TEST_F(MixerBackendTest, PausingTheSoundCategoryLeavesMusicPlaying) {
    const int fx = sound().playSound(tone, 1, true);
    const int ui = sound().playUISound(tone);
    sound().playMusic(tone, 1, true, false, 0, 0);
    frame();
    sound().pauseAll(AudioCategory::Sound);
    EXPECT_EQ(Mix_Paused(channelOf(fx)), 1);
    // The interface sound belongs to another category than AudioCategory::Sound, so it runs on
    // like the music.
    EXPECT_EQ(Mix_Paused(channelOf(ui)), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    frame();
    sound().resumeAll(AudioCategory::Sound);
    EXPECT_EQ(Mix_Paused(channelOf(fx)), 0);
    // Mix_Playing counts paused channels too. The check above shows that the pause is over, this
    // one that the channel was not given up meanwhile.
    EXPECT_EQ(Mix_Playing(channelOf(fx)), 1);
}

TEST_F(MixerBackendTest, FadeOutStopOfASoundReleasesItAndFreesTheChannelAtTheNextUpdate) {
    const int id = sound().playSound(tone, 1, true);
    frame();
    // Noted while the id still leads to a sound; after the release below channelOf would go
    // through a null pointer.
    const int channel = channelOf(id);
    sound().getAudio(id)->fadeOutStop();
    EXPECT_EQ(Mix_Playing(channel), 1);
    frame();
    EXPECT_EQ(sound().getAudio(id), nullptr);
    EXPECT_EQ(Mix_Playing(channel), 0);
}

TEST_F(MixerBackendTest, FadeOutStopOfMusicFadesOnTheMixer) {
    // The last argument is a fade-out of five seconds, long enough for the mixer to be still
    // fading when it is asked. The other music tests pass 0.
    const int id = sound().playMusic(tone, 1, true, false, 0, 5.0f);
    frame();
    sound().getAudio(id)->fadeOutStop();
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
    EXPECT_TRUE(sound().getAudio(id)->isStopping());
}

TEST_F(MixerBackendTest, WhenEveryChannelIsBusyNewSoundsAreDroppedButStillGetIds) {
    platform::LogCapture log;
    int last = 0;
    for (int i = 0; i < MixerBackend::kChannels; ++i)
        last = sound().playSound(tone, 1, true);
    // One more than there are channels. It gets an id like the others but no channel to play on.
    const int extra = sound().playSound(tone, 1, true);
    EXPECT_GT(extra, last);
    frame();
    // Channel -1 asks for the number of playing channels.
    EXPECT_EQ(Mix_Playing(-1), MixerBackend::kChannels);
    EXPECT_TRUE(sound().getAudio(last)->isPlaying());
    EXPECT_FALSE(sound().getAudio(extra)->isPlaying());
    // The dropped sound can still be looked up after the first frame, and this second one releases
    // it.
    frame();
    EXPECT_EQ(sound().getAudio(extra), nullptr);
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "busy"));
}

TEST_F(MixerBackendTest, StoppingAVoiceWhoseChannelWasReusedLeavesTheNewVoiceAlone) {
    // Talks to the backend directly, so no engine frame can clear the ended voice away before its
    // number is used again.
    const int first = mixer->startVoice(*tone, false, 1, {});
    const int channel = mixer->channelOf(first);
    Mix_HaltChannel(channel); // the device ends it by itself
    // The new voice is to land on the channel just freed, while first still holds its old voice
    // number. The assertion below makes sure of that, as the rest of the test means nothing
    // otherwise.
    const int second = mixer->startVoice(*tone, false, 1, {});
    ASSERT_EQ(mixer->channelOf(second), channel);
    EXPECT_TRUE(mixer->voiceFinished(first));
    // The channel now belongs to second, so stopping first must not halt it.
    mixer->stopVoice(first);
    EXPECT_EQ(Mix_Playing(channel), 1);
    EXPECT_FALSE(mixer->voiceFinished(second));
    mixer->stopVoice(second);
}

TEST_F(MixerBackendTest, AClipWithoutAFilePlaysSilentlyAndIsReleased) {
    platform::LogCapture log;
    const platform::AudioClip* bare = assets->addClip("bare", 1.0);
    const int id = sound().playSound(bare);
    frame();
    EXPECT_FALSE(sound().getAudio(id)->isPlaying());
    frame();
    EXPECT_EQ(sound().getAudio(id), nullptr);
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "'bare'"));
}

// What a backend made by makeMixerBackend plays on, once its device's opening has ended.
platform::SoundBackend& deviceOf(platform::SoundBackend& backend) {
    // The cast is done on a pointer, so a backend of another kind gives null and is returned as it
    // is.
    if (auto* opening = dynamic_cast<platform::AsyncOpenBackend*>(&backend))
        return opening->device();
    return backend;
}

TEST(MixerBackendDeviceTest, WithoutAnAudioDeviceTheGameRunsSilentAndSaysSo) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    platform::LogCapture log;
    std::unique_ptr<platform::SoundBackend> backend = tapstop::frontend::makeMixerBackend();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NE(dynamic_cast<platform::SilentBackend*>(&deviceOf(*backend)), nullptr);
    EXPECT_EQ(log.count(platform::LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "Sound is off"));
}

TEST(MixerBackendDeviceTest, TheDeviceOpensAsideAndPlaysOnceOpen) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::LogCapture log;
    std::unique_ptr<platform::SoundBackend> backend = tapstop::frontend::makeMixerBackend();
    // The outer object is the asynchronous wrapper; which device it ended up with shows only
    // through deviceOf.
    ASSERT_NE(dynamic_cast<platform::AsyncOpenBackend*>(backend.get()), nullptr);
    EXPECT_NE(dynamic_cast<MixerBackend*>(&deviceOf(*backend)), nullptr);
    EXPECT_EQ(log.count(platform::LogLevel::Warning), 0);
    backend.reset();
    // The mixer stopped SDL's audio as it went.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
