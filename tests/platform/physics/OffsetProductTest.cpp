/*
 * Holds timesOffset to the exact result of Bullet's own transform product, and isIdentityBasis to
 * an exact notion of identity. The two belong together: the flag passed to timesOffset says
 * whether the offset's basis is the identity, and both of its values are compared bit by bit with
 * pose * offset.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/physics/OffsetProduct.h"

namespace {

using platform::isIdentityBasis;
using platform::timesOffset;

// Comparing bits tells -0.0f from 0.0f, which == would treat as equal. The cast compiles only
// while btScalar is 32 bits wide.
std::uint32_t bits(btScalar x) {
    return std::bit_cast<std::uint32_t>(x);
}

// Every basis entry and origin component, bit for bit.
void expectSameBits(const btTransform& got, const btTransform& want) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(bits(got.getBasis()[i][j]), bits(want.getBasis()[i][j]))
                << "basis " << i << "," << j;
        EXPECT_EQ(bits(got.getOrigin()[i]), bits(want.getOrigin()[i])) << "origin " << i;
    }
}

TEST(OffsetProductTest, UnturnedOffsetGivesBulletsProductBitForBit) {
    // Rows of signed zeros decide the sign of a zero entry in Bullet's product: the cases hold
    // rows all negative, mixed and all positive around a zero.
    const float nz = -0.0f;
    // Several of these are not rotations; the product is plain arithmetic, so the match must hold
    // for them too. The last is a quarter turn about Y with the rounding residue of a float cosine
    // on its diagonal.
    const btMatrix3x3 bases[] = {
        btMatrix3x3::getIdentity(),
        btMatrix3x3(btQuaternion(btVector3(0.3f, 1.0f, -0.2f).normalized(), 0.7f)),
        btMatrix3x3(nz, -1.0f, -0.5f, -0.25f, nz, -2.0f, nz, nz, nz),
        btMatrix3x3(nz, 1.0f, -0.5f, 0.25f, nz, nz, -3.0f, nz, 0.0f),
        btMatrix3x3(0.0f, 0.0f, 1.0f, nz, 0.0f, 0.0f, 1e-30f, -1e-30f, nz),
        btMatrix3x3(-4.37e-8f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, -4.37e-8f),
    };
    const btVector3 origins[] = {btVector3(0, 0.75f, 0), btVector3(nz, -0.75f, 0.125f),
                                 btVector3(1e-7f, 3.0f, -2.5f)};
    for (const btMatrix3x3& basis : bases)
        for (const btVector3& origin : origins) {
            // The pose's own origin holds a negative zero as well, so the sign of a zero sum is
            // tested in the translation too.
            const btTransform pose(basis, btVector3(12.5f, nz, -100.25f));
            const btTransform offset(btMatrix3x3::getIdentity(), origin);
            expectSameBits(timesOffset(pose, offset, true), pose * offset);
        }
}

TEST(OffsetProductTest, TurnedOffsetIsBulletsProduct) {
    const btTransform pose(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(1, 2, 3));
    const btTransform offset(btQuaternion(btVector3(1, 0, 0), 0.1f), btVector3(0, 0.5f, 0));
    expectSameBits(timesOffset(pose, offset, false), pose * offset);
}

TEST(OffsetProductTest, OnlyTheExactIdentityCountsAsUnturned) {
    struct Case {
        const char* name;
        btMatrix3x3 basis;
        bool identity;
    };
    // The negative zero equals zero by value, so a plain == on the entries would wrongly accept
    // that basis. The near misses show that no tolerance is allowed either.
    const Case cases[] = {
        {"identity", btMatrix3x3::getIdentity(), true},
        {"a negative zero off the diagonal", btMatrix3x3(1, -0.0f, 0, 0, 1, 0, 0, 0, 1), false},
        {"a last-bit turn", btMatrix3x3(1, 0, 0, 0, 1, 1e-8f, 0, -1e-8f, 1), false},
        {"a diagonal just under one",
         btMatrix3x3(1, 0, 0, 0, std::nextafter(1.0f, 0.0f), 0, 0, 0, 1), false},
        {"a quarter turn", btMatrix3x3(0, 0, 1, 0, 1, 0, -1, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isIdentityBasis(c.basis), c.identity) << c.name;
}

} // namespace
