#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace platform {

// Bullet's solver, with room made ahead for the bodies it will be handed, so a level's play does
// not grow its lists.
class ReservedSolver : public btSequentialImpulseConstraintSolver {
public:
    // Each step lists the bodies being solved and one fixed body for the static things, and a
    // row (and a friction row) for each contact point: a body resting on the road has four, and
    // a few more where traffic touches.
    void makeRoomForBodies(int bodies) {
        constexpr int kPointsPerBody = 8;
        const int points = bodies * kPointsPerBody;
        m_tmpSolverBodyPool.reserve(bodies + 1);
        m_tmpSolverContactConstraintPool.reserve(points);
        m_tmpSolverContactFrictionConstraintPool.reserve(points);
        m_orderTmpConstraintPool.reserve(points);
        m_orderFrictionConstraintPool.reserve(points);
    }
};

} // namespace platform
