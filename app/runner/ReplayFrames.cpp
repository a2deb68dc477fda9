/*
 * Packs a session's frames into bytes and unpacks them again. The writer gathers a frame's inputs
 * through add and emits them at endFrame, behind a tag that needs their count; the reader's next
 * undoes one such frame per call. Both sides track the last time and the last frame's length and
 * must begin with the same startTime, since a time left out of the bytes is computed from these.
 * The field order in add and next has to match, as the bytes carry no field names.
 */
#include "runner/ReplayFrames.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/core/Error.h"

namespace tapstop {

namespace {
constexpr std::uint8_t kTimeFollows = 1;
constexpr std::size_t kCountInTag = 127;
// Far beyond what a hand or the runner makes in one frame; more is damage.
constexpr std::uint64_t kMaxInputsPerFrame = 4096;
constexpr int kMaxScreenSide = 16384;
// Far beyond what a keyboard sends at once.
constexpr std::uint64_t kMaxTextBytes = 4096;

using Kind = ReplayInput::Kind;

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02, and
// anything below 128 takes one byte.
void putVarint(std::vector<std::uint8_t>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Folds the sign into the lowest bit so that small negative ids stay short: 0, -1, 1, -2 become 0,
// 1, 2, 3. Widened directly, -1 would take a ten-byte varint.
void putZigzag(std::vector<std::uint8_t>& out, int v) {
    const auto wide = static_cast<std::int64_t>(v);
    putVarint(out, static_cast<std::uint64_t>((wide << 1) ^ (wide >> 63)));
}

// The bytes go out in the machine's own order and f32 and f64 copy them back the same way, so no
// value is rounded.
template <typename T> void putRaw(std::vector<std::uint8_t>& out, T value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Shared by add and next so that both agree on which kinds carry a position; Cancel has a finger
// alone and is tested beside it.
bool hasPosition(Kind k) {
    return k == Kind::Press || k == Kind::Move || k == Kind::Release || k == Kind::ScriptedPress;
}

// The time a frame is taken to have when the file does not give it: both sides compute it the
// same way, so an even run replays to the bit.
double predicted(double last, double lastLength) {
    return last + lastLength;
}
} // namespace

ReplayFrameWriter::ReplayFrameWriter(std::vector<std::uint8_t>& out, double startTime)
    : out_(out), last_(startTime) {
    pending_.reserve(256);
}

void ReplayFrameWriter::add(const ReplayInput& input) {
    pending_.push_back(static_cast<std::uint8_t>(input.kind));
    if (hasPosition(input.kind) || input.kind == Kind::Cancel)
        putZigzag(pending_, input.finger);
    if (hasPosition(input.kind)) {
        putRaw(pending_, input.position.x);
        putRaw(pending_, input.position.y);
    }
    if (input.kind == Kind::ScreenSize) {
        putVarint(pending_, static_cast<std::uint64_t>(input.width));
        putVarint(pending_, static_cast<std::uint64_t>(input.height));
    }
    if (input.kind == Kind::Text) {
        putVarint(pending_, input.text.size());
        pending_.insert(pending_.end(), input.text.begin(), input.text.end());
    }
    ++pendingCount_;
}

void ReplayFrameWriter::endFrame(double time) {
    // Compared exactly: a time off by its last bit is stored in full. From a start of 0, frames at
    // 0.5 and 1.0 without inputs cost nine bytes and one, since the second is 0.5 + 0.5.
    const bool timeFollows = time != predicted(last_, lastLength_);
    // 126 inputs still fit the tag; 127 or more put 127 there and the real count after it.
    const std::size_t countInTag = pendingCount_ < kCountInTag ? pendingCount_ : kCountInTag;
    out_.push_back(static_cast<std::uint8_t>((countInTag << 1) | (timeFollows ? kTimeFollows : 0)));
    if (countInTag == kCountInTag)
        putVarint(out_, pendingCount_);
    if (timeFollows)
        putRaw(out_, time);
    out_.insert(out_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    pendingCount_ = 0;
    lastLength_ = time - last_;
    last_ = time;
}

ReplayFrameReader::ReplayFrameReader(const std::vector<std::uint8_t>& data, double startTime)
    : data_(data), last_(startTime) {}

std::uint8_t ReplayFrameReader::byte() {
    if (pos_ >= data_.size())
        throw platform::Error("the frames end in the middle of a frame");
    return data_[pos_++];
}

std::uint64_t ReplayFrameReader::varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const std::uint8_t b = byte();
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
    }
    throw platform::Error("a number in the frames is too long");
}

int ReplayFrameReader::zigzag() {
    const std::uint64_t raw = varint();
    // Undoes putZigzag: raw 3 gives 1 ^ -1, which is -2.
    const auto v = static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
    if (v < INT32_MIN || v > INT32_MAX)
        throw platform::Error("a finger id in the frames is out of range");
    return static_cast<int>(v);
}

float ReplayFrameReader::f32() {
    std::uint8_t b[4];
    for (auto& x : b)
        x = byte();
    float v;
    std::memcpy(&v, b, 4);
    return v;
}

double ReplayFrameReader::f64() {
    std::uint8_t b[8];
    for (auto& x : b)
        x = byte();
    double v;
    std::memcpy(&v, b, 8);
    return v;
}

double ReplayFrameReader::next(std::vector<ReplayInput>& inputs) {
    inputs.clear();
    const std::uint8_t tag = byte();
    std::uint64_t count = tag >> 1;
    if (count == kCountInTag)
        count = varint();
    // Checked before the loop, so a damaged count cannot make `inputs` grow without bound.
    if (count > kMaxInputsPerFrame)
        throw platform::Error("a frame holds " + std::to_string(count) + " inputs");
    const double time = (tag & kTimeFollows) ? f64() : predicted(last_, lastLength_);
    // The finite test is needed as well, because NaN < last_ is false. An equal time passes: a
    // frame may have no length.
    if (!std::isfinite(time) || time < last_)
        throw platform::Error("a frame's time goes backwards or is not a number");
    for (std::uint64_t i = 0; i < count; ++i) {
        ReplayInput in;
        const std::uint8_t kind = byte();
        // Enter has to stay the last kind, or this bound must move with it; a kind added after it
        // would be refused.
        if (kind > static_cast<std::uint8_t>(Kind::Enter))
            throw platform::Error("unknown input kind " + std::to_string(kind));
        in.kind = static_cast<Kind>(kind);
        if (hasPosition(in.kind) || in.kind == Kind::Cancel)
            in.finger = zigzag();
        if (hasPosition(in.kind)) {
            in.position.x = f32();
            in.position.y = f32();
            if (!std::isfinite(in.position.x) || !std::isfinite(in.position.y))
                throw platform::Error("a touch position in the frames is not a number");
        }
        if (in.kind == Kind::ScreenSize) {
            const std::uint64_t w = varint(), h = varint();
            if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide)
                throw platform::Error("a screen size in the frames is out of range");
            in.width = static_cast<int>(w);
            in.height = static_cast<int>(h);
        }
        if (in.kind == Kind::Text) {
            const std::uint64_t size = varint();
            if (size < 1 || size > kMaxTextBytes)
                throw platform::Error("a typed text in the frames has " + std::to_string(size) +
                                      " bytes");
            for (std::uint64_t k = 0; k < size; ++k)
                in.text.push_back(static_cast<char>(byte()));
        }
        inputs.push_back(std::move(in));
    }
    lastLength_ = time - last_;
    last_ = time;
    return time;
}

} // namespace tapstop
