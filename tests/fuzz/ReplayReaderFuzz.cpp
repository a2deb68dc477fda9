// Fuzz target of the replay reader: arbitrary bytes are read as a replay file, as the score
// server reads what anyone sends. Every outcome but a checked file or a platform::Error (the
// game's own exit 2) is a fault: any other exception, a crash, undefined behaviour, or a file
// accepted whose frames cannot all be read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/scene/AssetLibrary.h"
#include "runner/ReplayFile.h"
#include "runner/ReplayFrames.h"

namespace {
// The input with its last 8 bytes made the checksum of the rest, as a sender would make them:
// mutations then reach the header and the frames instead of stopping at the checksum.
std::vector<std::uint8_t> withChecksum(std::vector<std::uint8_t> bytes) {
    if (bytes.size() < 8)
        return bytes;
    const std::uint64_t sum = platform::AssetLibrary::fingerprint(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 8));
    std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
    return bytes;
}

void readAndPlay(const std::vector<std::uint8_t>& bytes) {
    tapstop::ReplayFile file;
    try {
        file = tapstop::ReplayFile::parse(bytes, "fuzz");
    } catch (const platform::Error&) {
        return;
    }
    // What the reader accepted plays to its last frame without a fault.
    tapstop::ReplayFrameReader reader(file.frames, file.startTime);
    std::vector<tapstop::ReplayInput> inputs;
    std::int64_t frames = 0;
    while (!reader.atEnd()) {
        reader.next(inputs);
        ++frames;
    }
    if (frames != file.frameCount)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    readAndPlay(bytes);
    readAndPlay(withChecksum(bytes));
    return 0;
}
