#include "platform/physics/BulletMemory.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

namespace platform::bullet_memory {

namespace {
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kLargestKept / kGrain;
// Small blocks are cut from slabs of one size class each, so a freed block's class is found from
// its address alone and larger blocks stay exactly as the heap lays them out.
constexpr std::size_t kSlabBytes = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Slab {
    char* begin;
    char* end;
    std::size_t sizeClass;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    // The part of the newest slab not cut yet.
    char* cursor = nullptr;
    char* limit = nullptr;
};

struct Pool {
    std::mutex lock;
    std::array<SizeClass, kClasses> classes{};
    // Sorted by address.
    std::vector<Slab> slabs;
    std::size_t kept = 0;
};

// Never destroyed: Bullet objects that outlive main's return still give their blocks back here.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

std::size_t blockBytes(std::size_t sizeClass) {
    return (sizeClass + 1) * kGrain;
}

void* cut(Pool& p, std::size_t c) {
    SizeClass& sc = p.classes[c];
    const std::size_t bytes = blockBytes(c);
    if (!sc.cursor || sc.limit - sc.cursor < static_cast<std::ptrdiff_t>(bytes)) {
        const std::size_t count = kSlabBytes / bytes;
        char* begin = static_cast<char*>(::operator new(count* bytes));
        const Slab slab{begin, begin + count * bytes, c};
        p.slabs.insert(
            std::upper_bound(p.slabs.begin(), p.slabs.end(), slab,
                             [](const Slab& x, const Slab& y) { return x.begin < y.begin; }),
            slab);
        sc.cursor = begin;
        sc.limit = slab.end;
    }
    void* block = sc.cursor;
    sc.cursor += bytes;
    return block;
}

// The slab a block was cut from, or nullptr for a block of the heap.
const Slab* slabOf(const Pool& p, const void* block) {
    const char* at = static_cast<const char*>(block);
    auto it = std::upper_bound(p.slabs.begin(), p.slabs.end(), at,
                               [](const char* x, const Slab& s) { return x < s.begin; });
    if (it == p.slabs.begin())
        return nullptr;
    --it;
    return at < it->end ? &*it : nullptr;
}
} // namespace

void* allocate(std::size_t size) {
    const std::size_t wanted = size == 0 ? 1 : size;
    if (wanted > kLargestKept)
        return ::operator new(wanted);
    const std::size_t c = (wanted - 1) / kGrain;
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    SizeClass& sc = p.classes[c];
    if (FreeBlock* b = sc.free) {
        sc.free = b->next;
        --p.kept;
        return b;
    }
    return cut(p, c);
}

void release(void* block) {
    if (!block)
        return;
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        if (const Slab* slab = slabOf(p, block)) {
            auto* b = static_cast<FreeBlock*>(block);
            b->next = p.classes[slab->sizeClass].free;
            p.classes[slab->sizeClass].free = b;
            ++p.kept;
            return;
        }
    }
    ::operator delete(block);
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
