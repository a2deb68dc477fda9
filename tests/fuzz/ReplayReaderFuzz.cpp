// Fuzz target of the replay reader: arbitrary bytes are read as a replay file, as the score
// server reads what anyone sends. Every outcome but a checked file or a platform::Error (the
// game's own exit 2) is a fault: any other exception, a crash, undefined behaviour, or a file
// accepted whose frames cannot all be read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/Error.h"
#include "runner/ReplayFile.h"
#include "runner/ReplayFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tapstop::ReplayFile file;
    try {
        file = tapstop::ReplayFile::parse(std::vector<std::uint8_t>(data, data + size), "fuzz");
    } catch (const platform::Error&) {
        return 0;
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
    return 0;
}
