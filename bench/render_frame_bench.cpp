// Frame time of the renderer at 1280 x 720 for a level-sized scene: 40 vehicles (a body and a
// cabin each), ground, roads, 10 buildings, 10 trees and a full interface. Run under
// `xvfb-run -a -s "-screen 0 1280x720x24"` for Mesa's software GLES. With
// TAPSTOP_BENCH_SCREENSHOT=<file.png> the scene is also written out once, to look at.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "frontend/Gl.h"
#include "frontend/GlContext.h"
#include "frontend/Renderer.h"
#include "frontend/Screenshot.h"
#include "platform/PlatformComponents.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"
#include "support/AllocationCounter.h"

namespace {
namespace frontend = tapstop::frontend;
using nlohmann::json;

// The same size goes to the window, the engine's screen size and every render call, so the
// interface is laid out for the picture that is drawn.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

json component(const char* type) {
    return json{{"type", type}};
}

// Has no parameter for castShadow; a mesh that needs it gets the key added afterwards or is
// written out in full, as the roads in levelScene() do.
json mesh(const char* shape, json size, json color, json offset = json::array({0, 0, 0})) {
    return json{{"type", "MeshRenderer"},
                {"shape", shape},
                {"size", size},
                {"color", color},
                {"offset", offset}};
}

// Components and children are JSON arrays, and a child's position is relative to its parent, as
// with the cabins on the cars. Further keys, such as the camera's tag, are set on the returned
// object by the caller.
json object(const std::string& name, json position, json rotation, json components,
            json children = json::array()) {
    return json{{"name", name},
                {"transform", {{"position", position}, {"rotation", rotation}}},
                {"components", components},
                {"children", children}};
}

// The pivot defaults to the rectangle's centre; only the notification passes its own, the corner
// 0, 0.
json rect(json anchorMin, json anchorMax, json position, json size,
          json pivot = json::array({0.5, 0.5})) {
    return json{{"type", "RectTransform"},      {"anchorMin", anchorMin}, {"anchorMax", anchorMax},
                {"anchoredPosition", position}, {"sizeDelta", size},      {"pivot", pivot}};
}

json text(const std::string& s, float size, const char* alignment,
          json color = json::array({1, 1, 1, 1}), bool bold = false) {
    return json{{"type", "Text"},         {"text", s},      {"fontSize", size},
                {"alignment", alignment}, {"color", color}, {"bold", bold}};
}

// Builds the whole scene as one JSON document with fixed numbers and no randomness, so each run
// draws the same picture. The world's objects come first and the interface last, as a single GUI
// object whose children are its panels.
json levelScene() {
    json objects = json::array();
    objects.push_back(object(
        "Main Camera", {0, 24, -30}, {38, 0, 0},
        {{{"type", "Camera"}, {"fieldOfView", 50}, {"backgroundColor", {0.62, 0.78, 0.92, 1}}}}));
    objects.back()["tag"] = "MainCamera";
    objects.push_back(
        object("Sun", {0, 10, 0}, {50, -35, 0},
               {{{"type", "Light"}, {"intensity", 1.0}, {"ambientColor", {0.45, 0.48, 0.55, 1}}}}));
    objects.push_back(object("Ground", {0, 0, 0}, {0, 0, 0},
                             {mesh("plane", {140, 1, 140}, {0.36, 0.62, 0.30, 1})}));
    // The heights are staggered so that no two visible road surfaces share a plane and flicker.
    // This road is 0.04 thick around y = 0.02, so its top is at 0.04; RoadZ, raised by 0.001, tops
    // out at 0.041 where they cross; the 0.05 thick centre line reaches 0.045 and stays above
    // both.
    objects.push_back(object("RoadX", {0, 0.02, 0}, {0, 0, 0},
                             {mesh("box", {140, 0.04, 12}, {0.24, 0.25, 0.28, 1}),
                              {{"type", "MeshRenderer"},
                               {"castShadow", false},
                               {"shape", "box"},
                               {"size", {140, 0.05, 0.3}},
                               {"color", {0.95, 0.95, 0.9, 1}}}}));
    // Index 0 is the road surface, the first component in the list above; the centre line carries
    // its own flag. This has to run before the next push_back, while back() is still RoadX.
    objects.back()["components"][0]["castShadow"] = false;
    objects.push_back(object("RoadZ", {0, 0.021, 0}, {0, 0, 0},
                             {{{"type", "MeshRenderer"},
                               {"shape", "box"},
                               {"size", {12, 0.04, 140}},
                               {"color", {0.24, 0.25, 0.28, 1}},
                               {"castShadow", false}}}));
    const json palette[] = {{0.85, 0.15, 0.12, 1}, {0.1, 0.35, 0.85, 1}, {0.95, 0.75, 0.1, 1},
                            {0.92, 0.92, 0.95, 1}, {0.15, 0.6, 0.3, 1},  {0.5, 0.2, 0.6, 1}};
    // Even cars go on the road along X and odd ones on the road along Z, while every second pair
    // changes lane, so each of the four lanes gets ten cars spaced 10 m apart.
    for (int i = 0; i < 40; ++i) {
        const bool alongX = i % 2 == 0;
        const float lane = (i / 2) % 2 == 0 ? -3.0f : 3.0f;
        // The division i / 4 is meant to be whole: it moves each group of four on by 10 m, and the
        // remainder spreads the group by 2.5 m. Car 7 gets -48 + 10 + 7.5 = -30.5 in the lane at x
        // = 3; the last car ends at 49.5.
        const float along = -48.0f + static_cast<float>((i / 4) * 10 + (i % 4) * 2.5f);
        // The body is 1 m tall around y = 0.7, so it spans 0.2 to 1.2. The cabin, 0.7 tall and
        // 0.85 above the body's centre, spans 1.2 to 1.9 and so sits right on the roof.
        json position = alongX ? json{along, 0.7, lane} : json{lane, 0.7, along};
        json body = mesh("box", {1.9, 1.0, 4.2}, palette[i % 6]);
        json cabin = object("Cabin", {0, 0.85, -0.3}, {0, 0, 0},
                            {mesh("box", {1.7, 0.7, 2.2}, {0.75, 0.85, 0.95, 1})});
        objects.push_back(
            object("Car" + std::to_string(i), position, {0, alongX ? 90 : 0, 0}, {body}, {cabin}));
    }
    for (int i = 0; i < 10; ++i) {
        const float x = -50.0f + static_cast<float>(i) * 11.0f;
        // The remainder mixes the heights without a random source: 6, 12, 18, 9 and 15 m, then the
        // same five again. Placing the box at half its height stands it on the ground.
        const float h = 6.0f + static_cast<float>((i * 7) % 5) * 3.0f;
        objects.push_back(object("Building" + std::to_string(i), {x, h * 0.5, 22 + (i % 3) * 4},
                                 {0, 0, 0},
                                 {mesh("box", {8, h, 8}, {0.78 - 0.04 * (i % 3), 0.72, 0.66, 1})}));
    }
    for (int i = 0; i < 10; ++i) {
        const float x = -45.0f + static_cast<float>(i) * 10.0f;
        // A child of the trunk's object. The trunk's mesh is shifted up by half its height of 3,
        // which keeps the tree's own origin on the ground, so the crown's 2.8 counts from there.
        json crown = object("Crown", {0, 2.8, 0}, {0, 0, 0},
                            {mesh("sphere", {2.6, 2.6, 2.6}, {0.2, 0.5, 0.2, 1})});
        objects.push_back(
            object("Tree" + std::to_string(i), {x, 0, -12}, {0, 0, 0},
                   {mesh("cylinder", {0.5, 3, 0.5}, {0.45, 0.3, 0.18, 1}, {0, 1.5, 0})}, {crown}));
    }
    objects.push_back(object("Sign", {8, 4, 8}, {0, 0, 0},
                             {{{"type", "TextMesh"},
                               {"text", "TAPSTOP"},
                               {"characterSize", 2},
                               {"color", {1, 0.9, 0.2, 1}}}}));

    json gui = object("GUI", {0, 0, 0}, {0, 0, 0}, {component("Canvas")});
    // A reference into gui, so every panel pushed below lands in gui's own children array.
    json& ui = gui["children"];
    ui.push_back(object("ScorePanel", {0, 0, 0}, {0, 0, 0},
                        {rect({0.5, 1}, {0.5, 1}, {0, -50}, {360, 80}),
                         {{"type", "Image"}, {"color", {0, 0, 0, 0.45}}, {"cornerRadius", 20}}},
                        {object("Score", {0, 0, 0}, {0, 0, 0},
                                {rect({0, 0}, {1, 1}, {0, 0}, {0, 0}),
                                 text("Score: 12 400", 44, "MiddleCenter", {1, 1, 1, 1}, true)})}));
    ui.push_back(object("PauseBtn", {0, 0, 0}, {0, 0, 0},
                        {rect({1, 1}, {1, 1}, {-60, -60}, {84, 84}),
                         {{"type", "Image"},
                          {"color", {0.98, 0.76, 0.15, 1}},
                          {"cornerRadius", 42},
                          {"outlineColor", {0.4, 0.25, 0, 1}},
                          {"outlineWidth", 4}},
                         component("Button")},
                        {object("Icon", {0, 0, 0}, {0, 0, 0},
                                {rect({0, 0}, {1, 1}, {0, 0}, {0, 0}),
                                 text("II", 40, "MiddleCenter", {0.3, 0.2, 0, 1}, true)})}));
    // Collected apart and handed over when Pause_GUI is made further down; a child added after
    // that point would not be in the scene.
    json dialogChildren = json::array();
    dialogChildren.push_back(
        object("Title", {0, 0, 0}, {0, 0, 0},
               {rect({0, 1}, {1, 1}, {0, -50}, {0, 70}),
                text("Paused", 52, "MiddleCenter", {0.15, 0.15, 0.2, 1}, true)}));
    dialogChildren.push_back(
        object("Info", {0, 0, 0}, {0, 0, 0},
               {rect({0, 1}, {1, 1}, {0, -140}, {-60, 80}),
                text("Tap a car to stop it. Tap it again to let it go — don't let two "
                     "cars crash!",
                     26, "UpperCenter", {0.2, 0.2, 0.25, 1})}));
    dialogChildren.push_back(object("MusicLabel", {0, 0, 0}, {0, 0, 0},
                                    {rect({0, 0.5}, {0, 0.5}, {140, 10}, {200, 40}),
                                     text("Music", 28, "MiddleLeft", {0.2, 0.2, 0.25, 1})}));
    dialogChildren.push_back(object("Music", {0, 0, 0}, {0, 0, 0},
                                    {rect({0.5, 0.5}, {0.5, 0.5}, {70, 10}, {300, 40}),
                                     {{"type", "Slider"}, {"value", 0.65}}}));
    dialogChildren.push_back(object("Quality", {0, 0, 0}, {0, 0, 0},
                                    {rect({0.5, 0.5}, {0.5, 0.5}, {70, -60}, {300, 56}),
                                     {{"type", "Image"},
                                      {"color", {0.95, 0.95, 0.97, 1}},
                                      {"cornerRadius", 8},
                                      {"outlineColor", {0.6, 0.6, 0.65, 1}},
                                      {"outlineWidth", 2}},
                                     {{"type", "Dropdown"},
                                      {"options", {"Fastest", "Simple", "Beautiful"}},
                                      {"value", 1},
                                      {"fontSize", 28}}}));
    const char* buttons[] = {"Resume", "Menu"};
    // The first button is the green one to the left, the second the red one to the right. Their
    // centres are 260 apart and each is 220 wide, which leaves a gap of 40.
    for (int i = 0; i < 2; ++i)
        dialogChildren.push_back(
            object(buttons[i], {0, 0, 0}, {0, 0, 0},
                   {rect({0.5, 0}, {0.5, 0}, {i == 0 ? -130 : 130, 70}, {220, 76}),
                    {{"type", "Image"},
                     {"color", i == 0 ? json{0.2, 0.65, 0.3, 1} : json{0.85, 0.3, 0.25, 1}},
                     {"cornerRadius", 18}},
                    component("Button")},
                   {object("Label", {0, 0, 0}, {0, 0, 0},
                           {rect({0, 0}, {1, 1}, {0, 0}, {0, 0}),
                            text(buttons[i], 34, "MiddleCenter", {1, 1, 1, 1}, true)})}));
    ui.push_back(object("Pause_GUI", {0, 0, 0}, {0, 0, 0},
                        {rect({0.5, 0.5}, {0.5, 0.5}, {0, -20}, {640, 480}),
                         {{"type", "Image"},
                          {"color", {1, 1, 1, 0.93}},
                          {"cornerRadius", 28},
                          {"outlineColor", {0.2, 0.2, 0.3, 0.6}},
                          {"outlineWidth", 3}}},
                        dialogChildren));
    ui.push_back(object(
        "Notification", {0, 0, 0}, {0, 0, 0},
        {rect({0, 0}, {0, 0}, {40, 40}, {520, 70}, {0, 0}),
         {{"type", "Image"}, {"color", {0.1, 0.1, 0.15, 0.8}}, {"cornerRadius", 12}}},
        {object("Msg", {0, 0, 0}, {0, 0, 0},
                {rect({0, 0}, {1, 1}, {0, 0}, {-30, 0}),
                 text("You have unlocked new levels", 30, "MiddleLeft", {1, 0.9, 0.4, 1})})}));
    // Copies gui, so all changes made through ui must come before this line.
    objects.push_back(gui);
    return json{{"objects", objects}};
}

// Sets up everything a render needs, in an order that matters: the GL context first, then the
// engine with the scene loaded and one frame played, and the renderer last. When no context can be
// made it stops early with engine and renderer null and the reason in error, so users must test gl
// first.
struct Fixture {
    Fixture() {
        frontend::GlContextSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.resizable = false;
        gl = frontend::GlContext::create(settings, error);
        if (!gl)
            return;
        platform::EngineSettings es;
        // The engine keeps time by this clock, which moves only when advanced by hand, so the
        // scene does not depend on how fast the machine is.
        es.clock = &clock;
        engine = std::make_unique<platform::Engine>(std::move(es));
        platform::registerPlatformComponents(engine->scenes().registry());
        engine->activateScene(engine->scenes().loader().loadJson("Bench", levelScene(), "<bench>"));
        engine->setScreenSize(kWidth, kHeight);
        clock.advance(1.0 / 30.0);
        // The only engine frame played: the benchmark then draws this same state again and again,
        // and so measures the renderer without game logic or physics.
        engine->frame();
        renderer = std::make_unique<frontend::Renderer>();
        // Done here, in the constructor, so the picture is written at most once per process and
        // outside any timed loop. A failed write is only printed; the benchmark still runs.
        if (const char* path = std::getenv("TAPSTOP_BENCH_SCREENSHOT")) {
            std::string e;
            if (!frontend::writePng(path, kWidth, kHeight,
                                    renderer->renderToPixels(*engine, kWidth, kHeight), e))
                fprintf(stderr, "%s\n", e.c_str());
        }
    }
    std::string error;
    // Declared before engine, which holds its address, so that it is destroyed after it.
    platform::SteppedClock clock;
    // Declared before renderer for the same reason: members are destroyed in reverse order, so the
    // context is still there while the renderer goes.
    std::unique_ptr<frontend::GlContext> gl;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<frontend::Renderer> renderer;
};

// Built on the first call and shared by all quality levels and by the repeated calls with which
// the benchmark library settles its iteration count. A failed context is not tried again; each
// call then finds gl null.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_RenderFrame(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.gl) {
        state.SkipWithError(("no display: " + f.error).c_str());
        return;
    }
    // Set before the first render below, so that what this level needs is made outside the timed
    // loop.
    f.engine->time().setQualityLevel(static_cast<int>(state.range(0)));
    // A first frame at this quality makes its buffers; the rest are counted.
    f.renderer->render(*f.engine, 0, kWidth, kHeight);
    // Waits for the untimed frame, whose pending work would otherwise be charged to the first
    // timed one.
    glFinish();
    const long before = bench::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        f.renderer->render(*f.engine, 0, kWidth, kHeight);
        // The software renderer works when asked to finish; the frame is done only then.
        glFinish();
        ++frames;
    }
    // The renderer's own (through operator new); the driver's are not seen.
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocationCount() - before) /
                                         static_cast<double>(std::max(frames, 1L));
}
// The three arguments arrive one at a time as state.range(0), giving a separate result for each
// quality level.
BENCHMARK(BM_RenderFrame)
    ->ArgName("quality")
    ->Arg(0)
    ->Arg(2)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
