#pragma once

// TAPSTOP_ASSERT(condition, message) states what only a programming mistake can break: a
// component used before it has an owner, a physics actor of the wrong kind, a walk over the
// scene's components freed under it. Debug builds write the message with the place and abort;
// release builds (NDEBUG) compile it away without evaluating the condition. Never use it where
// bad data (a scene file, a stored value, an option) can reach: those are errors.
#ifdef NDEBUG
#define TAPSTOP_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#else
#define TAPSTOP_ASSERT(condition, message)                                                         \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::platform::assertionFailed(#condition, message, __FILE__, __LINE__))
#endif

namespace platform {

// Writes the failed assertion to stderr and aborts.
[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file,
                                  int line);

} // namespace platform
