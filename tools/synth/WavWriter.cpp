/*
 * Builds the complete WAV image in memory, a 44-byte header followed by the samples, and touches
 * the disk only once that is done. The put helpers append to one byte vector, so the order of the
 * calls is the file layout. Each failure is thrown as a runtime_error, and the target name changes
 * only at the final rename.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kBitsPerSample = 16;
constexpr std::size_t kHeaderBytes = 44;

// Shifting fixes the byte order as little-endian on any host: 0x1234 goes out as 34 12.
void put16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xff));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The array of 5 is four characters plus the terminator, which is not written.
void putTag(std::vector<unsigned char>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

void writeWav(const std::filesystem::path& path, const Clip& clip) {
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(clip.samples.size()) * 2;
    // The size fields are 32 bits wide, so a longer clip would wrap them.
    if (dataBytes + kHeaderBytes > 0xffffffffULL) {
        throw std::runtime_error("cannot write '" + path.string() + "': clip too long for WAV");
    }
    const auto channels = static_cast<std::uint32_t>(clip.channels);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    const std::uint32_t blockAlign = channels * kBitsPerSample / 8;

    std::vector<unsigned char> bytes;
    bytes.reserve(kHeaderBytes + dataBytes);
    putTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field: 100 samples give 44 - 8 + 200 = 236.
    put32(bytes, static_cast<std::uint32_t>(kHeaderBytes - 8 + dataBytes));
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 16);
    put16(bytes, 1); // integer PCM
    put16(bytes, channels);
    put32(bytes, rate);
    put32(bytes, rate * blockAlign);
    put16(bytes, blockAlign);
    put16(bytes, kBitsPerSample);
    putTag(bytes, "data");
    put32(bytes, static_cast<std::uint32_t>(dataBytes));
    for (float sample : clip.samples) {
        const float clamped = std::clamp(sample, -1.0f, 1.0f);
        // Scaling by 32767 keeps both ends within int16_t; 1.0 becomes 32767 and -1.0 becomes
        // -32767.
        const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
        put16(bytes, static_cast<std::uint16_t>(value));
    }

    const std::filesystem::path partial = path.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // Closing flushes buffered bytes, so a late write error shows in the stream state
            // before the rename.
            out.close();
        }
        if (!out) {
            const std::string reason = errno != 0 ? std::strerror(errno) : "write failed";
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw std::runtime_error("cannot write '" + partial.string() + "': " + reason);
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw std::runtime_error("cannot write '" + path.string() + "': " + error.message());
    }
}
