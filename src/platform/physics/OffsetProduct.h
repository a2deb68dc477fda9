#pragma once

#include <bit>
#include <cstdint>

#include <LinearMath/btTransform.h>

namespace platform {

// Whether a basis is the identity to the bit (a -0 counts as different: it changes the signs of
// zeros in a product).
inline bool isIdentityBasis(const btMatrix3x3& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::bit_cast<std::uint32_t>(m[i][j]) != (i == j ? 0x3f800000u : 0u))
                return false;
    return true;
}

// pose * offset, the same bits as Bullet's product. Bodies move and are written back through
// their centre-of-mass offset every step, and for most of them the offset does not turn: then
// each basis entry of the product is the entry itself plus the row's other two times 0 (kept, as
// they decide the sign of a zero), so the rest of the rotation product is skipped.
inline btTransform timesOffset(const btTransform& pose, const btTransform& offset,
                               bool offsetUnturned) {
    if (!offsetUnturned)
        return pose * offset;
    const btMatrix3x3& m = pose.getBasis();
    auto row = [](const btVector3& r) {
        const btScalar z0 = r.x() * btScalar(0);
        const btScalar z1 = r.y() * btScalar(0);
        const btScalar z2 = r.z() * btScalar(0);
        return btVector3(r.x() + z1 + z2, z0 + r.y() + z2, z0 + z1 + r.z());
    };
    const btMatrix3x3 basis(row(m[0]), row(m[1]), row(m[2]));
    return btTransform(basis, pose(offset.getOrigin()));
}

} // namespace platform
