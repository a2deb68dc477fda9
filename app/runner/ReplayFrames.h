#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace tapstop {

// One input report between two frames, as a front end made it.
struct ReplayInput {
    enum class Kind : std::uint8_t {
        Press,
        Move,
        Release,
        Cancel,
        Back,
        FocusGained,
        FocusLost,
        ScreenSize,
        // A press the runner made itself (scripted or autoplayed), which the trace lists.
        ScriptedPress,
        // Text entry: typed UTF-8 text, and the two keys a text field acts on. Added last, so
        // files made before text entry read as they always did.
        Text,
        Backspace,
        Enter,
    };
    Kind kind = Kind::Press;
    int finger = 0;
    glm::vec2 position{0.0f};
    int width = 0;
    int height = 0;
    // Kind::Text only.
    std::string text{};
};

// Appends frames to a byte buffer: a tag byte (bit 0: the time follows as 8 bytes, else it is
// the previous time plus the previous frame's length, computed the same way on reading; bits
// 1 to 7: the count of inputs, 127 meaning a varint count follows), then the inputs. A run of
// even frames costs one byte a frame.
class ReplayFrameWriter {
public:
    explicit ReplayFrameWriter(std::vector<std::uint8_t>& out, double startTime);
    void add(const ReplayInput& input);
    // Closes the frame that reads the real time `time`, with the inputs added since the last.
    void endFrame(double time);

private:
    std::vector<std::uint8_t>& out_;
    std::vector<std::uint8_t> pending_;
    std::size_t pendingCount_ = 0;
    double last_;
    double lastLength_ = 0.0;
};

// Reads what ReplayFrameWriter wrote; raises platform::Error on data that ends early or holds
// what no writer makes.
class ReplayFrameReader {
public:
    ReplayFrameReader(const std::vector<std::uint8_t>& data, double startTime);
    bool atEnd() const { return pos_ >= data_.size(); }
    // The next frame's time; its inputs replace `inputs`.
    double next(std::vector<ReplayInput>& inputs);

private:
    std::uint8_t byte();
    std::uint64_t varint();
    int zigzag();
    float f32();
    double f64();

    const std::vector<std::uint8_t>& data_;
    std::size_t pos_ = 0;
    double last_;
    double lastLength_ = 0.0;
};

} // namespace tapstop
