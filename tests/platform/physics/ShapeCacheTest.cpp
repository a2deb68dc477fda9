/*
 * Hands freshly made Bullet shapes to a cache and checks by address whether it returns an equal
 * shape already in use or the new one. The caller gives up ownership of the shape it made and
 * holds what comes back; sharing lasts as long as somebody holds the shape.
 */
#include "platform/physics/ShapeCache.h"

#include <functional>
#include <memory>

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

namespace {
using platform::ShapeCache;
using Make = std::function<std::unique_ptr<btCollisionShape>()>;

// Bullet takes half extents here, so box(1, 2, 3) is 2 by 4 by 6. The margin is a parameter
// because it is part of what makes two shapes equal.
std::unique_ptr<btCollisionShape> box(float x, float y, float z, float margin = 0.04f) {
    auto b = std::make_unique<btBoxShape>(btVector3(x, y, z));
    b->setMargin(margin);
    return b;
}

TEST(ShapeCacheTest, EqualShapesAreSharedAndAnyDifferenceMakesAnotherOne) {
    struct Case {
        const char* what;
        Make first;
        Make second;
        bool shared;
    };
    const Case cases[] = {
        {"the same box", [] { return box(1, 2, 3); }, [] { return box(1, 2, 3); }, true},
        {"a longer box", [] { return box(1, 2, 3); }, [] { return box(1, 2, 3.001f); }, false},
        {"another margin", [] { return box(1, 2, 3); }, [] { return box(1, 2, 3, 0.02f); }, false},
        {"the same sphere", [] { return std::make_unique<btSphereShape>(0.5f); },
         [] { return std::make_unique<btSphereShape>(0.5f); }, true},
        {"a box and a sphere", [] { return box(0.5f, 0.5f, 0.5f, 0.5f); },
         [] { return std::make_unique<btSphereShape>(0.5f); }, false},
        {"capsules along Y", [] { return std::make_unique<btCapsuleShape>(0.5f, 2.0f); },
         [] { return std::make_unique<btCapsuleShape>(0.5f, 2.0f); }, true},
        {"capsules along Y and X", [] { return std::make_unique<btCapsuleShape>(0.5f, 2.0f); },
         [] { return std::make_unique<btCapsuleShapeX>(0.5f, 2.0f); }, false},
        {"a scaled sphere", [] { return std::make_unique<btSphereShape>(0.5f); },
         [] {
             auto s = std::make_unique<btSphereShape>(0.5f);
             s->setLocalScaling(btVector3(2, 2, 2));
             return s;
         },
         false},
        {"empty shapes, never shared", [] { return std::make_unique<btEmptyShape>(); },
         [] { return std::make_unique<btEmptyShape>(); }, false},
    };
    for (const Case& c : cases) {
        // A new cache for each case keeps earlier shapes from being matched.
        ShapeCache cache;
        // The result is held until the end of the case. If it were dropped, the second call would
        // have nothing in use to share.
        const auto a = cache.share(c.first());
        std::unique_ptr<btCollisionShape> made = c.second();
        // The address is taken before the move, since afterwards made is empty.
        const btCollisionShape* second = made.get();
        const auto b = cache.share(std::move(made));
        EXPECT_EQ(a == b, c.shared) << c.what;
        EXPECT_EQ(b.get() == second, !c.shared) << c.what << ": the one made is used or dropped";
    }
}

TEST(ShapeCacheTest, AShapeNobodyUsesIsNotHandedOutAgainAndIsSweptAway) {
    ShapeCache cache;
    // The result is dropped at once, so the cache knows a shape that has no user.
    cache.share(box(1, 1, 1));
    std::unique_ptr<btCollisionShape> made = box(1, 1, 1);
    const btCollisionShape* fresh = made.get();
    const auto again = cache.share(std::move(made));
    EXPECT_EQ(again.get(), fresh);
    // The boxes all differ and are released straight away. Without sweeping, the cache would grow
    // to 200 entries or more, so the clean-up has to happen while shapes are being shared.
    for (int i = 0; i < 200; ++i)
        cache.share(box(1, 1, 2.0f + static_cast<float>(i)));
    EXPECT_LT(cache.size(), 100u) << "entries of shapes no longer used are dropped";
}
} // namespace
