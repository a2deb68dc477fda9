#include "runner/TrafficPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

namespace tapstop {

namespace {

// Room to spare around each vehicle's own size.
constexpr float kClearance = 0.4f;
// How vehicles pull away: quick when working out when one arrives, slow when working out when it
// has gone, so the guesses err on the side of a gap.
constexpr float kFastAcceleration = 12.5f;
constexpr float kSlowAcceleration = 9.0f;
constexpr float kTopSpeed = 15.5f;
constexpr float kReleaseDelay = 0.07f; // a let-go vehicle starts in the next frame
constexpr float kTimeMargin = 0.45f;   // seconds kept between two vehicles through one place
constexpr float kParallel = 0.3f;      // below this sine two paths count as the same road
constexpr float kChaseTime = 2.5f;     // seconds ahead of one that cannot stop, it must drive on
// A vehicle that restarts by itself sooner than this is planned as one on its way: a tap could
// only hold it by starting and stopping it again, and that is no safer.
constexpr float kSelfStartHorizon = 1.5f;
// A tail this deep in a sensor's reach came in a step ago or more: had the sensor been going to
// stop its vehicle it has done so, and a tap now would only set the vehicle going again.
constexpr float kSensorInside = 0.5f;
// How far behind a standing vehicle one without a front sensor ends up once stopped behind it.
constexpr float kQueueGap = 2.5f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// How far from where two paths meet a vehicle of this half-length starts to touch one of that
// half-width on the other path.
float reachAcross(float sine, float halfLength, float otherHalfWidth) {
    return halfLength + otherHalfWidth / std::abs(sine) + kClearance;
}

// Time to cover `distance` from `speed`, speeding up at `acceleration` to the top speed.
float travelTime(float distance, float speed, float acceleration) {
    if (distance <= 0.0f)
        return 0.0f;
    speed = std::max(speed, 0.0f);
    if (speed >= kTopSpeed)
        return distance / speed;
    const float toTop = (kTopSpeed * kTopSpeed - speed * speed) / (2.0f * acceleration);
    if (distance <= toTop)
        return (std::sqrt(speed * speed + 2.0f * acceleration * distance) - speed) / acceleration;
    return (kTopSpeed - speed) / acceleration + (distance - toTop) / kTopSpeed;
}

// Distance a moving vehicle still covers after the decision to stop it: the frame in which the tap
// lands, and a little more.
float stoppingDistance(float speed) {
    return 0.4f + speed * 0.05f;
}
// Closer than this to a crossing, stop now: the next look may be too late. The band between this
// and the stopping distance spans three frames of travel, so no vehicle passes it between looks.
float decisionDistance(float speed) {
    return stoppingDistance(speed) + speed * 0.1f;
}

struct Window {
    float from = kInfinity;
    float to = kInfinity;
    bool exists() const { return from < kInfinity; }
};

bool overlap(Window a, Window b) {
    return a.exists() && b.exists() && a.from < b.to + kTimeMargin && b.from < a.to + kTimeMargin;
}

// When a vehicle would be on the stretch from `enter` to `exit` ahead of it, driving on (pulling
// away first, if it stands: at the player's tap, or when its sensor restarts it).
Window drivingThrough(const RoadVehicle& v, float enter, float exit) {
    const float delay = !v.standing         ? 0.0f
                        : goesRegardless(v) ? std::max(v.startsIn, 0.0f)
                                            : kReleaseDelay;
    const float speed = v.standing ? 0.0f : v.speed;
    return {delay + travelTime(enter, speed, kFastAcceleration),
            delay + travelTime(exit, speed, kSlowAcceleration)};
}

// A vehicle held still occupies the stretch for good if it stands on it, and never otherwise.
Window standingIn(float enter, float exit) {
    return enter <= 0.0f && exit > 0.0f ? Window{0.0f, kInfinity} : Window{};
}

} // namespace

bool goesRegardless(const RoadVehicle& v) {
    return v.standing ? v.startsIn < kSelfStartHorizon : v.ignoresTaps;
}

void TrafficPlan::findRegions(const std::vector<RoadVehicle>& road) {
    regions_.clear();
    for (std::size_t a = 0; a < road.size(); ++a)
        for (std::size_t b = a + 1; b < road.size(); ++b) {
            const RoadVehicle& va = road[a];
            const RoadVehicle& vb = road[b];
            const float sine = cross(va.heading, vb.heading);
            if (std::abs(sine) < kParallel)
                continue;
            const glm::vec2 d = vb.position - va.position;
            const float alongA = cross(d, vb.heading) / sine;
            const float alongB = cross(d, va.heading) / sine;
            const float reachA = reachAcross(sine, va.halfLength, vb.halfWidth);
            const float reachB = reachAcross(sine, vb.halfLength, va.halfWidth);
            Region r{a, b, alongA - reachA, alongA + reachA, alongB - reachB, alongB + reachB};
            // Once either vehicle is through, the two can no longer meet there.
            if (r.exitA > 0.0f && r.exitB > 0.0f)
                regions_.push_back(r);
        }
}

void TrafficPlan::knowPath(glm::vec2 point, glm::vec2 heading, float halfWidth) {
    if (glm::length(heading) < 1e-4f)
        return;
    heading = glm::normalize(heading);
    for (Path& p : paths_)
        if (glm::dot(p.heading, heading) > 0.95f &&
            std::abs(cross(p.heading, point - p.point)) < 0.8f) {
            p.halfWidth = std::max(p.halfWidth, halfWidth);
            return;
        }
    paths_.push_back({point, heading, halfWidth});
}

void TrafficPlan::learnPaths(const std::vector<RoadVehicle>& road) {
    for (const RoadVehicle& v : road)
        knowPath(v.position, v.heading, v.halfWidth);
}

std::optional<std::pair<float, float>> TrafficPlan::crossingSpan(const RoadVehicle& v,
                                                                 const Path& p) {
    const float sine = cross(v.heading, p.heading);
    if (std::abs(sine) < kParallel)
        return std::nullopt;
    const float along = cross(p.point - v.position, p.heading) / sine;
    const float reach = reachAcross(sine, v.halfLength, p.halfWidth);
    return std::make_pair(along - reach, along + reach);
}

float TrafficPlan::firstCrossing(const RoadVehicle& v, bool& inside) const {
    float first = kInfinity;
    inside = false;
    for (const Path& p : paths_) {
        const auto span = crossingSpan(v, p);
        if (!span || span->second <= 0.0f)
            continue;
        const float enter = span->first;
        first = std::min(first, enter);
        inside = inside || enter <= 0.0f;
    }
    return first;
}

float TrafficPlan::crossingsEnd(const RoadVehicle& v) const {
    std::vector<std::pair<float, float>> spans; // where v enters and leaves each path crossed
    for (const Path& p : paths_)
        if (const auto span = crossingSpan(v, p); span && span->second > 0.0f)
            spans.push_back(*span);
    if (spans.empty())
        return -kInfinity;
    std::sort(spans.begin(), spans.end());
    float end = spans.front().second;
    // Between two paths closer than this a vehicle cannot be stopped clear of both.
    const float room = 2.0f * (v.halfLength + kClearance);
    for (const auto& [enter, exit] : spans)
        if (enter < end + room)
            end = std::max(end, exit);
    return end;
}

bool TrafficPlan::wouldStandInACrossing(const RoadVehicle& v, float leaderTail) const {
    bool inside = false;
    const float first = firstCrossing(v, inside);
    if (inside || first == kInfinity)
        return false;
    // A front sensor stops it with the leader at the far end of its reach.
    const float stopAt =
        leaderTail - (v.sensorReach > 0.0f ? v.sensorReach : v.halfLength + kQueueGap);
    return stopAt > first && stopAt < crossingsEnd(v);
}

std::vector<bool> TrafficPlan::decide(const std::vector<RoadVehicle>& road,
                                      const std::vector<RoadBarrier>& barriers) {
    learnPaths(road);
    findRegions(road);
    findChased(road);
    choice_.assign(road.size(), Choice::Open);
    // Holds that keeping distance adds can change what the crossings allow; a few rounds settle it.
    std::vector<Choice> fixed(road.size(), Choice::Open);
    for (std::size_t i = 0; i < road.size(); ++i)
        if (road[i].stopping)
            fixed[i] = Choice::Hold;
    holdShortOfBarriers(road, barriers, fixed);
    for (int round = 0; round < 4; ++round) {
        choice_ = fixed;
        decideCrossings(road);
        keepDistances(road);
        bool changed = false;
        for (std::size_t i = 0; i < road.size(); ++i)
            if (choice_[i] == Choice::Hold && fixed[i] != Choice::Hold) {
                fixed[i] = Choice::Hold;
                changed = true;
            }
        if (!changed)
            break;
    }
    std::vector<bool> stop(road.size());
    for (std::size_t i = 0; i < road.size(); ++i)
        stop[i] = choice_[i] == Choice::Hold;
    return stop;
}

namespace {

// Barriers are watched a little further out than crossings: a vehicle let go just before may not
// be tapped again at once.
constexpr float kBarrierLead = 0.15f; // seconds of driving

// Distance ahead of a vehicle to where it would first be on the barrier, or kInfinity when its
// path misses it; negative once it is on it, and kInfinity again once it has left it behind.
float distanceToBarrier(const RoadVehicle& v, const RoadBarrier& b) {
    const glm::vec2 span = b.to - b.from;
    const float length = glm::length(span);
    if (length < 1e-4f)
        return kInfinity;
    const glm::vec2 along = span / length;
    const float sine = cross(v.heading, along);
    if (std::abs(sine) < kParallel)
        return kInfinity;
    // Where the vehicle's path meets the barrier's line, ahead of it and along the barrier.
    const float ahead = cross(b.from - v.position, along) / sine;
    const float at = glm::dot(v.position + v.heading * ahead - b.from, along);
    const float sideways = v.halfWidth + kClearance;
    if (at < -sideways || at > length + sideways)
        return kInfinity;
    const float reach = b.halfWidth / std::abs(sine) + v.halfLength + kClearance;
    if (ahead + reach <= 0.0f)
        return kInfinity;
    return ahead - reach;
}

} // namespace

void TrafficPlan::holdShortOfBarriers(const std::vector<RoadVehicle>& road,
                                      const std::vector<RoadBarrier>& barriers,
                                      std::vector<Choice>& fixed) const {
    for (std::size_t i = 0; i < road.size(); ++i) {
        const RoadVehicle& v = road[i];
        if (v.ignoresTaps)
            continue;
        float nearest = kInfinity;
        for (const RoadBarrier& b : barriers)
            if (b.deadly || !chased_[i])
                nearest = std::min(nearest, distanceToBarrier(v, b));
        if (nearest == kInfinity || nearest <= 0.0f)
            continue;
        // A standing one stays; a moving one is stopped once it is about to reach the barrier,
        // unless it is already too close to stop short of it.
        if (v.standing || (nearest <= decisionDistance(v.speed) + v.speed * kBarrierLead &&
                           nearest >= stoppingDistance(v.speed)))
            fixed[i] = Choice::Hold;
    }
}

void TrafficPlan::decideCrossings(const std::vector<RoadVehicle>& road) {
    const std::size_t n = road.size();
    // Where each would stop: short of the first path it crosses, so that it blocks none.
    std::vector<float> firstEnter(n, kInfinity);
    std::vector<bool> inside(n, false);
    // Where it would first meet another vehicle if both go on as they are: a vehicle too close to
    // that place to stop short of it must go on.
    std::vector<float> firstMeeting(n, kInfinity);
    std::vector<bool> crosses(n, false);
    for (const Region& r : regions_)
        for (std::size_t i : {r.a, r.b}) {
            crosses[i] = true;
            const std::size_t k = r.other(i);
            const bool stays = (road[k].standing || road[k].stopping) && !goesRegardless(road[k]);
            const Window theirs = stays ? standingIn(r.enter(k), r.exit(k))
                                        : drivingThrough(road[k], r.enter(k), r.exit(k));
            if (overlap(drivingThrough(road[i], r.enter(i), r.exit(i)), theirs))
                firstMeeting[i] = std::min(firstMeeting[i], r.enter(i));
        }
    for (std::size_t i = 0; i < n; ++i) {
        bool in = false;
        if (crosses[i])
            firstEnter[i] = firstCrossing(road[i], in);
        inside[i] = in;
    }

    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i) {
        const RoadVehicle& v = road[i];
        if (choice_[i] != Choice::Open || firstEnter[i] == kInfinity)
            continue;
        if (goesRegardless(v))
            choice_[i] = Choice::Go; // nothing the player does holds it: the others give way
        else if (v.standing && v.ignoresTaps)
            choice_[i] = Choice::Hold;
        else if (chased_[i] || (!v.standing && firstMeeting[i] < stoppingDistance(v.speed)))
            choice_[i] = Choice::Go; // cannot be stopped short of the crossing: the others give way
        else
            order.push_back(i);
    }
    // Standing in a crossing blocks it, so those choose first; the rest by who would arrive first.
    auto key = [&](std::size_t i) {
        if (inside[i] && road[i].standing)
            return -1.0f;
        return drivingThrough(road[i], firstEnter[i], firstEnter[i]).from;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return key(x) < key(y); });

    for (std::size_t i : order) {
        const RoadVehicle& v = road[i];
        const float conflictAt = firstConflict(road, i);
        if (conflictAt == kInfinity)
            choice_[i] = Choice::Go;
        else if (!v.standing && conflictAt < stoppingDistance(v.speed))
            // Too close to the shared place to stop short of it (held there, it would stand in
            // the way for good): it drives on and the others give way.
            choice_[i] = Choice::Go;
        else if (v.standing || firstEnter[i] <= decisionDistance(v.speed))
            choice_[i] = Choice::Hold;
        else
            choice_[i] = Choice::Defer; // stopped later, short of the crossing, if still needed
    }
    for (std::size_t i = 0; i < n; ++i)
        if (choice_[i] == Choice::Open && road[i].standing && firstEnter[i] == kInfinity)
            choice_[i] = Choice::Go;
}

// How far ahead vehicle i, driving on, would first share a crossing with one that has already
// chosen; infinity when it shares none.
float TrafficPlan::firstConflict(const std::vector<RoadVehicle>& road, std::size_t i) const {
    float first = kInfinity;
    for (const Region& r : regions_) {
        if (r.a != i && r.b != i)
            continue;
        const std::size_t k = r.other(i);
        const Window theirs = choice_[k] == Choice::Go
                                  ? drivingThrough(road[k], r.enter(k), r.exit(k))
                              : choice_[k] == Choice::Hold ? standingIn(r.enter(k), r.exit(k))
                                                           : Window{};
        if (overlap(drivingThrough(road[i], r.enter(i), r.exit(i)), theirs))
            first = std::min(first, r.enter(i));
    }
    return first;
}

void TrafficPlan::findChased(const std::vector<RoadVehicle>& road) {
    const std::size_t n = road.size();
    chased_.assign(n, false);
    // Each pass passes the urge one vehicle further up a queue.
    for (std::size_t pass = 0; pass < n; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n && !chased_[i]; ++j) {
                const RoadVehicle& behind = road[j];
                const bool pushing = (behind.ignoresTaps && !behind.standing) || chased_[j];
                if (i == j || road[i].ignoresTaps || !pushing ||
                    glm::dot(road[i].heading, behind.heading) < 0.9f)
                    continue;
                const glm::vec2 rel = road[i].position - behind.position;
                const float ahead = glm::dot(rel, behind.heading);
                if (ahead <= 0.0f || std::abs(cross(behind.heading, rel)) > 1.5f)
                    continue;
                // One whose front sensor will meet this vehicle's tail stops behind it by itself.
                const float tail = ahead - road[i].halfLength;
                if (behind.sensorReach > 0.0f && tail > behind.sensorReach - kSensorInside)
                    continue;
                const float gap = tail - behind.halfLength;
                if (gap < std::max(behind.speed, kTopSpeed * 0.5f) * kChaseTime) {
                    chased_[i] = true;
                    changed = true;
                }
            }
        if (!changed)
            break;
    }
}

// No vehicle may close on the one ahead in its lane faster than it can be stopped behind it.
void TrafficPlan::keepDistances(const std::vector<RoadVehicle>& road) {
    const std::size_t n = road.size();
    std::vector<std::size_t> leader(n, n);
    std::vector<float> gap(n, kInfinity);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            if (i == j || glm::dot(road[i].heading, road[j].heading) < 0.9f)
                continue;
            const glm::vec2 rel = road[j].position - road[i].position;
            const float ahead = glm::dot(rel, road[i].heading);
            if (ahead <= 0.0f || std::abs(cross(road[i].heading, rel)) > 1.5f)
                continue;
            const float bumpers = road[i].halfLength + road[j].halfLength;
            if (ahead - bumpers < gap[i]) {
                gap[i] = ahead - bumpers;
                leader[i] = j;
            }
        }
    // Holds spread backwards along a queue; each pass reaches one vehicle further.
    for (std::size_t pass = 0; pass < n; ++pass) {
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t l = leader[i];
            if (l == n || choice_[i] == Choice::Hold)
                continue;
            const RoadVehicle& v = road[i];
            const bool leaderHeld = choice_[l] == Choice::Hold;
            const float leaderSpeed =
                leaderHeld || road[l].standing || road[l].stopping ? 0.0f : road[l].speed;
            bool hold;
            if (v.standing)
                hold = leaderHeld || gap[i] < 2.0f || (leaderSpeed < 1.5f && gap[i] < 3.5f);
            else
                hold =
                    gap[i] < 1.0f + std::max(0.0f, v.speed - leaderSpeed) * 0.4f + v.speed * 0.08f;
            // The sensor stops it by itself when the one ahead comes into its reach; a tap in the
            // same frame would undo that. Only one already well inside it needs a tap.
            const bool sensorStops = !v.standing && v.sensorReach > 0.0f &&
                                     gap[i] + v.halfLength > v.sensorReach - kSensorInside;
            hold = hold && !sensorStops;
            // Queued behind a standing leader it would stand inside a crossing and block it: it
            // waits short of the crossing instead, while it can still stop there.
            if (leaderSpeed == 0.0f && wouldStandInACrossing(v, gap[i] + v.halfLength)) {
                bool inside = false;
                const float first = firstCrossing(v, inside);
                hold = hold || v.standing ||
                       (first <= decisionDistance(v.speed) && first >= stoppingDistance(v.speed));
            }
            if (hold && !v.ignoresTaps && !chased_[i]) {
                choice_[i] = Choice::Hold;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
}

} // namespace tapstop
