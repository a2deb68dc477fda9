/*
 * Follows a sound source component from scene data through the sound manager to a silent device
 * that records its voices. The fixture loads a camera and one object with two sources, and the
 * tests change fields, active state or lifetime and then look at the resulting voice. Fields set
 * directly take effect on the next frame, so most tests step the world before checking.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetLibrary.h"
#include "support/TestWorld.h"

namespace {

using platform::AudioCategory;
using platform::AudioSource;
using platform::SilentBackend;

// Four frames make one second, the length of the short clip.
constexpr double kStep = 0.25;

// A looping running sound that plays when enabled and a one-shot that waits to be played, 30
// units to the right of the camera.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.engine->assets().addClip("run", 2.0);
        world.engine->assets().addClip("die", 1.0);
        world.load(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "Chicken", "transform": {"position": [30, 0, 0]}, "components": [
                {"type": "AudioSource", "clip": "run", "loop": true, "volume": 0.5},
                {"type": "AudioSource", "clip": "die", "playOnAwake": false}
            ]}
        ]})");
        // The components come back in the order of the scene data, so swapping the two there would
        // swap these pointers.
        auto sources = world.find("Chicken")->getComponents<AudioSource>();
        running = sources.at(0);
        dead = sources.at(1);
    }
    SilentBackend& device() {
        // A cast to a reference throws if the engine runs with another backend, so the tests
        // cannot go on with the wrong device.
        return dynamic_cast<SilentBackend&>(world.engine->sound().backend());
    }
    // Goes from the source's audio id to the manager's handle, and from its voice number to the
    // device's record. Null means that either the manager has no such handle or the device has no
    // such voice.
    const SilentBackend::Voice* voiceOf(const AudioSource& s) {
        const platform::AudioHandle* h = world.engine->sound().getAudio(s.audioId());
        return h ? device().voice(h->voice()) : nullptr;
    }
    void step(int frames = 1) { world.step(frames, kStep); }

    tapstop::test::TestWorld world;
    AudioSource* running = nullptr;
    AudioSource* dead = nullptr;
};

// Sources have a category of their own. The global sound volume of 0.2 must not scale the gain of
// 0.5, and pausing the Sound category must leave the voice running.
TEST_F(AudioSourceTest, PlaysWhenEnabledAndIgnoresTheSoundCategoryPauseAndVolume) {
    world.engine->sound().setGlobalSoundsVolume(0.2f);
    step();
    ASSERT_TRUE(running->isPlaying());
    EXPECT_FALSE(dead->isPlaying());
    EXPECT_EQ(world.engine->sound().getAudio(running->audioId())->category(),
              AudioCategory::Source);
    ASSERT_NE(voiceOf(*running), nullptr);
    EXPECT_FLOAT_EQ(voiceOf(*running)->gain, 0.5f);

    world.engine->sound().pauseAll(AudioCategory::Sound);
    step();
    EXPECT_TRUE(running->isPlaying());
    EXPECT_FALSE(voiceOf(*running)->paused);
}

TEST_F(AudioSourceTest, FieldChangesReachThePlayingSound) {
    step();
    running->volume = 0.3f;
    step();
    EXPECT_FLOAT_EQ(voiceOf(*running)->gain, 0.3f);
    running->setVolume(0.8f);
    EXPECT_FLOAT_EQ(voiceOf(*running)->gain, 0.8f); // at once, without waiting for a frame

    running->spatialBlend = 1.0f;
    running->minDistance = 10.0f;
    running->maxDistance = 50.0f;
    step(); // 30 units away: half way between min and max, all to the right
    EXPECT_FLOAT_EQ(voiceOf(*running)->gain, 0.8f);
    // The gain stays at the source's volume, and the distance is carried by the place alone. Half
    // way between 10 and 50 halves what is heard: 0.8 * 0.5 = 0.4.
    EXPECT_EQ(voiceOf(*running)->place, (platform::VoicePlace{90, 128}));
    EXPECT_NEAR(voiceOf(*running)->heard(), 0.4f, 0.002f);
}

TEST_F(AudioSourceTest, AOneShotEndsWithItsClipAndPlayRestarts) {
    step();
    dead->play();
    const int first = dead->audioId();
    EXPECT_GT(first, 0);
    EXPECT_TRUE(dead->isPlaying());
    // Exactly 1 s has passed and the sound still counts as playing; it takes a further frame to
    // end it, hence five steps after the restart.
    step(4);
    EXPECT_TRUE(dead->isPlaying());
    dead->play();
    // A restart makes a new sound with a higher id, and the old handle can still be looked up but
    // has stopped.
    EXPECT_GT(dead->audioId(), first);
    EXPECT_EQ(world.engine->sound().getAudio(first)->isPlaying(), false);
    step(5);
    EXPECT_FALSE(dead->isPlaying());
}

TEST_F(AudioSourceTest, DisablingStopsItAndAnInactiveSourceRefusesToPlay) {
    step();
    const int voice = world.engine->sound().getAudio(running->audioId())->voice();
    // No frame is stepped before the checks, because switching the object off must free the
    // device's voice at once.
    world.find("Chicken")->setActive(false);
    EXPECT_FALSE(running->isPlaying());
    EXPECT_EQ(device().voice(voice), nullptr);

    platform::LogCapture log;
    // Refused with a warning that names the object, rather than started unheard or dropped
    // silently.
    dead->play();
    EXPECT_FALSE(dead->isPlaying());
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "'Chicken'"));

    world.path("Chicken")->setActive(true); // playOnAwake plays again
    step();
    EXPECT_TRUE(running->isPlaying());
}

TEST_F(AudioSourceTest, DestroyingTheObjectStopsItsSounds) {
    step();
    world.find("Chicken")->destroy();
    step();
    // Both sides are counted, since a handle left in the manager or a voice left on the device
    // would each outlive the object.
    EXPECT_EQ(device().liveVoices(), 0u);
    EXPECT_EQ(world.engine->sound().handleCount(), 0u);
}

} // namespace
