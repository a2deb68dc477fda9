/*
 * Builds a folder of scenes, templates and tap files, most of them broken in one particular way,
 * and starts the real executable on them. Bad input is expected to end with status 2, failed
 * output with status 1. Every run works inside the test's temporary folder, so relative paths,
 * messages and leftover files can be checked there. The pipe test adds FIFOs in places where
 * regular files belong, under a timeout.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Binary mode, so that the bytes are compared exactly as they are on disk.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates missing parent folders and replaces an existing file; the unnamed stream is closed when
// the statement ends.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A scene whose objects nest `levels` deep through "children".
std::string nested(int levels) {
    // For 2 levels this gives {"children": [{"children": []}]} inside the objects array: all the
    // openings first, then as many closings.
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += R"({"children": [)";
    for (int i = 0; i < levels; ++i)
        s += "]}";
    return R"({"objects": [)" + s + "]}";
}

// Hostile data and command lines, each run by the real executable: the exit status, the one
// line that names what was wrong, and an old trace file left as it was.
class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's in place, so it needs a buffer it may change,
        // and the string then holds the folder's path.
        std::string pattern = (fs::temp_directory_path() / "tapstop-hostile-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        const fs::path scenes = dir / "assets/scenes";
        const fs::path templates = dir / "assets/templates";
        put(scenes / "Smoke.json", R"({"objects": [{"name": "Box"}]})");
        // 1e999 is valid JSON text but too large for a double.
        put(scenes / "Huge.json", R"({"objects": [{"transform": {"position": [1e999, 0, 0]}}]})");
        // The scene itself is in order; the bad number is in the template, and the message has to
        // name that file.
        put(scenes / "PlacesTiny.json", R"({"objects": [{"template": "Tiny"}]})");
        put(templates / "Tiny.json", R"({"name": "Tiny", "transform": {"scale": -1e999}})");
        // Fits a double but no 32-bit integer.
        put(scenes / "FloatLayer.json", R"({"objects": [{"layer": 1e300}]})");
        // 2^32 + 3: cut down to 32 bits it would pass for layer 3, so the range has to be checked
        // before the conversion.
        put(scenes / "WideLayer.json", R"({"objects": [{"layer": 4294967299}]})");
        put(scenes / "Layer32.json", R"({"objects": [{"layer": 32}]})");
        // Still finite as a float, so only the limit on the rate can refuse it.
        put(scenes / "Sparks.json", R"({"objects": [{"components": [
            {"type": "ParticleSystem", "emissionRate": 3e38}]}]})");
        put(scenes / "Swarm.json", R"({"objects": [{"components": [
            {"type": "ParticleSystem", "emissionRate": 1e8, "maxParticles": 2147483647}]}]})");
        // Each level adds an object and an array, so 100000 levels go far past the limit of 512
        // nested containers.
        put(scenes / "Deep.json", nested(100000));
        // 200 levels make 402 nested containers, the outer two included. That stays under 512, so
        // this scene reaches the separate limit of 128 nested objects.
        put(scenes / "Deepish.json", nested(200));
        // Twenty templates, each placing the next four times: 4^20 objects unless refused.
        put(scenes / "Bomb.json", R"({"objects": [{"template": "Bomb0"}]})");
        for (int i = 0; i < 20; ++i) {
            const std::string next = R"({"template": "Bomb)" + std::to_string(i + 1) + R"("})";
            // The template with index 19 is a plain leaf and ends the chain, so every template
            // named exists and only the number of objects is at fault.
            put(templates / ("Bomb" + std::to_string(i) + ".json"),
                i == 19 ? R"({"name": "Leaf"})"
                        : R"({"children": [)" + next + "," + next + "," + next + "," + next + "]}");
        }
        // Few objects with thousands of components each: 200 copies of 4000 lights.
        std::string lights;
        for (int i = 0; i < 4000; ++i)
            lights += std::string(i ? "," : "") + R"({"type": "Light"})";
        put(templates / "Lights.json", R"({"components": [)" + lights + "]}");
        std::string copies;
        // 200 objects are far below the limit of 50000, but they bring 800000 components, so it is
        // the limit on template values that has to stop them.
        for (int i = 0; i < 200; ++i)
            copies += std::string(i ? "," : "") + R"({"template": "Lights"})";
        put(scenes / "LightBomb.json", R"({"objects": [)" + copies + "]}");
        put(dir / "taps.txt", "0.1 640 360\n");
        // 1e39 is beyond the largest float, about 3.4e38, though a double holds it.
        put(dir / "far-taps.txt", "0.1 1e39 360\n");
        // One byte more than 1 MiB.
        put(dir / "big-taps.txt", std::string((1u << 20) + 1, '#'));
        // Known content, so that any write to the old trace shows.
        put(dir / "old.jsonl", "old trace\n");
        fs::create_directories(dir / "a-folder");
    }
    void TearDown() override { fs::remove_all(dir); }

    struct Result {
        int status;
        std::string err;
    };
    // `prefix` goes before the executable (a timeout, an environment).
    Result run(const std::string& args, const std::string& out = "",
               const std::string& prefix = "") {
        // The command changes into the test folder first, so relative names in the arguments mean
        // files there. A data folder is added unless the arguments name one, which keeps the runs
        // out of the user's own. The assets variable stands before the prefix, so programs such as
        // timeout and env pass it on to the game.
        const std::string cmd =
            "cd '" + dir.string() + "' && TAPSTOP_ASSETS='" + (dir / "assets").string() + "' " +
            prefix + "'" + binary() + "' " +
            (args.find("--data-dir") == std::string::npos ? "--data-dir data " : "") + args + " >" +
            (out.empty() ? "out.txt" : out) + " 2>err.txt";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "err.txt")};
    }
    static std::string binary() {
        const char* d = std::getenv("TAPSTOP_BINARY_DIR");
        return std::string(d ? d : ".") + "/tapstop";
    }
    // Files the runner may have left beside its outputs.
    int leftovers() const {
        // Counts names with ".tmp-" directly in the test folder, where the outputs of these runs
        // go; subfolders are not searched.
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            n += e.path().filename().string().find(".tmp-") != std::string::npos;
        return n;
    }

    fs::path dir;
};

TEST_F(HostileInputTest, BadDataAndOptionsExitWithOneLineAndTouchNoOldFile) {
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    // Each of these runs names the old trace as its output, so a refusal that comes after the file
    // was opened for writing would show in its content.
    const std::string h = "--headless --seconds 1 --trace old.jsonl ";
    // Deep stands here twice because one line of error must hold both the place and the reason.
    // The two bytes that printf makes, 377 and 376 octal, occur in no UTF-8 text. /dev/zero would
    // never come to an end if it were read.
    const Case cases[] = {
        {h + "--scene Huge", 2, "scenes/Huge.json: /objects/0/transform/position/0: number 1e999"},
        {h + "--scene PlacesTiny", 2, "templates/Tiny.json: /transform/scale: number -1e999"},
        {h + "--scene FloatLayer", 2,
         "/objects/0/layer: value 1e+300 is outside the range -2147483648 to 2147483647"},
        {h + "--scene WideLayer", 2, "/objects/0/layer: value 4294967299 is outside the range"},
        {h + "--scene Layer32", 2, "/objects/0/layer: layer 32 is outside 0 to 31"},
        {h + "--scene Sparks", 2,
         "/objects/0/components/0/emissionRate: value 3e+38 is outside 0 to 1000"},
        {h + "--scene Swarm", 2,
         "/objects/0/components/0/emissionRate: value 100000000.0 is outside"},
        {h + "--scene Deep", 2, "scenes/Deep.json: /objects/0/children/0/"},
        {h + "--scene Deep", 2, "containers nest more than 512 deep"},
        {h + "--scene Deepish", 2, "objects nest more than 128 deep"},
        {h + "--scene Bomb", 2, "more than 50000 objects in one scene"},
        {h + "--scene LightBomb", 2,
         "templates/Lights.json: /: more than 1000000 values of template data in one scene"},
        {h + "--scene \"$(printf '\\377\\376')\"", 2, "option --scene takes a name in UTF-8"},
        {h + "--scene Smoke --data-dir ''", 2, "option --data-dir needs a value, not an empty one"},
        {h + "--scene Smoke --taps a-folder", 2, "a-folder: not a regular file"},
        {h + "--scene Smoke --taps /dev/zero", 2, "/dev/zero: not a regular file"},
        {h + "--scene Smoke --taps big-taps.txt", 2, "larger than 1 MiB"},
        {h + "--scene Smoke --taps far-taps.txt", 2, "far-taps.txt:1: expected \"T X Y\""},
        {"--headless --scene Smoke --taps taps.txt --trace taps.txt", 2,
         "taps.txt: is also an input of the run"},
        {"--headless --seconds 1e18 --trace old.jsonl", 2, "option --seconds takes at most 86400"},
        {"--trace old.jsonl --screenshot missing/shot.png", 2,
         "missing/shot.png: the folder missing does not exist"},
        {"--headless --trace old.jsonl --scene NoSuchScene", 2, "not in the scene list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Exactly one newline: a second message or a trace of the failure on further lines would
        // fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(slurp(dir / "old.jsonl"), "old trace\n");
        // Matters for the case whose trace option names the taps file itself: the run must refuse
        // before it overwrites its own input.
        EXPECT_EQ(slurp(dir / "taps.txt"), "0.1 640 360\n");
        // The folder is shared by all the cases, so a file left by one also fails those after it.
        EXPECT_EQ(leftovers(), 0);
    }
}

// A pipe where the game expects a file would block an open() for ever: each is refused or
// passed over, never waited on (the timeout turns a hang into a failure).
TEST_F(HostileInputTest, APipeInPlaceOfAFileNeverBlocksTheGame) {
    // The assertion leaves only the lambda when mkfifo fails; the failure is recorded and the test
    // goes on.
    auto pipeAt = [](const fs::path& p) {
        fs::create_directories(p.parent_path());
        ASSERT_EQ(mkfifo(p.c_str(), 0600), 0) << p;
    };
    pipeAt(dir / "pipe-taps");
    pipeAt(dir / "assets/scenes/PipeScene.json");
    pipeAt(dir / "assets/templates/PipeTemplate.json");
    // A regular scene file, so the pipe is met only when the template is loaded.
    put(dir / "assets/scenes/PlacesPipe.json", R"({"objects": [{"template": "PipeTemplate"}]})");
    pipeAt(dir / "pipe-data/tapstop.sqlite");
    pipeAt(dir / "config-home/tapstop/services.json");
    pipeAt(dir / "window-data/programs.cache");
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    // When the 60 seconds are up, timeout ends with status 124, which no case expects. The config
    // folder is redirected so that the piped services file is found instead of the user's own.
    const std::string h =
        "timeout 60 env XDG_CONFIG_HOME='" + (dir / "config-home").string() + "' ";
    // Pipes the run depends on, such as taps, scene, template or database, are refused with status
    // 2. For the optional services file the status is 0, but the message is still expected.
    const Case cases[] = {
        {"--headless --seconds 1 --scene Smoke --taps pipe-taps", 2,
         "pipe-taps: not a regular file"},
        {"--headless --seconds 1 --scene PipeScene", 2, "PipeScene"},
        {"--headless --seconds 1 --scene PlacesPipe", 2, "PipeTemplate"},
        {"--headless --seconds 1 --scene Smoke --data-dir pipe-data", 2,
         "pipe-data/tapstop.sqlite\" is not a regular file"},
        // The user's own services file only adds a key: the game plays on without it.
        {"--headless --seconds 1 --scene Level_01", 0,
         "config-home/tapstop/services.json: not a regular file (a pipe)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run(c.args, "", h);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The window's cache of shader programs: passed over, and the window draws.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display for the window case";
    // No --headless here, so that the run opens a window and comes to the shader cache.
    const Result r = run("--scene Smoke --seconds 1 --data-dir window-data", "", h);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(HostileInputTest, FailedWritesOfTraceAndReportAreErrors) {
    // /dev/full takes no byte: the write fails as on a full disk.
    Result r = run("--headless --scene Smoke --seconds 1 --trace /dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/dev/full: cannot be written"), std::string::npos) << r.err;

    // Here the shell sends standard output to /dev/full, so it is the report that fails and not
    // the trace.
    r = run("--headless --scene Smoke --seconds 1 --report", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the report cannot be written"), std::string::npos) << r.err;

    // The counterpart to the refused runs: the same old trace is replaced once a run succeeds, and
    // no temporary file stays behind.
    r = run("--headless --scene Smoke --seconds 1 --trace old.jsonl");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(slurp(dir / "old.jsonl").find(R"("ev":"scene")"), std::string::npos)
        << "a finished run replaces the old trace";
    EXPECT_EQ(leftovers(), 0);
}

} // namespace
