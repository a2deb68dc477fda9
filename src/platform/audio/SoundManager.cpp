#include "platform/audio/SoundManager.h"

#include "platform/audio/SoundBackend.h"

namespace platform {

SoundManager::SoundManager(std::unique_ptr<SoundBackend> backend) : backend_(std::move(backend)) {}
SoundManager::~SoundManager() = default;
void SoundManager::update(const Time&) {}
void SoundManager::sceneChanged() {}
void SoundManager::forgetObject(const Object&) {}

} // namespace platform
