/*
 * Draws a lane's ends, path, start area and scoring point as debug shapes.
 */
#include "common/LaneDrawing.h"

#include "common/PositionStruct.h"
#include "platform/render/DebugDraw.h"

void drawLane(platform::DebugDraw& debug, const PositionStruct& lane,
              const glm::vec3& startRectProtection) {
    const glm::vec4 red(1, 0, 0, 1), yellow(1, 1, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    debug.cube(lane.Start, glm::vec3(1.0f), red);
    debug.cube(lane.End, glm::vec3(1.0f), yellow);
    debug.line(lane.Start, lane.End, blue);
    // The area the start test really checks: world axes, full size twice the half-size.
    debug.wireBox(lane.Start, startRectProtection * 2.0f, yellow);
    // Makes the marker 0.5 along the lane and 5 across it. Any difference in x counts as along x,
    // so a diagonal lane gets the x form too.
    const bool alongX = lane.End.x - lane.Start.x != 0.0f;
    debug.cube(lane.getPointOfScore(),
               alongX ? glm::vec3(0.5f, 0.0f, 5.0f) : glm::vec3(5.0f, 0.0f, 0.5f), green);
}
