#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace tapstop {

// One vehicle as a player sees it from above: where it is, which way it faces, how fast it goes.
struct RoadVehicle {
    glm::vec2 position{0.0f};      // on the ground plane (world x, z)
    glm::vec2 heading{0.0f, 1.0f}; // unit length
    float speed = 0.0f;
    bool standing = false;    // held still (seen not to move for a while)
    bool ignoresTaps = false; // keeps going whatever the player does
    bool stopping =
        false; // tapped to stop: it stands from the next frame, though it still moves now
    // Half its length along the heading and half its width across, as seen on the road.
    float halfLength = 2.2f;
    float halfWidth = 0.95f;
    // Seconds until a standing vehicle pulls away by itself (an armed front sensor counting
    // down); infinity when nothing will start it but a tap.
    float startsIn = std::numeric_limits<float>::infinity();
    // How far ahead of its centre a front sensor that would stop it reaches; 0 when it has none
    // (or its sensor is inside a no-stop zone). A vehicle entering that reach stops it at once.
    float sensorReach = 0.0f;
};

// Ground no vehicle may drive onto for now: the way still ahead of a running chicken, or a railway
// track while its signal warns and its train passes. Vehicles whose centres come within
// halfWidth of the segment from `from` to `to` (on the ground plane) are on it.
struct RoadBarrier {
    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
    float halfWidth = 0.0f;
    // Driving onto it costs the run (a train), not only what is on it (a chicken): a vehicle
    // with one that cannot stop close behind still keeps off it.
    bool deadly = true;
};

// A vehicle that will drive through whatever the player does: one that ignores taps and is
// moving, or one standing whose front sensor restarts it too soon to plan around it.
bool goesRegardless(const RoadVehicle& v);

// Decides which vehicles should stand and which should drive, so that no two meet where their paths
// cross and none runs into the back of another. Vehicles stop dead when tapped and pull away from
// rest when tapped again; the plan relies on both.
class TrafficPlan {
public:
    // One answer per vehicle, in the same order: true when it should be standing. A vehicle
    // heading for a barrier stands short of it while it can still be stopped there; one already
    // on it, or too close to stop, drives on and off it.
    std::vector<bool> decide(const std::vector<RoadVehicle>& road,
                             const std::vector<RoadBarrier>& barriers = {});
    // A straight path the player can see on the road (a lane's markings) before any vehicle has
    // driven it, as wide as a vehicle of `halfWidth`; paths are also learnt from the traffic.
    void knowPath(glm::vec2 point, glm::vec2 heading, float halfWidth);

private:
    // Where two crossing paths meet: the stretch of each path on which its vehicle would touch a
    // vehicle of the other path, as distances ahead of each vehicle.
    struct Region {
        std::size_t a = 0, b = 0;
        float enterA = 0, exitA = 0, enterB = 0, exitB = 0;

        std::size_t other(std::size_t i) const { return i == a ? b : a; }
        float enter(std::size_t i) const { return i == a ? enterA : enterB; }
        float exit(std::size_t i) const { return i == a ? exitA : exitB; }
    };
    enum class Choice { Open, Go, Hold, Defer };

    void findRegions(const std::vector<RoadVehicle>& road);
    // Holds the vehicles that must stand short of a barrier.
    void holdShortOfBarriers(const std::vector<RoadVehicle>& road,
                             const std::vector<RoadBarrier>& barriers,
                             std::vector<Choice>& fixed) const;
    void decideCrossings(const std::vector<RoadVehicle>& road);
    float firstConflict(const std::vector<RoadVehicle>& road, std::size_t i) const;
    void keepDistances(const std::vector<RoadVehicle>& road);
    // Which vehicles have one that cannot be stopped coming up behind them: they must drive on.
    void findChased(const std::vector<RoadVehicle>& road);

    // A straight path some vehicle has been seen on: what a player learns of the road's layout.
    struct Path {
        glm::vec2 point{0.0f};
        glm::vec2 heading{0.0f, 1.0f};
        float halfWidth = 0.0f; // of the widest vehicle seen on it
    };
    void learnPaths(const std::vector<RoadVehicle>& road);
    // Where v enters and leaves path p, as distances ahead along its heading; nothing when v runs
    // alongside it.
    static std::optional<std::pair<float, float>> crossingSpan(const RoadVehicle& v, const Path& p);
    // Distance ahead of vehicle i to the first path it crosses that it has not yet left behind,
    // and whether it stands on one.
    float firstCrossing(const RoadVehicle& v, bool& inside) const;
    // Distance ahead of vehicle v to where it has left behind the crossings it enters first: the
    // paths crossed from there on with less than its own length of road between two of them.
    float crossingsEnd(const RoadVehicle& v) const;
    // Whether v, standing behind a held leader whose tail is `leaderTail` ahead of v's centre,
    // would stand inside a crossing it has not entered yet.
    bool wouldStandInACrossing(const RoadVehicle& v, float leaderTail) const;

    std::vector<Path> paths_;
    std::vector<Region> regions_;
    std::vector<Choice> choice_;
    std::vector<bool> chased_;
};

} // namespace tapstop
