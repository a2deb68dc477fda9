/*
 * Runs the tapstop executable on replay files that are damaged, costly or not regular files, and
 * checks its exit status and error text. The suite records one real run, whose bytes the tests
 * share in recorded_. Parts::of takes those bytes apart, a case changes a copy, and bytes() joins
 * the parts under a new checksum, so that a refusal comes from the change and not from a stale
 * checksum. The last test shows that a replay saved with an odd store still plays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameVersion.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/AssetLibrary.h"
#include "runner/ReplayFile.h"
#include "runner/ReplayFrames.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// The shell splits args, so callers put single quotes round the paths in it. dir must exist,
// because the redirections create their files there. Calls with the same dir overwrite out.txt and
// err.txt, so both are copied into the result.
RunResult tapstop(const std::string& args, const std::string& dir) {
    const char* bin = std::getenv("TAPSTOP_BINARY_DIR");
    const std::string cmd = "'" + std::string(bin ? bin : ".") + "/tapstop' --headless " + args +
                            " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt'";
    const int raw = std::system(cmd.c_str());
    // A process that did not exit normally has no exit code; -1 stands for that and equals neither
    // 0 nor 2, the statuses the tests expect.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir + "/out.txt"),
            slurp(dir + "/err.txt")};
}

// Appends the value's own bytes in the machine's order, as many as T has, so the type passed in
// fixes the field's width. T must be trivially copyable for memcpy.
template <typename T> void put(Bytes& out, T v) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// A replay file taken apart into what a sender controls: the format, the header and the frames.
struct Parts {
    std::uint32_t format = 0;
    nlohmann::json header;
    Bytes frames;
    // The time of the last frame, for frames added after it.
    double lastTime = 0;

    // Expects a complete recording, since the offsets come straight from its size fields. With a
    // header of 500 bytes the JSON fills bytes 16 to 515, the frame size stands at 516 and the
    // frames start at 524. The old checksum behind them is dropped, as bytes() makes a new one.
    static Parts of(const std::string& file) {
        Parts p;
        std::memcpy(&p.format, file.data() + 8, 4);
        std::uint32_t headerSize;
        std::memcpy(&headerSize, file.data() + 12, 4);
        p.header = nlohmann::json::parse(file.substr(16, headerSize));
        std::uint64_t frameBytes;
        std::memcpy(&frameBytes, file.data() + 16 + headerSize, 8);
        const char* frames = file.data() + 24 + headerSize;
        p.frames.assign(frames, frames + frameBytes);
        // Decoding begins at the header's start time and runs to the end; the value left over is
        // the last frame's time.
        tapstop::ReplayFrameReader reader(p.frames, p.header["start"].get<double>());
        std::vector<tapstop::ReplayInput> inputs;
        while (!reader.atEnd())
            p.lastTime = reader.next(inputs);
        return p;
    }
    // Adds one frame of raw bytes.
    Parts& frame(const Bytes& bytes) {
        frames.insert(frames.end(), bytes.begin(), bytes.end());
        // Keeps the count in step with the frames, so that a case meets its own error and not the
        // one for a wrong count.
        header["frameCount"] = header["frameCount"].get<std::int64_t>() + 1;
        return *this;
    }
    // The file as a sender would make it, checksum and all.
    Bytes bytes(const std::string& headerText = "", const Bytes& afterFrames = {}) const {
        Bytes out = {'T', 'A', 'P', 'R', 'P', 'L', 'A', 'Y'};
        put(out, format);
        // An empty headerText means the parsed header. Other text goes in as it is, so a case can
        // send a header that was not built through the JSON type.
        const std::string text = headerText.empty() ? header.dump() : headerText;
        put(out, static_cast<std::uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
        put(out, static_cast<std::uint64_t>(frames.size()));
        out.insert(out.end(), frames.begin(), frames.end());
        out.insert(out.end(), afterFrames.begin(), afterFrames.end());
        // The checksum covers everything from the first byte to here. It is computed before put()
        // appends to out, so the view still points at valid memory and does not include the
        // checksum itself.
        put(out, platform::AssetLibrary::fingerprint(
                     std::string_view(reinterpret_cast<const char*>(out.data()), out.size())));
        return out;
    }
};

Bytes timed(double t) {
    Bytes out = {0x01};
    put(out, t);
    return out;
}

// Replays as a stranger could send them, each made from a real recording, each refused before
// its first frame with status 2 and one line naming the file and what is wrong.
class HostileReplayTest : public ::testing::Test {
protected:
    // One recording serves the whole suite, so tests work on copies of recorded_ and leave it
    // unchanged. The run saves its replay by itself, under the scene's name.
    static void SetUpTestSuite() {
        recording_ = new tapstop::test::TempFolder("tapstop-hostile-replay-recording");
        const std::string dir = recording_->path();
        ASSERT_EQ(tapstop("--scene Level_01 --seconds 3 --seed 2 --autoplay --data-dir '" + dir +
                              "/data'",
                          dir)
                      .status,
                  0);
        recorded_ = slurp(dir + "/data/replays/Level_01.last.tapreplay");
        ASSERT_FALSE(recorded_.empty());
    }
    static void TearDownTestSuite() {
        delete recording_;
        recording_ = nullptr;
    }
    std::string write(const std::string& name, const Bytes& bytes) const {
        const std::string path = dir_ + "/" + name + ".tapreplay";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    RunResult replay(const std::string& path, const std::string& more = "") const {
        return tapstop("--replay '" + path + "' --data-dir '" + dir_ + "/data' " + more, dir_);
    }

    static inline tapstop::test::TempFolder* recording_ = nullptr;
    static inline std::string recorded_;
    // Must stay above dir_: members are initialised in order of declaration, and dir_ takes its
    // path from folder_.
    tapstop::test::TempFolder folder_{"tapstop-hostile-replay"};
    const std::string dir_ = folder_.path();
};

TEST_F(HostileReplayTest, DamagedOrCostlyReplaysAreRefusedBeforeTheFirstFrame) {
    const Parts base = Parts::of(recorded_);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // dump() writes no spaces, so the nine characters of "prefs":[ are found and the arrays go in
    // just behind the bracket. The comma joins them to the first stored entry, so the recording
    // needs at least one entry for this text to be valid JSON.
    std::string deep = base.header.dump();
    deep.insert(deep.find("\"prefs\":[") + 9,
                std::string(300000, '[') + std::string(300000, ']') + ",");
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        std::string message;
    };
    const Case cases[] = {
        {"bad-kind",
         [&] {
             return Parts(base).frame({0x02, 99}).bytes();
         },
         "unknown input kind 99"},
        {"nan-time",
         [&] {
             // NaN compares false with any number, so a check for a smaller time alone would let
             // it pass.
             Bytes f = timed(nan);
             return Parts(base).frame(f).bytes();
         },
         "a frame's time goes backwards or is not a number"},
        {"backwards-time", [&] { return Parts(base).frame(timed(base.lastTime - 1)).bytes(); },
         "a frame's time goes backwards"},
        {"nan-touch",
         [&] {
             Bytes f = {0x02, 0x00, 0x00};
             put(f, std::numeric_limits<float>::quiet_NaN());
             put(f, 1.0f);
             return Parts(base).frame(f).bytes();
         },
         "a touch position in the frames is not a number"},
        {"4097-inputs",
         [&] {
             // 0x81 0x20 is a number in groups of seven bits, lowest first: 1 + 32 * 128 = 4097.
             return Parts(base).frame({0xFE, 0x81, 0x20}).bytes();
         },
         "a frame holds 4097 inputs"},
        {"screen-size-0",
         [&] {
             return Parts(base).frame({0x02, 7, 0, 0}).bytes();
         },
         "a screen size in the frames is out of range"},
        {"overlong-varint",
         [&] {
             // Each 0x80 says that another byte follows; ten of them carry 70 bits, more than 64,
             // and still give no end.
             Bytes f = {0xFE};
             f.insert(f.end(), 10, 0x80);
             return Parts(base).frame(f).bytes();
         },
         "a number in the frames is too long"},
        {"count-beyond-frames",
         [&] {
             Parts p = base;
             p.header["frameCount"] = p.header["frameCount"].get<std::int64_t>() + 1;
             return p.bytes();
         },
         "frames, its header says"},
        {"frame-beyond-count",
         [&] {
             Parts p = base;
             // Added to the bytes directly, since frame() would raise the count as well.
             p.frames.push_back(0x00);
             return p.bytes();
         },
         "it holds more frames than the"},
        {"trailing-bytes",
         [&] {
             return base.bytes("", {1, 2, 3});
         },
         "it has bytes after its frames"},
        {"start-1e308",
         [&] {
             Parts p = base;
             // Still a finite double, so a check for NaN or infinity would not catch it.
             p.header["start"] = 1e308;
             return p.bytes();
         },
         "its start time is out of range"},
        {"screen-too-large",
         [&] {
             Parts p = base;
             p.header["width"] = 20000;
             return p.bytes();
         },
         "its screen size 20000x720 is outside 64 to 16384"},
        {"screen-too-small",
         [&] {
             Parts p = base;
             p.header["height"] = 1;
             return p.bytes();
         },
         "is outside 64 to 16384"},
        {"deep-header", [&] { return base.bytes(deep); }, "its header nests deeper than 4"},
        {"large-header",
         [&] {
             Parts p = base;
             // 2u << 20 is 2097152 characters, twice the limit of 1048576, before the rest of the
             // header is added.
             p.header["prefs"].push_back({{"k", "pad"}, {"s", std::string(2u << 20, 'x')}});
             return p.bytes();
         },
         "bytes is larger than 1048576"},
        // 100,000 frames in no time at all: a flood that costs without playing.
        {"frame-flood",
         [&] {
             Parts p = base;
             // A frame at exactly the last time comes first, then 100000 frames of one zero byte
             // each. frame() counts the first, so the header's count rises by 100001 in all.
             p.frame(timed(base.lastTime));
             p.frames.insert(p.frames.end(), 100000, 0x00);
             p.header["frameCount"] = p.header["frameCount"].get<std::int64_t>() + 100000;
             return p.bytes();
         },
         "its frames come faster than 1000 a second"},
        {"other-version",
         [&] {
             Parts p = base;
             p.header["game"] = "0.9.0";
             return p.bytes();
         },
         std::string("recorded by game version 0.9.0, this is ") + kGameVersion},
        {"other-version-old-format",
         [&] {
             Parts p = base;
             // Both the format and the game version differ here, and the version is the one
             // reported. The next case keeps the version and so gets the format message.
             p.format = 1;
             p.header["game"] = "1.2.0";
             return p.bytes();
         },
         std::string("recorded by game version 1.2.0, this is ") + kGameVersion},
        {"old-format",
         [&] {
             Parts p = base;
             p.format = 1;
             return p.bytes();
         },
         "replay format 1, this game reads 2"},
        {"other-level",
         [&] {
             Parts p = base;
             p.header["assets"]["scenes/Level_01.json"] = "0000000000000001";
             return p.bytes();
         },
         "it was played on another Level_01 than this game's (scenes/Level_01.json differs)"},
        {"missing-level-file",
         [&] {
             Parts p = base;
             p.header["assets"]["templates/NoSuchCar.json"] = "0000000000000001";
             return p.bytes();
         },
         "(templates/NoSuchCar.json is missing)"},
        {"bad-stored-value",
         [&] {
             Parts p = base;
             // The entry has a key but no value. It replaces the recorded entries, so it is number
             // 1, counted from one.
             p.header["prefs"] = nlohmann::json::array({{{"k", "Music_Volume"}}});
             return p.bytes();
         },
         "stored value 1 is malformed"},
        {"bad-stored-hex",
         [&] {
             Parts p = base;
             // The value is well formed, so the key, whose zz is not hexadecimal, is what makes
             // the entry malformed.
             p.header["prefs"] = nlohmann::json::array({{{"kx", "zz"}, {"i", 1}}});
             return p.bytes();
         },
         "stored value 1 is malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.make());
        const RunResult r = replay(path);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Replay " + path + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The recording itself plays.
    EXPECT_EQ(replay(write("good", base.bytes())).status, 0);
}

TEST_F(HostileReplayTest, WhatStandsInAReplaysPlaceIsNamed) {
    const std::string good = write("good", Parts::of(recorded_).bytes());
    std::filesystem::create_directories(dir_ + "/folder");
    // A plain open of a pipe for reading waits for a writer, and none comes here, so the game has
    // to refuse it before that. Reading /dev/zero to its end would not finish either.
    ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"--replay '" + dir_ + "/folder'", "/folder: not a regular file (a folder)"},
        {"--replay /dev/zero", "Replay /dev/zero: not a regular file (a device)"},
        {"--replay '" + dir_ + "/pipe'", "/pipe: not a regular file (a pipe)"},
        {"--replay '" + dir_ + "/none.tapreplay'", "/none.tapreplay: no such file"},
        {"--replay '" + good + "' --seconds 5", "--replay plays a recorded run"},
    };
    for (const auto& [args, message] : cases) {
        const RunResult r = tapstop(args + " --data-dir '" + dir_ + "/data'", dir_);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
}

// A store edited by hand: a key and a text that are not UTF-8, a float beyond a float's range and
// thousands of values. Every level run still saves its replay, and the replay plays to the run's
// report with the store as the run read it.
TEST_F(HostileReplayTest, AHandEditedStoreStillGivesAReplayThatPlays) {
    const std::string data = dir_ + "/data";
    {
        platform::Preferences prefs(data + "/tapstop.sqlite");
        // The lengths count bytes: 0xff, 0xfe and four characters make 6. In the value, 0xc3 opens
        // a two-byte UTF-8 sequence that a parenthesis cannot continue; with six more characters
        // that makes 8.
        prefs.setString(std::string("\xff\xfe key", 6), std::string("\xc3( value", 8));
        std::vector<platform::Preferences::Entry> many = prefs.entries();
        for (int i = 0; i < 5000; ++i)
            many.push_back({"Filler_" + std::to_string(i), platform::Preferences::Entry::Type::Int,
                            i, 0.0, ""});
        // 1e300 fits a double, but a float ends near 3.4e38.
        many.push_back({"Music_Volume", platform::Preferences::Entry::Type::Float, 0, 1e300, ""});
        prefs.replaceAll(many);
    }
    const RunResult run = tapstop("--scene Level_01 --seconds 20 --seed 5 --autoplay --report "
                                  "--data-dir '" +
                                      data + "'",
                                  dir_);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = data + "/replays/Level_01.last.tapreplay";
    ASSERT_TRUE(std::filesystem::exists(saved)) << run.err;
    const RunResult again = replay(saved, "--report");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out), nlohmann::json::parse(run.out));
}

} // namespace
