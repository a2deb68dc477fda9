/*
 * Checks that Bullet's allocation hooks keep small freed blocks for reuse and hand large ones
 * back. The first test calls the allocator directly and follows its count of kept blocks; the
 * second sees the same reuse through real Bullet shapes.
 */
#include "platform/physics/BulletMemory.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

namespace {
namespace memory = platform::bullet_memory;

TEST(BulletMemoryTest, SmallBlocksComeBackForTheirSizeAndLargeOnesGoToTheHeap) {
    const std::size_t before = memory::keptBlocks();
    void* a = memory::allocate(40);
    std::memset(a, 0xab, 40);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % alignof(std::max_align_t), 0u);
    memory::release(a);
    // The count rises by one only if the allocation above was not itself served from a kept block.
    EXPECT_EQ(memory::keptBlocks(), before + 1);
    EXPECT_EQ(memory::allocate(33), a) << "a block of the same size class is reused";
    void* other = memory::allocate(200);
    EXPECT_NE(other, a);
    memory::release(other);
    memory::release(a);
    EXPECT_EQ(memory::keptBlocks(), before + 2);

    void* large = memory::allocate(memory::kLargestKept + 1);
    std::memset(large, 0, memory::kLargestKept + 1);
    memory::release(large);
    EXPECT_EQ(memory::keptBlocks(), before + 2) << "large blocks are not kept";
    memory::release(nullptr);
}

TEST(BulletMemoryTest, BulletsOwnObjectsTakeTheirBlocksHere) {
    if (!memory::installed())
        GTEST_SKIP() << "sanitizer builds leave Bullet on the heap";
    auto first = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
    const void* where = first.get();
    // The first shape must be freed before the second is made, or its block could not be reused.
    first.reset();
    auto second = std::make_unique<btBoxShape>(btVector3(2, 2, 2));
    EXPECT_EQ(static_cast<const void*>(second.get()), where)
        << "a freed shape's block serves the next one";
}
} // namespace
