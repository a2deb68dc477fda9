#pragma once

#include <memory>

namespace platform {

class Object;
class SoundBackend;
class Time;

// Plays music and sounds as handles. The engine calls update() once per frame.
class SoundManager {
public:
    explicit SoundManager(std::unique_ptr<SoundBackend> backend);
    ~SoundManager();
    void update(const Time& time);
    // Stops and releases every handle not kept across scene loads.
    void sceneChanged();
    void forgetObject(const Object& object);

private:
    std::unique_ptr<SoundBackend> backend_;
};

} // namespace platform
