/*
 * Converts between Euler angles, quaternions and directions, and keeps a tree of local poses from
 * which world values are worked out on each call. World setters turn their value into the parent's
 * space and store it as local, so moving a parent carries its children along without visiting
 * them. Changes to the pose raise a version counter, which readers sum up the parent chain to
 * notice movement.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Object.h"

namespace platform {

glm::quat angleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

glm::quat eulerToQuat(const glm::vec3& d) {
    // The rightmost factor acts first, so this turns about Z, then X, then Y.
    return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

glm::vec3 quatToEuler(const glm::quat& q) {
    // Inverse of Y * X * Z composition.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the sine slightly past 1, for which asin would give NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    // Past about 89 degrees of pitch, Y and Z turn about nearly the same axis and can't be told
    // apart, so the other branch sets Z to 0 and gives the whole turn to Y.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float rad) {
        float deg = glm::degrees(rad);
        deg = std::fmod(deg, 360.0f);
        if (deg < 0.0f)
            deg += 360.0f;
        // Brings angles into 0 to 360, so -90 becomes 270; a value a rounding error below 360
        // reads as 0.
        return deg >= 359.9995f ? 0.0f : deg;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    // A direction of almost no length gives the identity rotation instead of a division by zero.
    if (len < 1e-6f)
        return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    // When up is parallel to forward their cross product vanishes, so another axis stands in:
    // world Y, or world X if forward is itself nearly vertical.
    if (glm::length(r) < 1e-6f)
        r = glm::cross(glm::abs(f.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), f);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

void Transform::touch() {
    ++version_;
}

// Summing the chain lets a parent's move show in its children although only the parent's own
// counter went up.
std::uint64_t Transform::versionWithParents() const {
    std::uint64_t v = version_;
    for (Transform* p = parent_; p; p = p->parent_)
        v += p->version_;
    return v;
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    touch();
}

void Transform::setLocalRotation(const glm::quat& q) {
    // Normalizing keeps rounding errors from building up over repeated turns; the matrix
    // conversion expects a unit quaternion.
    localRotation_ = glm::normalize(q);
    touch();
}

void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    touch();
}

glm::vec3 Transform::localEulerAngles() const {
    return quatToEuler(localRotation_);
}
void Transform::setLocalEulerAngles(const glm::vec3& d) {
    setLocalRotation(eulerToQuat(d));
}

glm::mat4 Transform::localToWorld() const {
    // Scales first, then rotates, then moves; the parents' matrices are applied after that, up to
    // the root.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorld() * m : m;
}

glm::vec3 Transform::worldPosition() const {
    // Needs a parent; position() answers for roots itself. The same holds for worldRotation and
    // worldScale.
    return parent_->transformPoint(localPosition_);
}

glm::quat Transform::worldRotation() const {
    return parent_->rotation() * localRotation_;
}

glm::vec3 Transform::worldScale() const {
    // Multiplies axis by axis and ignores rotation, so it is only approximate for a turned child
    // of an unevenly scaled parent.
    return parent_->lossyScale() * localScale_;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

void Transform::setPosition(const glm::vec3& world) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const glm::quat& world) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

// One change for both, so physics sees one move (the values are those of the two setters).
void Transform::setPositionAndRotation(const glm::vec3& world, const glm::quat& rotation) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(world);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * rotation);
    } else {
        localPosition_ = world;
        localRotation_ = glm::normalize(rotation);
    }
    touch();
}

glm::vec3 Transform::eulerAngles() const {
    return quatToEuler(rotation());
}
void Transform::setEulerAngles(const glm::vec3& d) {
    setRotation(eulerToQuat(d));
}

float Transform::yaw() const {
    const glm::vec3 f = forward();
    float deg = glm::degrees(std::atan2(f.x, f.z));
    if (deg < 0.0f)
        deg += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which must read as 0.
    return deg >= 360.0f ? 0.0f : deg;
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    setRotation(lookRotation(target - position(), worldUp));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this)
        return;
    // The world pose depends on the parent chain, so it is read before the parent changes.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    object_->detachFromParent();
    parent_ = parent;
    object_->attachToParent();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent of scale 4 becomes a local 0.5.
        localScale_ = worldScale / ps;
    }
    // Needed even when the local pose is kept, as no setter has raised the version then.
    touch();
    object_->hierarchyChanged();
}

// An empty path gives this transform. For "A/B" the first child named A is taken; if it has no B
// the search fails, even if a later sibling A has one.
Transform* Transform::find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->children_)
            if (c->object().name() == head) {
                next = c;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &other)
            return true;
    return false;
}

int Transform::siblingIndex() const {
    // Each root gives 0, whatever its place among the scene's roots.
    if (!parent_)
        return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

} // namespace platform
