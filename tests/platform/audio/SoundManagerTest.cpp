/*
 * Plays sounds and music in a small test world and compares what the sound manager's handles
 * report with what a silent backend was told. A play call returns an id, and getAudio turns that
 * id into a handle until the sound is released, after which it gives null. A voice starts at the
 * update after the play call, so the tests step once before looking at the device. Pauses, global
 * volumes, scene loads and stopAll are checked straight after the call, with no step between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioHandle.h"
#include "platform/audio/SilentBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetLibrary.h"
#include "support/TestWorld.h"

namespace {

using platform::AudioCategory;
using platform::AudioClip;
using platform::AudioHandle;
using platform::SilentBackend;
using platform::SoundManager;

// Steps of a quarter second add up exactly, so clip ends fall on known frames.
constexpr double kStep = 0.25;

// A camera at the origin facing +Z (its right is +X) and a car to place sounds on.
class SoundManagerTest : public ::testing::Test {
protected:
    // The scene is loaded first because car points into it. The beep lasts four steps of kStep, so
    // tests can run past its end; the theme is 240 steps long and outlasts them.
    void SetUp() override {
        world.load(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "Car", "transform": {"position": [0, 0, 5]}}
        ]})");
        car = world.find("Car");
        beep = world.engine->assets().addClip("beep", 1.0);
        theme = world.engine->assets().addClip("theme", 60.0);
    }
    SoundManager& sound() { return world.engine->sound(); }
    // The cast is to a reference, so another kind of backend would throw std::bad_cast here
    // instead of giving null.
    SilentBackend& device() { return dynamic_cast<SilentBackend&>(sound().backend()); }
    void step(int frames = 1) { world.step(frames, kStep); }
    // Gives 0 once the handle is gone, so tests that check a voice after its release read its
    // number beforehand.
    int voiceOf(int id) {
        const AudioHandle* h = sound().getAudio(id);
        return h ? h->voice() : 0;
    }

    tapstop::test::TestWorld world;
    platform::Object* car = nullptr;
    const AudioClip* beep = nullptr;
    const AudioClip* theme = nullptr;
};

// A missing clip still uses up an id, and a released id is not handed out again. Eight steps are 2
// s, twice the beep's length, so the last play call comes after the earlier beeps have gone.
TEST_F(SoundManagerTest, IdsAreNeverZeroAndNeverRepeat) {
    platform::LogCapture log;
    std::vector<int> ids;
    ids.push_back(sound().playSound(beep));
    ids.push_back(sound().playMusic(theme, 1, true, false, 0, 0));
    ids.push_back(sound().playUISound(beep));
    ids.push_back(sound().playSound(nullptr));
    step(8); // the beeps end and are released
    ids.push_back(sound().playSound(beep));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_GT(ids[i], 0);
        if (i > 0) {
            EXPECT_GT(ids[i], ids[i - 1]);
        }
    }
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "no sound clip"));
}

// Callers can set up the result without a null check. The device sees no start call, and the id
// stops resolving after one step although a loop was asked for.
TEST_F(SoundManagerTest, MissingClipGivesAHandleThatPlaysNothingAndGoesAtTheNextUpdate) {
    platform::LogCapture log;
    const int id = sound().playSound(nullptr, 1, true, car);
    AudioHandle* h = sound().getAudio(id);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->isPlaying());
    h->set3DMinDistance(25); // setting it up like any other handle is harmless
    h->fadeOutStop();
    step();
    EXPECT_EQ(sound().getAudio(id), nullptr);
    EXPECT_EQ(device().count("start"), 0);
}

TEST_F(SoundManagerTest, OneShotIsReleasedAtTheFirstUpdateAfterItsLengthLoopsAreNot) {
    const int once = sound().playSound(beep);
    const int looped = sound().playSound(beep, 1, true);
    step(); // the voices start at this update; their clocks start here
    const int onceVoice = voiceOf(once);
    ASSERT_NE(device().voice(onceVoice), nullptr);
    // Three steps after the start make 0.75 s played. The fourth reaches 1.0 s, the beep's length,
    // and takes away both handle and voice.
    step(3);
    ASSERT_NE(sound().getAudio(once), nullptr);
    EXPECT_DOUBLE_EQ(sound().getAudio(once)->playedSeconds(), 0.75);
    step();
    EXPECT_EQ(sound().getAudio(once), nullptr);
    EXPECT_EQ(device().voice(onceVoice), nullptr);
    step(20);
    ASSERT_NE(sound().getAudio(looped), nullptr);
    EXPECT_TRUE(sound().getAudio(looped)->isPlaying());
}

TEST_F(SoundManagerTest, TimeIsRealTimeSoAFrozenGameDoesNotHoldSoundsBack) {
    // Game time stands still from here on. The first of the four steps starts the voice and the
    // others bring it to 0.75 s; the fifth ends it, as in a running game.
    world.engine->time().setTimeScale(0);
    const int id = sound().playSound(beep);
    step(4);
    ASSERT_NE(sound().getAudio(id), nullptr);
    step();
    EXPECT_EQ(sound().getAudio(id), nullptr);
}

// The request only sets the target volume to 0; current volume and voice stay as they are until
// the update removes them. The sound loops, so the clip running out cannot be what ends it.
TEST_F(SoundManagerTest, FadeOutStopOfASoundSilencesAndReleasesItAtTheNextUpdate) {
    const int id = sound().playSound(beep, 0.7f, true, car);
    step();
    AudioHandle* h = sound().getAudio(id);
    // Read now, because h must not be used after the step that releases the handle.
    const int voice = h->voice();
    h->fadeOutStop();
    EXPECT_TRUE(h->isStopping());
    EXPECT_FLOAT_EQ(h->targetVolume(), 0.0f);
    EXPECT_FLOAT_EQ(h->volume(), 0.7f);
    EXPECT_NE(device().voice(voice), nullptr); // still heard until the update
    step();
    EXPECT_EQ(sound().getAudio(id), nullptr);
    EXPECT_EQ(device().voice(voice), nullptr);
}

// Play and stop fall before the same update, which must release the handle without sending a start
// to the device.
TEST_F(SoundManagerTest, FadeOutStopBeforeTheFirstUpdateNeverStartsTheVoice) {
    const int id = sound().playSound(beep);
    sound().getAudio(id)->fadeOutStop();
    step();
    EXPECT_EQ(sound().getAudio(id), nullptr);
    EXPECT_EQ(device().count("start"), 0);
}

// The device gets the stop at once, along with the fade length, but the handle has to outlive the
// 0.5 s fade. At 0.25 s a step it is still there after one step and gone after two.
TEST_F(SoundManagerTest, MusicWithAFadeOutTimeFadesOnTheDeviceThenGoes) {
    const int id = sound().playMusic(theme, 0.8f, true, false, 0.5f, 0.5f);
    step();
    ASSERT_NE(device().music(), nullptr);
    EXPECT_FLOAT_EQ(device().calls().back().seconds, 0.5f); // fade-in handed to the device
    sound().getAudio(id)->fadeOutStop();
    EXPECT_EQ(device().calls().back().op, "stopMusic");
    EXPECT_FLOAT_EQ(device().calls().back().seconds, 0.5f);
    step();
    EXPECT_NE(sound().getAudio(id), nullptr);
    step();
    EXPECT_EQ(sound().getAudio(id), nullptr);
    EXPECT_EQ(device().music(), nullptr);
}

// Asking for the clip already playing changes the running music instead of restarting it: the same
// id comes back, with the new volume and persist flag, and the device has seen one playMusic call.
// A different clip stops the first handle at once, and the next update releases it.
TEST_F(SoundManagerTest, NewMusicReplacesTheOldUnlessItIsTheSameClip) {
    const int first = sound().playMusic(theme, 0.5f, true, false, 0, 0);
    step();
    EXPECT_EQ(sound().playMusic(theme, 0.3f, true, true, 0, 0), first);
    EXPECT_FLOAT_EQ(sound().getAudio(first)->volume(), 0.3f);
    EXPECT_TRUE(sound().getAudio(first)->persists());
    EXPECT_EQ(device().count("playMusic"), 1);

    const AudioClip* menu = world.engine->assets().addClip("menu", 30.0);
    const int second = sound().playMusic(menu, 1, true, false, 0, 0);
    EXPECT_FALSE(sound().getAudio(first)->isPlaying());
    step();
    EXPECT_EQ(sound().getAudio(first), nullptr);
    ASSERT_NE(device().music(), nullptr);
    EXPECT_EQ(device().music()->clip, "menu");
    EXPECT_TRUE(sound().getAudio(second)->isPlaying());
}

TEST_F(SoundManagerTest, PausingTheSoundCategoryLeavesMusicAndInterfaceSoundsPlaying) {
    const int fx = sound().playSound(beep);
    const int music = sound().playMusic(theme, 1, true, false, 0, 0);
    const int ui = sound().playUISound(world.engine->assets().addClip("click", 10.0));
    // The first step starts the voices and the next two bring fx to 0.5 s. The pause counts from
    // the following frame, which makes it 0.75 s.
    step(3);
    // Changes take effect at the time of the frame they fall in, so fx is heard up to the next
    // update (0.75 s in all), and after the resume from the update after it.
    sound().pauseAll(AudioCategory::Sound);
    EXPECT_TRUE(sound().getAudio(fx)->isPaused());
    EXPECT_TRUE(device().voice(voiceOf(fx))->paused);
    EXPECT_FALSE(device().voice(voiceOf(ui))->paused);
    EXPECT_FALSE(device().music()->paused);
    EXPECT_TRUE(sound().getAudio(music)->isPlaying());

    step(8); // two seconds paused: longer than the clip
    ASSERT_NE(sound().getAudio(fx), nullptr);
    EXPECT_DOUBLE_EQ(sound().getAudio(fx)->playedSeconds(), 0.75);

    sound().resumeAll(AudioCategory::Sound);
    EXPECT_FALSE(device().voice(voiceOf(fx))->paused);
    // This update sets the clock going again at 0.75 s, so the beep survives it. The next one
    // reaches 1.0 s and releases it.
    step();
    ASSERT_NE(sound().getAudio(fx), nullptr);
    step();
    EXPECT_EQ(sound().getAudio(fx), nullptr);
}

// pauseAll acts on the handles that exist when it is called, so a later sound starts normally
// without a resumeAll.
TEST_F(SoundManagerTest, SoundsStartedDuringAPauseArePlayed) {
    sound().pauseAll(AudioCategory::Sound);
    const int id = sound().playSound(beep);
    step();
    EXPECT_TRUE(sound().getAudio(id)->isPlaying());
    EXPECT_FALSE(device().voice(voiceOf(id))->paused);
}

TEST_F(SoundManagerTest, PausedMusicIsPausedOnTheDevice) {
    const int id = sound().playMusic(theme, 1, true, false, 0, 0);
    step();
    sound().pauseAll(AudioCategory::Music);
    EXPECT_TRUE(device().music()->paused);
    EXPECT_TRUE(sound().getAudio(id)->isPaused());
    sound().resumeAll(AudioCategory::Music);
    EXPECT_FALSE(device().music()->paused);
}

struct VolumeCase {
    AudioCategory category;
    AudioCategory other; // its global volume must not matter
};

class SoundManagerVolumeTest : public SoundManagerTest,
                               public ::testing::WithParamInterface<VolumeCase> {
protected:
    int play(AudioCategory c, float volume) {
        switch (c) {
        case AudioCategory::Music:
            return sound().playMusic(theme, volume, true, false, 0, 0);
        case AudioCategory::UISound:
            return sound().playUISound(theme, volume);
        default:
            return sound().playSound(theme, volume);
        }
    }
    // The device keeps music apart from its numbered voices, so the id matters only for the other
    // categories.
    float deviceGain(AudioCategory c, int id) {
        return c == AudioCategory::Music ? device().music()->gain
                                         : device().voice(voiceOf(id))->gain;
    }
};

// Gain is own volume times the category's global volume: 0.8 * 0.5 = 0.4, then 0.8 * 0.25 = 0.2,
// then 0.4 * 0.25 = 0.1. The step is needed only to start the sound; later changes must reach the
// device without one.
TEST_P(SoundManagerVolumeTest, EffectiveVolumeIsOwnTimesGlobalAndFollowsTheGlobalAtOnce) {
    const VolumeCase c = GetParam();
    sound().setGlobalVolume(c.category, 0.5f);
    sound().setGlobalVolume(c.other, 0.1f);
    const int id = play(c.category, 0.8f);
    step();
    EXPECT_FLOAT_EQ(sound().getAudio(id)->effectiveVolume(), 0.4f);
    EXPECT_FLOAT_EQ(deviceGain(c.category, id), 0.4f);

    sound().setGlobalVolume(c.category, 0.25f);
    EXPECT_FLOAT_EQ(deviceGain(c.category, id), 0.2f);
    sound().getAudio(id)->setVolume(0.4f);
    EXPECT_FLOAT_EQ(deviceGain(c.category, id), 0.1f);
    sound().setGlobalVolume(c.other, 1.0f);
    EXPECT_FLOAT_EQ(deviceGain(c.category, id), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Categories, SoundManagerVolumeTest,
                         ::testing::Values(VolumeCase{AudioCategory::Music, AudioCategory::Sound},
                                           VolumeCase{AudioCategory::Sound, AudioCategory::Music},
                                           VolumeCase{AudioCategory::UISound,
                                                      AudioCategory::Sound}));

// Values are held to the range 0 to 1, so 2 becomes 1 and -1 becomes 0. Source is not set here and
// stays at 1.
TEST_F(SoundManagerTest, GlobalVolumesAreClampedAndNamedSettersMatchCategories) {
    sound().setGlobalMusicVolume(2.0f);
    sound().setGlobalSoundsVolume(-1.0f);
    sound().setGlobalUISoundsVolume(0.3f);
    EXPECT_FLOAT_EQ(sound().globalMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(sound().globalSoundsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(sound().globalVolume(AudioCategory::UISound), 0.3f);
    EXPECT_FLOAT_EQ(sound().globalVolume(AudioCategory::Source), 1.0f);
}

struct SpatialCase {
    glm::vec3 carAt;
    float cameraYaw;
    float blend;
    platform::VoicePlace place;
};

class SoundManagerSpatialTest : public SoundManagerTest,
                                public ::testing::WithParamInterface<SpatialCase> {};

// The device gets the volume as it is and the 3D part as a place: an angle from straight ahead
// (90 right, 270 left) and a distance from 0 (full loudness) to 255 (silent).
TEST_P(SoundManagerSpatialTest, FallsOffLinearlyBetweenMinAndMaxAndPansTowardsTheSource) {
    // The distance sent is (d - min) / (max - min), times the blend and 255. At 20 units with
    // limits 10 and 30 that is 127.5, sent as 128. A blend of 0.5 halves both parts: 90 becomes 45
    // and 127.5 becomes 63.75, sent as 64. A yaw of 180 turns the camera's right to -X, so a car
    // at +X is heard at 270.
    const SpatialCase c = GetParam();
    world.find("Cam")->transform().setEulerAngles({0, c.cameraYaw, 0});
    car->transform().setPosition(c.carAt);
    const int id = sound().playSound(theme, 0.5f, true, car);
    AudioHandle* h = sound().getAudio(id);
    h->set3DMinDistance(10);
    h->set3DMaxDistance(30);
    h->audioSource().spatialBlend = c.blend;
    step();
    // Settings made right after playing apply from the first sample.
    EXPECT_EQ(device().count("mix"), 0);
    EXPECT_FLOAT_EQ(device().voice(h->voice())->gain, 0.5f);
    EXPECT_EQ(device().voice(h->voice())->place, c.place);
    EXPECT_EQ(h->place(), c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundManagerSpatialTest,
    ::testing::Values(SpatialCase{{0, 0, 5}, 0, 1, {0, 0}},        // inside min distance
                      SpatialCase{{0, 0, 20}, 0, 1, {0, 128}},     // half way
                      SpatialCase{{0, 0, 40}, 0, 1, {0, 255}},     // beyond max distance
                      SpatialCase{{20, 0, 0}, 0, 1, {90, 128}},    // to the right
                      SpatialCase{{-20, 0, 0}, 0, 1, {270, 128}},  // to the left
                      SpatialCase{{20, 0, 0}, 180, 1, {270, 128}}, // camera turned round
                      SpatialCase{{20, 0, 0}, 0, 0.5f, {45, 64}},  // half positional
                      SpatialCase{{40, 0, 0}, 0, 0, {0, 0}}));     // heard everywhere

TEST_F(SoundManagerTest, APassingSourcePansFromOneSideToTheOtherEveryFrame) {
    car->transform().setPosition({-30, 0, 20});
    const int id = sound().playSound(theme, 1, true, car);
    sound().getAudio(id)->audioSource().spatialBlend = 0.8f;
    sound().getAudio(id)->set3DMinDistance(25);
    sound().getAudio(id)->set3DMaxDistance(30);
    std::vector<int> angles;
    // The expected angle is 72 * x / distance, not a share of the true bearing. At x = -30 the
    // distance is about 36.06, which gives -59.9 and is reported as 300; at x = 10 it is 22.36,
    // which gives 32.
    for (float x = -30; x <= 30; x += 10) {
        car->transform().setPosition({x, 0, 20});
        step();
        angles.push_back(sound().getAudio(id)->place().angle);
    }
    // Left, turning through ahead to the right; 0.8 positional pans by at most 72 degrees.
    EXPECT_EQ(angles, (std::vector<int>{300, 309, 328, 0, 32, 51, 60}));
    // Of the seven frames the first sends its place with the start; the other six each change the
    // angle and cost one mix call.
    EXPECT_EQ(device().count("mix"), 6);
}

// Passing a source object decides the initial blend. At 800 units the car is out of range of the
// default distances, so the placed sound is silent while the plain one keeps its full volume.
TEST_F(SoundManagerTest, PlainSoundsAreNotPositionalSoundsOnObjectsAre) {
    const int plain = sound().playSound(theme);
    const int placed = sound().playSound(theme, 1, false, car);
    EXPECT_FLOAT_EQ(sound().getAudio(plain)->audioSource().spatialBlend, 0.0f);
    EXPECT_FLOAT_EQ(sound().getAudio(placed)->audioSource().spatialBlend, 1.0f);
    sound().getAudio(plain)->audioSource().spatialBlend = 1; // nowhere to place it
    car->transform().setPosition({800, 0, 0});
    step();
    EXPECT_FLOAT_EQ(device().voice(voiceOf(plain))->heard(), 1.0f);
    EXPECT_FLOAT_EQ(device().voice(voiceOf(placed))->heard(), 0.0f);
}

// The car starts 5 units away, inside the minimum distance. At 25 units the fall-off is (25 - 10)
// / 20 = 0.75, which leaves 0.25. The device holds 191 of 255 for it, heard as about 0.251, and
// the tolerance covers that rounding.
TEST_F(SoundManagerTest, AHandleFollowsItsSourceObject) {
    const int id = sound().playSound(theme, 1, true, car);
    AudioHandle* h = sound().getAudio(id);
    h->set3DMinDistance(10);
    h->set3DMaxDistance(30);
    step();
    EXPECT_FLOAT_EQ(h->gain(), 1.0f);
    car->transform().setPosition({0, 0, 25});
    step();
    EXPECT_EQ(h->position(), glm::vec3(0, 0, 25));
    EXPECT_NEAR(device().voice(h->voice())->heard(), 0.25f, 0.002f);
    EXPECT_NEAR(h->gain(), 0.25f, 0.002f);
}

// A loop would go on without end once its object is gone, so it is stopped. The one-shot plays out
// from the last place the car had.
TEST_F(SoundManagerTest, DestroyingTheSourceObjectDetachesOneShotsAndStopsLoops) {
    car->transform().setPosition({0, 0, 20});
    const int once = sound().playSound(theme, 1, false, car);
    const int looped = sound().playSound(theme, 1, true, car);
    step();
    const int loopVoice = voiceOf(looped);
    car->destroy();
    step();
    EXPECT_EQ(world.find("Car"), nullptr);
    AudioHandle* h = sound().getAudio(once);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->sourceObject(), nullptr);
    EXPECT_EQ(h->position(), glm::vec3(0, 0, 20));
    EXPECT_TRUE(h->isPlaying());
    EXPECT_EQ(device().voice(loopVoice), nullptr);
    EXPECT_EQ(sound().getAudio(looped), nullptr);
}

// The car moves after being forgotten, and the sound stays where the car was at the time of the
// call.
TEST_F(SoundManagerTest, ForgetObjectDetachesWithoutAnUpdate) {
    const int id = sound().playSound(theme, 1, false, car);
    sound().forgetObject(*car);
    car->transform().setPosition({0, 0, 50});
    step();
    EXPECT_EQ(sound().getAudio(id)->sourceObject(), nullptr);
    EXPECT_EQ(sound().getAudio(id)->position(), glm::vec3(0, 0, 5));
}

// The load call itself releases the handles, so no step comes before the checks. The two playMusic
// calls differ only in the persist flag.
TEST_F(SoundManagerTest, ASceneChangeReleasesAllButPersistentMusicAndInterfaceSounds) {
    const int fx = sound().playSound(theme, 1, true);
    const int placed = sound().playSound(theme, 1, true, car);
    const int music = sound().playMusic(theme, 1, true, false, 0, 0);
    step();
    const int fxVoice = voiceOf(fx);
    world.load(R"({"objects": []})", "Next");
    EXPECT_EQ(sound().getAudio(fx), nullptr);
    EXPECT_EQ(sound().getAudio(placed), nullptr);
    EXPECT_EQ(sound().getAudio(music), nullptr);
    EXPECT_EQ(device().voice(fxVoice), nullptr);
    EXPECT_EQ(device().music(), nullptr);

    const int kept = sound().playMusic(theme, 1, true, true, 0, 0);
    const int ui = sound().playUISound(theme);
    step();
    world.load(R"({"objects": []})", "Again");
    EXPECT_NE(sound().getAudio(kept), nullptr);
    EXPECT_NE(sound().getAudio(ui), nullptr);
    EXPECT_NE(device().music(), nullptr);
}

// Neither the persist flag nor the music's fade time holds the device back. The handles are
// counted after one more step, since stopped sounds are released at an update.
TEST_F(SoundManagerTest, StopAllEndsEveryVoiceAtOnce) {
    sound().playSound(theme, 1, true);
    sound().playUISound(theme);
    sound().playMusic(theme, 1, true, true, 0, 2);
    step();
    sound().stopAll();
    EXPECT_EQ(device().liveVoices(), 0u);
    EXPECT_EQ(device().music(), nullptr);
    step();
    EXPECT_EQ(sound().handleCount(), 0u);
}

} // namespace
