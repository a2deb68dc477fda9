#pragma once

#include <cstddef>

namespace platform {

// Bullet's heap blocks (internal to the physics world). Every physics world takes them through
// these from the program's start on: small blocks come from slabs and are kept by size when
// Bullet frees them, then handed out again, so the broadphase proxies and tree nodes of vehicles
// that leave the world and come back from their pool cost no heap allocation in steady play.
// Larger blocks (bodies, arrays) come and go through the heap as they would without this.
// Sanitizer builds leave Bullet on the heap, so misuse of its memory shows.
namespace bullet_memory {

// Blocks of at most this many bytes are kept for reuse.
constexpr std::size_t kLargestKept = 512;

void* allocate(std::size_t size);
void release(void* block);
// Blocks waiting for reuse, for checks.
std::size_t keptBlocks();
// Whether Bullet takes its blocks from here (not in sanitizer builds).
bool installed();

} // namespace bullet_memory
} // namespace platform
