#pragma once

#include <functional>
#include <string>

namespace platform {

enum class ShowResult { Finished, Skipped, Failed };

// The video advertisement service as the game sees it.
class Advertisement {
public:
    virtual ~Advertisement() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isReady(const std::string& placement) const = 0;
    // Shows a placement; the result callback runs on the main thread when it is over.
    virtual void show(const std::string& placement, std::function<void(ShowResult)> result) = 0;
};

} // namespace platform
