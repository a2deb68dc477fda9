/*
 * Writes each line to the innermost capture or, failing that, to stderr. One mutex guards the
 * capture pointer, the minimum level and the appending of lines. Captures form a stack linked
 * through previous_, so they must end in the reverse order of their creation.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex gMutex;
LogCapture* gCapture = nullptr;
LogLevel gMinimum = LogLevel::Info;
} // namespace

const char* Log::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(gMutex);
    // This comes before the level test, so a capture also records lines below the minimum.
    if (gCapture) {
        gCapture->lines_.push_back({level, std::string(text)});
        return;
    }
    if (level < gMinimum)
        return;
    // The precision bounds the read, because a string_view need not end in a zero byte.
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()),
                 text.data());
}

void Log::setMinimumLevel(LogLevel level) {
    std::lock_guard lock(gMutex);
    gMinimum = level;
}

LogCapture::LogCapture() {
    std::lock_guard lock(gMutex);
    previous_ = gCapture;
    gCapture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gMutex);
    gCapture = previous_;
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (const auto& line : lines_)
        n += line.level == level ? 1 : 0;
    return n;
}

} // namespace platform
