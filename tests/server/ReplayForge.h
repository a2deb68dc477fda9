#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

namespace tapstop::test {

// A replay file taken apart and put together again, as someone forging one would: the header
// changed, a byte of the frames flipped, the checksum made to match.
class ReplayForge {
public:
    explicit ReplayForge(const std::string& bytes) {
        std::uint32_t headerSize = 0;
        std::memcpy(&headerSize, bytes.data() + 12, 4);
        prefix_ = bytes.substr(0, 12);
        header_ = nlohmann::json::parse(bytes.substr(16, headerSize));
        std::uint64_t frameSize = 0;
        std::memcpy(&frameSize, bytes.data() + 16 + headerSize, 8);
        frames_ = bytes.substr(16 + headerSize + 8, frameSize);
    }
    nlohmann::json& header() { return header_; }
    std::string& frames() { return frames_; }

    std::string bytes() const {
        const std::string header = header_.dump();
        std::string out = prefix_;
        append(out, static_cast<std::uint32_t>(header.size()));
        out += header;
        append(out, static_cast<std::uint64_t>(frames_.size()));
        out += frames_;
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (unsigned char c : out) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
        append(out, h);
        return out;
    }

private:
    template <typename T> static void append(std::string& out, T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.append(b, sizeof(T));
    }

    std::string prefix_;
    nlohmann::json header_;
    std::string frames_;
};

} // namespace tapstop::test
