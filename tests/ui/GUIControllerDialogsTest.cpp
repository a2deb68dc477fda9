/*
 * Tests the dialogs of the level interface: first-visit help, pause, restart with its video
 * advert, the quality drop-down and the volume sliders. The fixture writes a small scene that uses
 * the real LevelGUI template to a file, registers it and loads it, so that a restart by name finds
 * it again. Tests then step the clock in tenths of a second and read the time scale, active flags,
 * animator states and stored preferences. Much of the sequence runs on real time, because the
 * dialogs freeze the game's time scale to 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/LevelScene.h"
#include "platform/ads/LocalAdvertisement.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Services.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Dropdown.h"
#include "platform/widgets/Slider.h"
#include "support/TempFolder.h"
#include "ui/PauseGUI.h"

namespace {

using tapstop::test::json;
using tapstop::test::LevelWorld;

// Ten steps of this length make one second, so the step counts below read as tenths of a second.
constexpr double kTenth = 0.1;

// A level with the real interface template and a camera overlay, and no traffic.
json dialogScene(const char* level) {
    // The literal is split inside the quotes of currentLevelName, and level goes in unescaped, so
    // it must hold no quote or backslash. The camera animator runs on unscaled time, which lets
    // its overlay clips play while the run is frozen.
    return json::parse(std::string(R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"},
            {"type": "Animator", "updateMode": "UnscaledTime", "states": [
                {"name": "MainCameraOverlay_GameOver", "clip": "C"}, {"name": "MainCameraOverlay_Hide", "clip": "C"},
                {"name": "MainCameraOverlay_Show", "clip": "C"}], "clips": [{"name": "C", "length": 0.2, "tracks": []}]}]},
        {"name": "GameController", "components": [
            {"type": "GameController", "carOnLevel": [{"active": true, "obj": "TestCar", "name": "Car"}]},
            {"type": "LevelController", "currentLevelName": ")") +
                       level + R"("},
            {"type": "GUIController", "NotificationClip": "notify"}]},
        {"template": "LevelGUI", "name": "GUI"}]})");
}

class GUIDialogsTest : public ::testing::Test {
protected:
    void open(const char* level = "Level_01", bool firstVisit = false) {
        if (firstVisit)
            world.firstVisit();
        // A restart loads the scene again by name, so it is on file and in the scene list.
        const json scene = dialogScene(level);
        const std::string file = folder.path() + "/Test.json";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before anything can load it.
        std::ofstream(file) << scene.dump();
        // A test may call open several times. The file is rewritten each time under the same path,
        // so one registration is enough.
        if (!world.engine->scenes().has("Test"))
            world.engine->scenes().registerScene("Test", file);
        world.loadJson(scene);
    }
    void tenths(int n) { world.step(n, kTenth); }
    float timeScale() { return world.engine->time().timeScale(); }
    bool shown(const char* path) { return world.path(path)->activeSelf(); }
    std::string overlay() {
        return world.find("Main Camera")->getComponent<platform::Animator>()->currentState();
    }
    // Holds the scene's file for the test's life.
    const tapstop::test::TempFolder folder{"tapstop-dialogs"};
    // Declared after the folder, so the world is destroyed first and its scene file outlives it.
    LevelWorld world;
};

TEST_F(GUIDialogsTest, FirstVisitHelpOpensOverAFrozenRunOnceAndClosingResumes) {
    open("Level_01", true);
    tenths(1); // the first frame: help is stored as shown, the run freezes
    EXPECT_EQ(world.engine->prefs().getInt("Level_1_Help_Shown"), 1);
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(shown("GUI/Help/Dialog_1"));
    tenths(9);
    EXPECT_FALSE(shown("GUI/Help/Dialog_1"))
        << "opens one second of real time after the first frame";
    tenths(1);
    EXPECT_TRUE(shown("GUI/Help/Dialog_1"));
    EXPECT_TRUE(shown("GUI/Help/Pandur"));
    EXPECT_FALSE(shown("GUI/PauseBtn"));
    EXPECT_EQ(overlay(), "MainCameraOverlay_GameOver");

    world.gui().CloseHelpDialogBtn();
    EXPECT_EQ(overlay(), "MainCameraOverlay_Hide");
    // The overlay changes within the call, but the run stays frozen until the next frame, when the
    // dialog goes, the pause button returns and time resumes together.
    EXPECT_EQ(timeScale(), 0.0f);
    tenths(1);
    EXPECT_FALSE(shown("GUI/Help/Dialog_1"));
    EXPECT_TRUE(shown("GUI/PauseBtn"));
    EXPECT_EQ(timeScale(), 1.0f);

    // The next visit of the level shows no help.
    open("Level_01");
    // One and a half seconds is longer than the one-second wait before help opens, so a help
    // dialog would have shown by now.
    tenths(15);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(shown("GUI/Help/Dialog_1"));
}

TEST_F(GUIDialogsTest, ThePauseButtonIsGoneFromTheStartOfTheHelpSequence) {
    open("Level_01", true);
    tenths(1);
    EXPECT_FALSE(shown("GUI/PauseBtn")) << "during the wait before the help opens";
    // Back and a loss of focus arrive during the wait, while the help is still closed. The last
    // check shows that neither left a pause dialog behind it.
    world.engine->input().pressBack();
    world.engine->setFocused(false);
    world.engine->setFocused(true);
    tenths(10);
    ASSERT_TRUE(shown("GUI/Help/Dialog_1"));
    world.gui().CloseHelpDialogBtn();
    tenths(5);
    EXPECT_EQ(timeScale(), 1.0f);
    // The animator state is read because the closed pause dialog is merely faded out, so its
    // active flag would not tell whether it had been opened.
    EXPECT_NE(
        world.path("GUI/Pause_GUI/PauseDialog")->getComponent<platform::Animator>()->currentState(),
        "pauseDialog_Show")
        << "no pause dialog was stacked under the help";
}

// Taps at the spot of the issue's notification (screen pixels, origin bottom left) and at the
// screen's centre, where the pause dialog opens.
TEST_F(GUIDialogsTest, OnlyOpenDialogsAndWidgetsThatActTakeTouches) {
    open();
    tenths(2);
    // The centre is that of a 1280 x 720 screen.
    const glm::vec2 underNotice{623, 680}, centre{640, 360};
    auto interfaceAt = [&](glm::vec2 p) {
        return platform::Canvas::interfaceAt(world.engine->scene(), p);
    };
    EXPECT_FALSE(interfaceAt(centre)) << "the closed pause dialog is faded out to nothing";
    world.gui().ShowNotification("You have unlocked new levels");
    // Gives the notification half a second to appear; before that, a negative answer would say
    // nothing about passive panels.
    tenths(5);
    EXPECT_FALSE(interfaceAt(underNotice))
        << "a passive panel leaves the vehicle below to the finger";
    world.path("GUI/Pause_GUI")->getComponent<PauseGUI>()->ShowPauseDialog();
    tenths(5);
    EXPECT_TRUE(interfaceAt(centre)) << "the open pause dialog";
}

TEST_F(GUIDialogsTest, OnlyTheFirstThreeLevelsHaveHelp) {
    // Called once for the whole test: levels 4 and 7 are opened first and must not use up the help
    // that Level_02 still has to show.
    world.firstVisit();
    for (const char* level : {"Level_04", "Level_07"}) {
        open(level);
        tenths(12);
        EXPECT_EQ(timeScale(), 1.0f) << level;
    }
    open("Level_02");
    // One frame starts the wait and ten more tenths complete the second.
    tenths(11);
    EXPECT_TRUE(shown("GUI/Help/Dialog_2"));
}

TEST_F(GUIDialogsTest, RestartShowsTheVideoOnlyAfterMoreThanFortySecondsOfPlay) {
    // Installed before open(), because loading the scene is what initialises the advert service.
    world.engine->services().setAdvertisement(
        std::make_unique<platform::LocalAdvertisement>(*world.engine));
    open();
    tenths(1);
    ASSERT_TRUE(world.engine->services().advertisement()->isReady("")) << "initialised at creation";

    // The limit is exclusive: exactly 40 s restarts at once, while 40.1 s below brings the video
    // first.
    world.gc().gameTime = 40.0f;
    world.gui().ResetScene();
    EXPECT_EQ(timeScale(), 1.0f);
    tenths(1);
    EXPECT_EQ(world.gc().gameTime, 0.0f) << "restarted at once: a new run";

    world.gc().gameTime = 40.1f;
    world.gui().ResetScene();
    EXPECT_EQ(timeScale(), 0.0f) << "frozen while the video plays";
    tenths(2);
    EXPECT_GT(world.gc().gameTime, 40.0f) << "no restart before the video's result";
    // With the two tenths above this makes 5.4 s. The video takes 5 s of it, which leaves about
    // 0.4 s for the new run, under the 0.6 s checked next.
    tenths(52); // the five-second video, then a few frames of the new run
    EXPECT_LT(world.gc().gameTime, 0.6f) << "restarted on the video's result";
    EXPECT_EQ(timeScale(), 1.0f);
}

// The game's own config/services.json asks for test adverts; a release's says false.
TEST_F(GUIDialogsTest, TheAdvertStartsInTheTestModeTheServicesConfigurationGives) {
    auto ads = std::make_unique<platform::LocalAdvertisement>(*world.engine);
    // The service takes over the unique_ptr, so the test keeps a reference to go on reading the
    // advert.
    platform::LocalAdvertisement& advert = *ads;
    world.engine->services().setAdvertisement(std::move(ads));
    open();
    EXPECT_TRUE(advert.testMode()) << "as config/services.json has it";

    // A data root whose configuration turns it off, ahead of the game's own.
    tapstop::test::TempFolder release{"tapstop-release-config"};
    std::filesystem::create_directories(release.path() + "/config");
    std::filesystem::create_directories(release.path() + "/assets");
    std::ofstream(release.path() + "/config/services.json")
        << R"({"advertisement": {"gameId": "3021544", "testMode": false}})";
    LevelWorld other;
    auto& roots = const_cast<std::vector<std::string>&>(other.engine->assets().roots());
    // Goes in front so that this folder is searched before the game's own. The root is the assets
    // folder and the configuration lies beside it, which is why both folders are created. It has
    // to be in place before the scene loads and the advert starts.
    roots.insert(roots.begin(), release.path() + "/assets");
    auto releaseAds = std::make_unique<platform::LocalAdvertisement>(*other.engine);
    platform::LocalAdvertisement& releaseAdvert = *releaseAds;
    other.engine->services().setAdvertisement(std::move(releaseAds));
    other.loadJson(dialogScene("Level_04"));
    other.step();
    EXPECT_TRUE(releaseAdvert.isReady(""));
    EXPECT_FALSE(releaseAdvert.testMode());
}

TEST_F(GUIDialogsTest, QualityIsRestoredFromTheStoreAndTheDropDownStoresIt) {
    struct Case {
        int stored; // -1: nothing stored
        int engineLevel;
        int entry;
        int applied;
    };
    // Entry and quality level are different numbers: stored level 2 shows as entry 1, and level 5
    // as entry 2. With nothing stored, the engine's level 5 is kept and also written to the store.
    for (const Case& c : {Case{2, 5, 1, 2}, Case{3, 5, 0, 3}, Case{-1, 5, 2, 5}}) {
        if (c.stored < 0)
            world.engine->prefs().deleteKey("CustomQualityLevel");
        else
            world.engine->prefs().setInt("CustomQualityLevel", c.stored);
        // Set to 5 before each load, so an applied 2 or 3 must have come from the store.
        world.engine->time().setQualityLevel(c.engineLevel);
        open();
        auto* dropdown =
            world.path("GUI/Pause_GUI/Options/Dropdown")->getComponent<platform::Dropdown>();
        EXPECT_EQ(dropdown->value(), c.entry) << "stored " << c.stored;
        EXPECT_EQ(world.engine->time().qualityLevel(), c.applied) << "stored " << c.stored;
        EXPECT_EQ(world.engine->prefs().getInt("CustomQualityLevel"), c.applied)
            << "stored " << c.stored;
    }
    world.gui().ChangeQualitySettings(2);
    EXPECT_EQ(world.engine->time().qualityLevel(), 5);
    EXPECT_EQ(world.engine->prefs().getInt("CustomQualityLevel"), 5);
    // Entry 7 is outside the list, so the level set by the call before stays.
    world.gui().ChangeQualitySettings(7);
    EXPECT_EQ(world.engine->time().qualityLevel(), 5) << "an unknown entry does nothing";
}

TEST_F(GUIDialogsTest, SlidersShowStoredVolumesAndSetAndStoreNewOnes) {
    // Stored before open(), since the sliders take their positions while the scene loads.
    world.engine->prefs().setFloat("Sound_Volume", 0.3f);
    world.engine->prefs().setFloat("Music_Volume", 0.7f);
    open();
    auto* sound = world.path("GUI/Pause_GUI/Options/SoundSlider")->getComponent<platform::Slider>();
    auto* music = world.path("GUI/Pause_GUI/Options/MusicSlider")->getComponent<platform::Slider>();
    EXPECT_FLOAT_EQ(sound->value(), 0.3f);
    EXPECT_FLOAT_EQ(music->value(), 0.7f);
    sound->setValue(0.9f); // as a drag would
    EXPECT_FLOAT_EQ(world.engine->prefs().getFloat("Sound_Volume"), 0.9f);
    EXPECT_FLOAT_EQ(world.engine->sound().globalSoundsVolume(), 0.9f);
    // The other direction: setting the volume through the controller moves the slider too, besides
    // storing the value and passing it to the sound manager.
    world.gui().setMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(music->value(), 0.2f);
    EXPECT_FLOAT_EQ(world.engine->prefs().getFloat("Music_Volume"), 0.2f);
    EXPECT_FLOAT_EQ(world.engine->sound().globalMusicVolume(), 0.2f);
}

} // namespace
