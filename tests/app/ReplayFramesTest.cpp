/*
 * Checks the two layers of a recorded run: the byte stream of frames, and the file that carries
 * this stream together with its scene, seed, preferences and assets. Frames go in through encode()
 * and come out through the reader, which needs the start time the writer had, because a frame that
 * repeats the step before it is stored without its time. One part of the tests proves that values
 * come back exactly; the other feeds altered bytes and expects a platform::Error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/GameVersion.h"
#include "platform/core/Error.h"
#include "runner/ReplayFile.h"
#include "runner/ReplayFrames.h"

namespace {

using tapstop::ReplayFile;
using tapstop::ReplayFrameReader;
using tapstop::ReplayFrameWriter;
using tapstop::ReplayInput;
using Kind = ReplayInput::Kind;

struct Frame {
    double time;
    std::vector<ReplayInput> inputs;
};

// A frame's inputs are added first and endFrame() then closes the frame with its time. The writer
// fills out directly, so w needs the vector to stay alive while it works.
std::vector<std::uint8_t> encode(const std::vector<Frame>& frames, double start) {
    std::vector<std::uint8_t> out;
    ReplayFrameWriter w(out, start);
    for (const Frame& f : frames) {
        for (const ReplayInput& in : f.inputs)
            w.add(in);
        w.endFrame(f.time);
    }
    return out;
}

TEST(ReplayFramesTest, UnevenFramesAndEveryInputKindComeBackExactly) {
    ReplayInput size{Kind::ScreenSize};
    size.width = 2340;
    size.height = 1080;
    // The stream starts at 0.001, so the first three steps are 0.0323, 0.0333 and 0.0333: only the
    // third frame repeats the step before it.
    std::vector<Frame> frames = {
        {0.0333, {{Kind::Press, 0, {12.5f, 700.25f}}, {Kind::ScriptedPress, 100, {1.f, 2.f}}}},
        {0.0666, {}},
        {0.0999, {}}, // the even step: stored without its time
        {0.1371, {{Kind::Move, 0, {13.f, 690.f}}, {Kind::Release, 0, {13.f, 690.f}}}},
        {0.2, {{Kind::Cancel, -3}, {Kind::Back}, {Kind::FocusLost}, {Kind::FocusGained}, size}},
    };
    // A two-byte UTF-8 character and a trailing space must survive, so text cannot be trimmed or
    // reduced to ASCII.
    ReplayInput typed{Kind::Text};
    typed.text = "Jos\xC3\xA9 ";
    frames.push_back({0.23, {typed, {Kind::Backspace}, {Kind::Enter}}});
    std::vector<ReplayInput> many(300, ReplayInput{Kind::Move, 7, {1.f, 1.f}});
    frames.push_back({0.25, many});
    const std::vector<std::uint8_t> bytes = encode(frames, 0.001);

    ReplayFrameReader r(bytes, 0.001);
    std::vector<ReplayInput> got;
    for (const Frame& f : frames) {
        ASSERT_FALSE(r.atEnd());
        // Times must be equal to the last bit. got is reused from frame to frame, so the empty
        // second frame also proves that next() drops the inputs of the first.
        EXPECT_EQ(r.next(got), f.time);
        ASSERT_EQ(got.size(), f.inputs.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, f.inputs[i].kind);
            EXPECT_EQ(got[i].finger, f.inputs[i].finger);
            EXPECT_EQ(got[i].position, f.inputs[i].position);
            EXPECT_EQ(got[i].width, f.inputs[i].width);
            EXPECT_EQ(got[i].height, f.inputs[i].height);
            EXPECT_EQ(got[i].text, f.inputs[i].text);
        }
    }
    EXPECT_TRUE(r.atEnd());
}

TEST(ReplayFramesTest, EvenFramesCostAboutOneByteEach) {
    std::vector<Frame> frames;
    double t = 0.0;
    // 9000 steps are five minutes at 30 frames a second. The limit of 9900 bytes leaves room for
    // about 112 frames that need their 8-byte time stored.
    for (int i = 0; i < 9000; ++i) {
        t += 1.0 / 30.0;
        frames.push_back({t, {}});
    }
    // A sum of 1/30 s steps drifts in its last bit now and then, which costs a stored time.
    EXPECT_LT(encode(frames, 0.0).size(), 9000u * 11 / 10);
}

TEST(ReplayFramesTest, DamagedFramesAreRefusedNotRead) {
    const std::vector<std::uint8_t> good = encode({{0.5, {{Kind::Press, 1, {2.f, 3.f}}}}}, 0.0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Three bytes short, the stream ends inside the press, after its tag and time.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 3);
    std::vector<std::uint8_t> unknownKind = good;
    unknownKind[9] = 0x7f; // the input's kind byte, after the tag and the time
    // The writer takes the earlier time without complaint, so the reader has to catch it, and only
    // at the second frame; that is why the loop below reads on until atEnd().
    std::vector<std::uint8_t> backwards = encode({{0.5, {}}, {0.2, {}}}, 0.0);
    std::vector<std::uint8_t> tooMany = {0xfe, 0xff, 0xff, 0x03};
    std::vector<std::uint8_t> badSize = {0x02, 0x07, 0x00, 0x05};
    std::vector<std::uint8_t> emptyText = {0x02, 0x09, 0x00};
    std::vector<std::uint8_t> cutText = {0x02, 0x09, 0x05, 'a', 'b'};
    for (const Case& c : {Case{"truncated", cut}, Case{"unknown kind", unknownKind},
                          Case{"time backwards", backwards}, Case{"input count", tooMany},
                          Case{"screen size 0 x 5", badSize}, Case{"empty text", emptyText},
                          Case{"text cut short", cutText}}) {
        ReplayFrameReader r(c.bytes, 0.0);
        std::vector<ReplayInput> got;
        EXPECT_THROW(
            {
                while (!r.atEnd())
                    r.next(got);
            },
            platform::Error)
            << c.name;
    }
}

// Gives every test a small, complete replay in file_ and a folder of its own. The helpers move raw
// bytes in and out of that folder, so a test can save a good file, alter it and load it again.
class ReplayFileTest : public ::testing::Test {
protected:
    ReplayFileTest() {
        dir_ = std::filesystem::temp_directory_path() /
               ("tapstop-replayfile-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
        // Has to be the current game version, since load() refuses a file made by another one.
        file_.gameVersion = kGameVersion;
        file_.startScene = "Level_01";
        file_.runScene = "Level_01";
        file_.seed = 42;
        file_.startTime = 0.125;
        file_.prefs = nlohmann::json::array({{{"k", "Level_1_Help_Shown"}, {"i", 1}},
                                             {{"k", "Music_Volume"}, {"f", 0.25}},
                                             {{"kx", "ff00"}, {"sx", "c328"}}});
        file_.assets = {{"scenes/Level_01.json", 0x0123456789abcdefull}};
        file_.debug = true;
        // The start passed here equals startTime, and the two frames agree with frameCount.
        file_.frames = encode({{0.2, {{Kind::Press, 0, {5.f, 6.f}}}}, {0.3, {}}}, 0.125);
        file_.frameCount = 2;
    }
    ~ReplayFileTest() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::vector<char> bytes(const std::string& p) const {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& p, const std::vector<char>& b) const {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a test loads it.
        std::ofstream(p, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    // Turns a refusal into its message. Only platform::Error is caught, so any other exception
    // type fails the test.
    std::string loadError(const std::string& p) const {
        try {
            ReplayFile::load(p);
        } catch (const platform::Error& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir_;
    ReplayFile file_;
};

TEST_F(ReplayFileTest, SavedFilesLoadAsTheyWere) {
    file_.save(path("a.tapreplay"));
    // Saving over an existing file has to work too.
    file_.save(path("a.tapreplay"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
        << "no temporary file is left beside it";
    const ReplayFile back = ReplayFile::load(path("a.tapreplay"));
    EXPECT_EQ(back.assets, file_.assets);
    EXPECT_TRUE(back.debug);
    EXPECT_EQ(back.startScene, "Level_01");
    EXPECT_EQ(back.seed, 42u);
    EXPECT_EQ(back.startTime, 0.125);
    EXPECT_EQ(back.prefs, file_.prefs);
    EXPECT_EQ(back.frames, file_.frames);
    EXPECT_EQ(back.frameCount, 2);
}

TEST_F(ReplayFileTest, DamagedTruncatedForeignAndOtherVersionFilesAreRefusedByName) {
    file_.save(path("good"));
    const std::vector<char> good = bytes(path("good"));
    std::vector<char> flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    std::vector<char> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::string foreign = "{\"objects\": []}";
    ReplayFile other = file_;
    other.gameVersion = "0.1.0";
    other.save(path("other"));
    std::vector<char> format = good;
    // Byte 8 holds the format number, as the expected "replay format 9" shows; that message must
    // win over a report of damage.
    format[8] = 9;

    write(path("flipped"), flipped);
    write(path("cut"), cut);
    write(path("foreign"), {foreign.begin(), foreign.end()});
    write(path("format"), format);
    write(path("empty"), {});
    const std::pair<const char*, const char*> cases[] = {
        {"flipped", "damaged"},           {"cut", "damaged"},
        {"foreign", "not a replay file"}, {"empty", "not a replay file"},
        {"other", "game version 0.1.0"},  {"format", "replay format 9"},
        {"missing", "no such file"},
    };
    // Each message must name the path as well as the problem. The file called missing is never
    // written.
    for (const auto& [name, problem] : cases) {
        const std::string error = loadError(path(name));
        EXPECT_NE(error.find(path(name)), std::string::npos) << error;
        EXPECT_NE(error.find(problem), std::string::npos) << name << ": " << error;
    }
}

} // namespace
