#pragma once

#include <vector>

namespace tapstop::frontend {

class StreamBuffer;

// Vertex stage for quads whose vertices are already in world space: attribute 0 the position,
// 1 the quad coordinates (atlas uv, or the -1..1 corner of a particle), 2 the colour. Passes
// vUv and vColor on.
extern const char* const kWorldQuadVertex;

// Draws alpha-blended triangles seen from both sides, depth-tested but leaving depth unwritten,
// then puts back the state the other world passes expect (depth writes and culling on, no blend).
void drawBlendedTwoSided(StreamBuffer& buffer, const std::vector<float>& vertices);

} // namespace tapstop::frontend
