/*
 * Tests a sound backend that opens its real device on another thread and stands in front of it.
 * Calls made on it must reach the device with their arguments intact, and a silent device takes
 * over when opening fails. The settled callback reports once whether a device was opened, on the
 * thread that uses the backend. Each test hands in its own opener function to decide what the
 * opening produces.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/audio/AsyncOpenBackend.h"
#include "platform/audio/SilentBackend.h"
#include "platform/core/Log.h"
#include "platform/scene/AudioClip.h"
#include "support/QuietDevice.h"

namespace {

using platform::AsyncOpenBackend;
using platform::SilentBackend;
using platform::SoundBackend;

// What the settled call was told, and on which thread.
struct Settling {
    std::vector<bool> opened;
    std::vector<std::thread::id> threads;
    // The returned function keeps a pointer to this object, so it must outlive the backend it is
    // given to. The tests declare it first for that reason.
    AsyncOpenBackend::Settled callback() {
        return [this](bool o) {
            opened.push_back(o);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

TEST(AsyncOpenBackendTest, OpensOnAnotherThreadAndThenPassesEveryCallToTheDevice) {
    std::thread::id openedOn;
    SilentBackend* silent = nullptr;
    Settling settling;
    AsyncOpenBackend backend(
        [&]() -> std::unique_ptr<SoundBackend> {
            openedOn = std::this_thread::get_id();
            auto device = std::make_unique<SilentBackend>();
            // Ownership passes to the backend on return; this plain pointer is kept only to
            // inspect the recorded calls, and is valid while the backend lives.
            silent = device.get();
            return device;
        },
        settling.callback());
    const platform::AudioClip beep{"beep", "", 1.0};
    const int voice = backend.startVoice(beep, false, 0.5f, {90, 10});
    backend.setVoiceMix(voice, 0.25f, {270, 20});
    backend.stopVoice(voice);
    EXPECT_TRUE(backend.playMusic(beep, true, 1.0f, 2.0f));
    backend.stopMusic(0.5f);

    EXPECT_NE(openedOn, std::this_thread::get_id());
    // Checked before the recorded calls are read, since the pointer would still be null if the
    // opener had not run.
    ASSERT_EQ(&backend.device(), silent);
    ASSERT_EQ(silent->calls().size(), 5u);
    EXPECT_EQ(silent->calls()[0].op, "start");
    // The number the caller got is the device's own, so later calls can use it without
    // translation.
    EXPECT_EQ(silent->calls()[0].voice, voice);
    EXPECT_EQ(silent->calls()[1].op, "mix");
    EXPECT_EQ(silent->calls()[1].place, (platform::VoicePlace{270, 20}));
    EXPECT_EQ(silent->calls()[4].op, "stopMusic");
    // Told once, on the thread that uses the backend.
    EXPECT_EQ(settling.opened, std::vector<bool>{true});
    EXPECT_EQ(settling.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(AsyncOpenBackendTest, AnOpeningThatGivesNothingOrThrowsLeavesTheGameSilent) {
    struct Case {
        const char* name;
        AsyncOpenBackend::Opener open;
        int warnings;
    };
    // An opener that returns nothing is a quiet refusal, without a warning. One that throws is
    // logged once with the exception's text, and the exception must not reach the caller.
    const std::vector<Case> cases = {
        {"nothing", [] { return std::unique_ptr<SoundBackend>(); }, 0},
        {"throws",
         []() -> std::unique_ptr<SoundBackend> { throw std::runtime_error("driver gone"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LogCapture log;
        Settling settling;
        AsyncOpenBackend backend(c.open, settling.callback());
        const platform::AudioClip beep{"beep", "", 1.0};
        // Even without a device a voice number is positive, so game code need not treat silence as
        // a special case.
        EXPECT_GT(backend.startVoice(beep, false, 1.0f, {}), 0);
        EXPECT_FALSE(backend.voiceFinished(1));
        EXPECT_NE(dynamic_cast<SilentBackend*>(&backend.device()), nullptr);
        EXPECT_EQ(settling.opened, std::vector<bool>{false});
        EXPECT_EQ(log.count(platform::LogLevel::Warning), c.warnings);
        if (c.warnings) {
            EXPECT_TRUE(log.contains(platform::LogLevel::Warning, "driver gone"));
        }
    }
}

// A device that says when it goes.
class CountedDevice final : public tapstop::test::QuietDevice {
public:
    explicit CountedDevice(int& gone) : gone_(gone) {}
    ~CountedDevice() override { ++gone_; }

private:
    // Refers to the test's own counter, which can therefore still be read after the device is
    // destroyed.
    int& gone_;
};

TEST(AsyncOpenBackendTest, ABackendNeverUsedStillWaitsForItsDeviceAndClosesIt) {
    int gone = 0;
    Settling settling;
    {
        // The block ends without a single call on the backend, so its destructor alone has to wait
        // for the opening, report it and release the device. A count of 1 afterwards rules out
        // both a leaked device and one closed twice.
        AsyncOpenBackend backend([&] { return std::make_unique<CountedDevice>(gone); },
                                 settling.callback());
    }
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(settling.opened, std::vector<bool>{true});
}

} // namespace
