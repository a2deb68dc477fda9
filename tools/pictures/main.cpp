// Makes the level carousel's pictures from the level scenes themselves: each level plays a few
// seconds with the autoplayer (so traffic is on the road and apart), then its world is drawn
// through the level's own camera without the interface, at twice the size and averaged down,
// into a small PNG.
//   tapstop_pictures OUT_DIR [--size WxH] [--seconds S] [LEVEL...]   (the catalogue's levels when
//   none)
// Needs a display (tools/level-pictures runs it under Xvfb when there is none).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/PrefKeys.h"
#include "frontend/GlContext.h"
#include "frontend/Renderer.h"
#include "frontend/Screenshot.h"
#include "levels/LevelCatalogue.h"
#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneManager.h"
#include "runner/GameSetup.h"
#include "runner/Options.h"
#include "runner/RunRecorder.h"
#include "runner/TouchFeeder.h"

namespace {

using tapstop::frontend::Renderer;

struct Settings {
    std::string out;
    int width = 424;
    int height = 280;
    // A level opens with one vehicle; by then the second job's are on the road too.
    double seconds = 18.0;
    std::vector<std::string> levels;
};

// Averages each 2 x 2 block of RGBA pixels: a picture this small needs its edges smoothed.
std::vector<std::uint8_t> halved(const std::vector<std::uint8_t>& rgba, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width / 2) * (height / 2) * 4);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum +=
                            rgba[(static_cast<std::size_t>(2 * y + dy) * width + 2 * x + dx) * 4 +
                                 c];
                out[(static_cast<std::size_t>(y) * (width / 2) + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

// Plays the level with the autoplayer's taps on a stepped clock, with its help already seen.
void play(platform::Engine& engine, const tapstop::Options& options, const std::string& level) {
    for (const char* key : PrefKeys::kHelpShownKeys)
        engine.prefs().setInt(key, 1);
    tapstop::RunRecorder recorder(engine, "");
    tapstop::TouchFeeder feeder(engine, recorder, options, {});
    engine.activateScene(engine.scenes().build(level));
    constexpr double kFrame = 1.0 / 30.0;
    for (int i = 0; i * kFrame < options.seconds; ++i) {
        engine.steppedClock()->advance(kFrame);
        feeder.beforeFrame();
        engine.frame();
    }
}

bool picture(Renderer& renderer, const Settings& s, const std::string& level) {
    tapstop::Options options;
    options.seed = 3;
    options.dataDir = (std::filesystem::temp_directory_path() / "tapstop-pictures").string();
    std::filesystem::remove_all(options.dataDir);
    options.width = s.width * 2;
    options.height = s.height * 2;
    options.autoplay = true;
    options.seconds = s.seconds;
    auto engine = tapstop::makeGameEngine(options, nullptr, nullptr);
    play(*engine, options, level);
    // The world alone: the heads-up layer and dialogs belong to play, not to the picture.
    if (platform::Object* gui = engine->scene().find("GUI"))
        gui->setActive(false);
    const auto pixels = renderer.renderToPixels(*engine, options.width, options.height);
    std::string error;
    const std::string file = s.out + "/" + level + ".png";
    if (!tapstop::frontend::writePng(file, s.width, s.height,
                                     halved(pixels, options.width, options.height), error)) {
        std::cerr << error << "\n";
        return false;
    }
    std::cout << file << "\n";
    return true;
}

// The runner's own rows for --size and --seconds, so both read and check them alike.
bool parse(int argc, char** argv, Settings& s, std::string& error) {
    tapstop::Options o;
    o.width = s.width;
    o.height = s.height;
    o.seconds = s.seconds;
    std::vector<std::string> positional;
    if (!tapstop::parseSomeOptions(std::vector<std::string>(argv + 1, argv + argc),
                                   {"--size", "--seconds"}, o, positional, error))
        return false;
    // Drawn at twice the size: larger would outgrow what the hidden window takes.
    if (o.width > 2048 || o.height > 2048) {
        error = "option --size takes at most 2048x2048 here";
        return false;
    }
    if (positional.empty()) {
        error = "no OUT_DIR given";
        return false;
    }
    s.width = o.width;
    s.height = o.height;
    s.seconds = o.seconds;
    s.out = positional.front();
    // No level named: the catalogue's, once the engine is there to read it.
    s.levels.assign(positional.begin() + 1, positional.end());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Settings s;
    std::string error;
    if (!parse(argc, argv, s, error)) {
        std::cerr << "tapstop_pictures: " << error << "\n"
                  << "usage: tapstop_pictures OUT_DIR [options] [LEVEL...]\n"
                  << tapstop::optionLines({"--size", "--seconds"});
        return 2;
    }
    tapstop::frontend::GlContextSettings window;
    window.hidden = true;
    window.width = s.width * 2;
    window.height = s.height * 2;
    auto gl = tapstop::frontend::GlContext::create(window, error);
    if (!gl) {
        std::cerr << error << "\n";
        return 1;
    }
    std::filesystem::create_directories(s.out);
    Renderer renderer;
    try {
        if (s.levels.empty()) {
            platform::Engine catalogueEngine;
            for (const LevelEntry& level : LevelCatalogue::of(catalogueEngine).entries())
                s.levels.push_back(level.Name);
        }
        for (const std::string& level : s.levels)
            if (!picture(renderer, s, level))
                return 1;
    } catch (const platform::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    return 0;
}
