#pragma once

// TAPSTOP_ASSERT(condition, message) states what only a programming mistake can break: a
// component used before it has an owner, a physics actor of the wrong kind, a walk over the
// scene's components freed under it. With TAPSTOP_ASSERTIONS set (the build's default, so the
// tests evaluate every one) it writes the message with the place and aborts; with it at 0 it
// compiles away without evaluating the condition. Never use it where bad data (a scene file, a
// stored value, an option) can reach: those are errors.
#ifndef TAPSTOP_ASSERTIONS
#ifdef NDEBUG
#define TAPSTOP_ASSERTIONS 0
#else
#define TAPSTOP_ASSERTIONS 1
#endif
#endif

#if !TAPSTOP_ASSERTIONS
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
