#pragma once

#include <memory>
#include <string>

namespace tapstop::frontend {

// A hold on SDL's video part, which stays started while any hold lives. The window holds one;
// the game's start takes one before the window's, so that SDL's video has started (and changed
// SDL's shared settings) before the sound device opens on a worker thread.
class SdlVideo {
public:
    // nullptr with the reason in `error` when there is no display.
    static std::unique_ptr<SdlVideo> start(std::string& error);
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

private:
    SdlVideo() = default;
};

} // namespace tapstop::frontend
