#pragma once

#include <cstddef>

// Storage for the coroutine frames of routines. A frame that ends goes back to a short list of
// frames of its size, and the next routine of about that size takes it, so starting routines
// during play takes nothing from the heap once each kind of routine has run. Each thread keeps
// its own lists; a frame may end on another thread than the one it started on.
namespace platform::routine_frames {

void* take(std::size_t size);
void give(void* frame, std::size_t size) noexcept;

} // namespace platform::routine_frames
