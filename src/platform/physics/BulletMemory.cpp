#include "platform/physics/BulletMemory.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace platform::bullet_memory {

namespace {
// Each block starts with a header naming its size class, padded so the block stays aligned as
// the heap's own blocks are.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kLargestKept / kGrain;
// The size class of blocks that go straight back to the heap.
constexpr std::uint32_t kUnkept = ~std::uint32_t{0};

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, kClasses> free{};
    std::size_t kept = 0;
};

// Never destroyed: Bullet objects that outlive main's return still give their blocks back here.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

std::uint32_t& classOf(void* start) {
    return *static_cast<std::uint32_t*>(start);
}
} // namespace

void* allocate(std::size_t size) {
    const std::size_t wanted = size == 0 ? 1 : size;
    if (wanted > kLargestKept) {
        void* start = ::operator new(kHeader + wanted);
        classOf(start) = kUnkept;
        return static_cast<char*>(start) + kHeader;
    }
    const std::size_t c = (wanted - 1) / kGrain;
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (FreeBlock* b = p.free[c]) {
            p.free[c] = b->next;
            --p.kept;
            void* start = b;
            classOf(start) = static_cast<std::uint32_t>(c);
            return static_cast<char*>(start) + kHeader;
        }
    }
    void* start = ::operator new(kHeader + (c + 1) * kGrain);
    classOf(start) = static_cast<std::uint32_t>(c);
    return static_cast<char*>(start) + kHeader;
}

void release(void* block) {
    if (!block)
        return;
    void* start = static_cast<char*>(block) - kHeader;
    const std::uint32_t c = classOf(start);
    if (c == kUnkept) {
        ::operator delete(start);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    auto* b = static_cast<FreeBlock*>(start);
    b->next = p.free[c];
    p.free[c] = b;
    ++p.kept;
}

std::size_t keptBlocks() {
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.kept;
}

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Set before main, so no block Bullet made through the default hooks is ever given back here.
const bool gInstalled = [] {
    if (!kSanitized)
        btAlignedAllocSetCustom(allocate, release);
    return !kSanitized;
}();
} // namespace

bool installed() {
    return gInstalled;
}

} // namespace platform::bullet_memory
