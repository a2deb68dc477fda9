#pragma once

namespace platform {

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
};

} // namespace platform
