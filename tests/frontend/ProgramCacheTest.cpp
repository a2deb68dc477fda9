/*
 * Starts the window's renderer on program cache files in various states and checks that the
 * picture stays the same whichever way its programs were made. SetUp draws a reference picture
 * with the suite's own renderer; startAndDraw then plays one start on the file at path_, from
 * reading it to saving it. The tests put chosen bytes at that path, start once or twice, and look
 * at both the picture and the file left behind.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "RenderTestSupport.h"
#include "frontend/ProgramBinaryFile.h"
#include "frontend/ProgramCache.h"
#include "frontend/ShaderProgram.h"
#include "platform/core/Log.h"

namespace tapstop::test {
namespace {

using frontend::ProgramBinaryFile;
using frontend::ProgramCache;

constexpr int kWidth = 160;
constexpr int kHeight = 90;

// GLSL ES 3.00 wants the version directive on the very first line, so the raw string must not
// begin with a line break.
constexpr const char* kProbeVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); })";
constexpr const char* kProbeFragment = R"(#version 300 es
precision mediump float;
out vec4 outColor;
void main() { outColor = vec4(1.0); })";

// A file that cannot be opened gives an empty string, which decode refuses like any other bad
// cache.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // anyone opens the file again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ProgramCacheTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped())
            return;
        // Asked only after the base set-up, as the answer comes from the driver and needs a
        // graphics context.
        if (!ProgramCache("/unused").enabled())
            GTEST_SKIP() << "the driver offers no program binary format: the cache is off";
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tapstop-programs-XXXXXX").string();
        // mkdtemp replaces the X's in place. dir_ is set only once the folder exists, so it stays
        // empty after a skip or a failure.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/programs.cache";
        world_.load(testScene().dump());
        world_.step();
        reference_ = renderer_->renderToPixels(*world_.engine, kWidth, kHeight);
    }
    void TearDown() override {
        // TearDown also runs after a set-up that skipped or failed, when there is no folder to
        // remove.
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }
    // A start of the window's renderer on the cache file as it is, and its first picture.
    std::vector<std::uint8_t> startAndDraw() {
        // Declared before the renderer, which is given a pointer to it, and so destroyed after it.
        ProgramCache cache(path_);
        frontend::Renderer renderer(&cache);
        auto pixels = renderer.renderToPixels(*world_.engine, kWidth, kHeight);
        // Saved after drawing, so that programs made as late as the first picture are kept too.
        cache.save();
        return pixels;
    }
    // The cache as a later start reads it.
    std::optional<ProgramBinaryFile> cacheFile() const {
        return ProgramBinaryFile::decode(readFile(path_));
    }

    TestWorld world_;
    std::string dir_;
    std::string path_;
    std::vector<std::uint8_t> reference_;
};

TEST_F(ProgramCacheTest, ALaterStartLinksFromTheCacheAndDrawsTheSame) {
    // No file exists yet, so this start has to compile everything.
    EXPECT_EQ(startAndDraw(), reference_);
    const auto written = cacheFile();
    ASSERT_TRUE(written);
    // The number follows the renderer: a program added or removed there changes it here and in the
    // bad-cache test.
    EXPECT_EQ(written->programs.size(), 7u) << "every program of the renderer is kept";
    const std::string firstBytes = readFile(path_);

    EXPECT_EQ(startAndDraw(), reference_) << "the cached binaries draw what the sources drew";
    EXPECT_EQ(readFile(path_), firstBytes) << "a start that compiled nothing writes nothing";
}

TEST_F(ProgramCacheTest, OnlyTheSameSourcesFindTheirProgram) {
    {
        // The block ends this cache before another opens the file, so the program found below
        // comes from disk and not from memory.
        ProgramCache cache(path_);
        frontend::ShaderProgram probe("probe", kProbeVertex, kProbeFragment, &cache);
        cache.save();
    }
    ProgramCache cache(path_);
    const GLuint same =
        cache.link("probe", frontend::programSourceKey(kProbeVertex, kProbeFragment));
    EXPECT_NE(same, 0u);
    // link hands over a program object that the caller deletes; 0 stands for none found.
    glDeleteProgram(same);
    // Even an added comment makes a different text and so a different key.
    const std::string edited = std::string(kProbeFragment) + "\n// edited";
    EXPECT_EQ(cache.link("probe", frontend::programSourceKey(kProbeVertex, edited)), 0u)
        << "an edited shader is compiled again";
    // The key matches but the name does not, and both are needed.
    EXPECT_EQ(cache.link("other", frontend::programSourceKey(kProbeVertex, kProbeFragment)), 0u);
}

TEST_F(ProgramCacheTest, ABadCacheIsIgnoredAndWrittenAnew) {
    startAndDraw();
    const std::string good = readFile(path_);
    // Dereferencing relies on the start above having left a readable cache.
    ProgramBinaryFile foreign = *cacheFile();
    foreign.driver = "Another vendor\nAnother renderer\nOpenGL ES 3.2";
    // Well formed and for this driver, but the binaries are not the driver's: only the driver
    // can tell, and it must refuse them.
    ProgramBinaryFile refused = *cacheFile();
    // Sizes are kept and encode sums the new bytes, so the file itself decodes without complaint.
    for (auto& p : refused.programs)
        p.binary = std::string(p.binary.size(), '\x5a');
    ProgramBinaryFile stale = *cacheFile();
    // Flipping the lowest bit makes each key differ from that of its sources, while the binaries
    // stay good.
    for (auto& p : stale.programs)
        p.sourceKey ^= 1;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"a byte changed",
         [&] {
             std::string b = good;
             b[b.size() / 3] ^= 0x01;
             return b;
         }()},
        {"not a cache at all", std::string(4096, '\xff')},
        {"of another driver", foreign.encode()},
        {"binaries the driver refuses", refused.encode()},
        {"of older sources", stale.encode()},
    };
    for (const auto& c : cases) {
        writeFile(path_, c.bytes);
        // The first start meets the bad file and must replace it with a complete one; the second
        // start, below, draws from that replacement.
        EXPECT_EQ(startAndDraw(), reference_) << c.what;
        const auto rewritten = cacheFile();
        ASSERT_TRUE(rewritten) << c.what;
        EXPECT_EQ(rewritten->programs.size(), 7u) << c.what;
        EXPECT_EQ(startAndDraw(), reference_) << c.what << ", then from the new cache";
    }
}

TEST_F(ProgramCacheTest, ACacheThatCannotBeWrittenIsLoggedOnceAndTheGameGoesOn) {
    // A regular file where the cache's folder should be.
    writeFile(dir_ + "/blocked", "x");
    // Nothing can be created below a regular file, even by a user whom folder permissions would
    // not stop.
    path_ = dir_ + "/blocked/programs.cache";
    platform::LogCapture log;
    ProgramCache cache(path_);
    frontend::Renderer renderer(&cache);
    EXPECT_EQ(renderer.renderToPixels(*world_.engine, kWidth, kHeight), reference_);
    cache.save();
    // Adds a program the first save did not have, so the second save has something new to write
    // and still must not warn again.
    frontend::ShaderProgram probe("probe", kProbeVertex, kProbeFragment, &cache);
    cache.save();
    EXPECT_EQ(log.count(platform::LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains(platform::LogLevel::Warning, path_));
    EXPECT_EQ(log.count(platform::LogLevel::Error), 0);
}

} // namespace
} // namespace tapstop::test
