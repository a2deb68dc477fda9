/*
 * Turns Bullet's contact manifolds into trigger enter, trigger exit and collision enter calls on
 * components. collect() lists the pairs touching now, compares them with the lists kept from the
 * previous call and fills the exits, enters and begin reports; deliver() then sends these. It has
 * to run before the next collect(), which discards whatever was not sent. The kept lists stay
 * sorted by serial, which the comparisons rely on. They hold plain pointers, so colliderLeft(),
 * actorLeft() and forgetObject() take out pairs whose colliders, actors or objects go away between
 * steps.
 */
#include "platform/physics/ContactReporter.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsActor.h"
#include "platform/physics/RigidBody.h"

namespace platform {

namespace {
// Solid colliders count as touching from this gap (metres) and keep touching until Bullet drops
// their contact points (at its 0.02 m threshold), so resting contacts do not flicker.
constexpr float kTouchDistance = 0.01f;
// Pairs touching in one step that a busy level reaches; the lists grow past it if need be. Made
// up front so steady play does not grow them as traffic thickens.
constexpr std::size_t kPairRoom = 256;
// Contacts beginning in one step, and the points of each: Bullet keeps at most four points a
// manifold, and a pair of bodies made of several shapes has a manifold for each pair of shapes.
constexpr std::size_t kBeginRoom = 32;
constexpr std::size_t kPointRoom = 8;

// Handlers can add components or switch others off, so the size is read again on each pass and
// each component is checked just before its call. The object itself is checked once, at the start.
template <class Fn> void sendTo(Engine& engine, Object& object, const char* hook, Fn&& fn) {
    if (!object.activeInHierarchy() || object.destroyed())
        return;
    const auto& components = object.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c.isActiveAndEnabled())
            engine.guarded(c, hook, [&] { fn(c); });
    }
}
} // namespace

// Lists that are swapped with each other get the same room, since their buffers trade places from
// step to step. The begin reports are created rather than just reserved, so that their contact
// lists can have room too. A beginning pair uses two reports, one a side, so 32 of them cover 16
// pairs before the list grows.
ContactReporter::ContactReporter(Engine& engine) : engine_(engine) {
    for (auto* pairs : {&contacts_, &contactsNow_, &contactBegins_, &sorted_})
        pairs->reserve(kPairRoom);
    for (auto* pairs : {&triggers_, &triggersNow_, &pendingExits_, &exits_, &enters_})
        pairs->reserve(kPairRoom);
    manifolds_.reserve(kPairRoom);
    rawKeys_.reserve(kPairRoom);
    sortOrder_.reserve(kPairRoom);
    begins_.resize(kBeginRoom);
    for (ContactReport& report : begins_)
        report.collision.contacts.reserve(kPointRoom);
}

namespace {
// Orders pairs (and manifolds) by the serials of their two sides; a function object, so the
// sorts and searches inline it.
struct BySerials {
    template <class X, class Y> bool operator()(const X& x, const Y& y) const {
        return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
    }
};
template <class X, class Y> bool sameSerials(const X& x, const Y& y) {
    return x.lo == y.lo && x.hi == y.hi;
}
// A template because describe() searches the manifold references with a contact pair; both carry a
// key.
struct ByKey {
    template <class X, class Y> bool operator()(const X& x, const Y& y) const {
        return x.key < y.key;
    }
};
} // namespace

std::uint64_t ContactReporter::pairKey(std::uint64_t lo, std::uint64_t hi) {
    // Serials come from one count of actors and colliders made: 2^32 of them is far beyond a
    // session of play.
    TAPSTOP_ASSERT(lo < hi && hi <= 0xffffffffu, "a contact pair's serials do not fit its key");
    // Comparing keys gives the same order as comparing lo and then hi. Serials 3 and 7 give 3 *
    // 2^32 + 7 = 12884901895.
    return lo << 32 | hi;
}

// Several contact points can yield the same trigger pair. std::set_difference counts duplicates,
// so three copies now against one before would report two enters for a pair that was already
// inside.
void ContactReporter::sortUnique(std::vector<TriggerPair>& pairs) {
    std::sort(pairs.begin(), pairs.end(), BySerials{});
    pairs.erase(
        std::unique(pairs.begin(), pairs.end(),
                    [](const TriggerPair& x, const TriggerPair& y) { return sameSerials(x, y); }),
        pairs.end());
}

void ContactReporter::collect(btCollisionDispatcher& dispatcher) {
    triggersNow_.clear();
    contactsNow_.clear();
    manifolds_.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet can keep a manifold for two objects whose bounds overlap although no points
        // touch.
        if (points == 0)
            continue;
        const btCollisionObject& o0 = *m->getBody0();
        const btCollisionObject& o1 = *m->getBody1();
        PhysicsActor* a0 = PhysicsActor::of(&o0);
        PhysicsActor* a1 = PhysicsActor::of(&o1);
        if (!a0 || !a1)
            continue;
        if (PhysicsActor::isTriggerObject(o0) || PhysicsActor::isTriggerObject(o1)) {
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                // Triggers need a real overlap or touch; the gap allowed for solid colliders does
                // not count here.
                if (pt.getDistance() > 0.0f)
                    continue;
                Collider* c0 = a0->colliderAt(pt.m_index0);
                Collider* c1 = a1->colliderAt(pt.m_index1);
                if (!c0 || !c1 || c0 == c1)
                    continue;
                // Ordering by serial makes a pair look the same whichever body Bullet lists first,
                // so it matches its entry from the step before.
                if (c0->serial_ > c1->serial_)
                    std::swap(c0, c1);
                triggersNow_.push_back({c0->serial_, c1->serial_, c0, c1});
            }
            continue;
        }
        bool close = false;
        for (int k = 0; k < points && !close; ++k)
            close = m->getContactPoint(k).getDistance() <= kTouchDistance;
        const std::uint64_t s0 = PhysicsActor::serialOf(o0);
        const std::uint64_t s1 = PhysicsActor::serialOf(o1);
        TAPSTOP_ASSERT(s0 == a0->serial && s1 == a1->serial,
                       "a Bullet object tagged with another serial than its actor's");
        const bool order = s0 < s1;
        PhysicsActor* lo = order ? a0 : a1;
        PhysicsActor* hi = order ? a1 : a0;
        const std::uint64_t key = order ? pairKey(s0, s1) : pairKey(s1, s0);
        // Pairs that are not close are listed as well, because matchContacts() needs them to keep
        // an existing contact going.
        contactsNow_.push_back({key, lo, hi, close});
        manifolds_.push_back({key, i});
    }
    sortUnique(triggersNow_);
    matchContacts();
    // Only the pairs that begin need their manifolds looked up; in steady play none do.
    if (!contactBegins_.empty())
        // Manifolds of one pair keep Bullet's order, so contact points are listed as before.
        std::sort(manifolds_.begin(), manifolds_.end(),
                  [](const ManifoldRef& x, const ManifoldRef& y) {
                      return x.key != y.key ? x.key < y.key : x.index < y.index;
                  });

    exits_.clear();
    enters_.clear();
    beginCount_ = 0;
    // Takes over the exits owed by colliders that left since the last call and leaves the pending
    // list empty. Those pairs are no longer in triggers_, so the difference below cannot add them
    // a second time.
    exits_.swap(pendingExits_);
    std::set_difference(triggers_.begin(), triggers_.end(), triggersNow_.begin(),
                        triggersNow_.end(), std::back_inserter(exits_), BySerials{});
    // The owed exits and the new ones are two separate runs, so they are sorted together to be
    // sent in serial order.
    std::sort(exits_.begin(), exits_.end(), BySerials{});
    std::set_difference(triggersNow_.begin(), triggersNow_.end(), triggers_.begin(),
                        triggers_.end(), std::back_inserter(enters_), BySerials{});
    for (const ContactPair& p : contactBegins_) {
        describe(dispatcher, p, true);
        describe(dispatcher, p, false);
    }
    // The current lists become the previous ones for the next call; the old contents are cleared
    // when it starts.
    triggers_.swap(triggersNow_);
    contacts_.swap(contactsNow_);
}

// Sorts contactsNow_ by key through a remembered permutation. While Bullet lists the same pairs in
// the same order as last time, one linear comparison replaces the sort. Keys 9, 4, 6 give the
// order 1, 2, 0 and so the list 4, 6, 9. Equal keys may land in either order, which does no harm
// because matchContacts() merges them.
void ContactReporter::sortContacts() {
    const std::size_t n = contactsNow_.size();
    bool same = n == rawKeys_.size();
    for (std::size_t i = 0; same && i < n; ++i)
        same = rawKeys_[i] == contactsNow_[i].key;
    if (!same) {
        rawKeys_.resize(n);
        sortOrder_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            rawKeys_[i] = contactsNow_[i].key;
            sortOrder_[i] = static_cast<std::uint32_t>(i);
        }
        std::sort(sortOrder_.begin(), sortOrder_.end(),
                  [this](std::uint32_t x, std::uint32_t y) { return rawKeys_[x] < rawKeys_[y]; });
    }
    sorted_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        sorted_[i] = contactsNow_[sortOrder_[i]];
    contactsNow_.swap(sorted_);
}

// Reduces contactsNow_ to one entry per touching pair and collects the pairs that were not
// touching before. Both passes write in place: kept never passes i, so no entry is overwritten
// before it is read. A pair that stops touching just drops out, with no event.
void ContactReporter::matchContacts() {
    sortContacts();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < contactsNow_.size(); ++i) {
        // Two actors made of several shapes can have several manifolds; one close manifold is
        // enough to make the pair close.
        if (kept > 0 && contactsNow_[kept - 1].key == contactsNow_[i].key)
            contactsNow_[kept - 1].close |= contactsNow_[i].close;
        else
            contactsNow_[kept++] = contactsNow_[i];
    }
    contactsNow_.resize(kept);
    // Both lists are sorted: one walk finds the pairs touching before.
    contactBegins_.clear();
    kept = 0;
    std::size_t before = 0;
    for (std::size_t i = 0; i < contactsNow_.size(); ++i) {
        const ContactPair p = contactsNow_[i];
        while (before < contacts_.size() && contacts_[before].key < p.key)
            ++before;
        const bool was = before < contacts_.size() && contacts_[before].key == p.key;
        // A new pair has to come within kTouchDistance, while an old one stays as long as Bullet
        // lists points for it. Gaps of 0.008, 0.015 and 0.008 m in three steps therefore give a
        // single begin.
        if (!p.close && !was)
            continue;
        if (!was)
            contactBegins_.push_back(p);
        contactsNow_[kept++] = p;
    }
    contactsNow_.resize(kept);
}

// Fills one report for one side of a beginning pair. The lookup by key needs manifolds_ sorted,
// which collect() does only when some pair begins.
void ContactReporter::describe(btCollisionDispatcher& dispatcher, const ContactPair& pair,
                               bool firstSide) {
    const PhysicsActor& self = firstSide ? *pair.a : *pair.b;
    const PhysicsActor& other = firstSide ? *pair.b : *pair.a;
    // Reports past beginCount_ are leftovers kept for the memory of their contact lists, so a slot
    // is reused before the list grows.
    if (beginCount_ == begins_.size())
        begins_.emplace_back();
    ContactReport& report = begins_[beginCount_++];
    report.receiver = &self.reportObject();
    Collision& c = report.collision;
    c.contacts.clear();
    c.object = &other.reportObject();
    c.rigidBody = other.kind == PhysicsActor::Kind::Body ? other.body : nullptr;
    // If this side moves at (5, 0, 0) and the other stands still, the result is (-5, 0, 0).
    c.relativeVelocity = other.velocityBeforeStep - self.velocityBeforeStep;
    auto ref = std::lower_bound(manifolds_.begin(), manifolds_.end(), pair, ByKey{});
    for (; ref != manifolds_.end() && ref->key == pair.key; ++ref) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(ref->index);
        // Bullet's body order in a manifold is independent of the serial order, so the normal and
        // the shape indices are swapped to suit the receiving side.
        const bool selfFirst = m->getBody0() == self.object.get();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ContactPoint cp;
            // Bullet keeps one point on each surface; the report gives the middle of the two.
            cp.point = toGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from the second object towards the first.
            cp.normal = toGlm(selfFirst ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
            cp.separation = pt.getDistance();
            cp.thisCollider = self.colliderAt(selfFirst ? pt.m_index0 : pt.m_index1);
            cp.otherCollider = other.colliderAt(selfFirst ? pt.m_index1 : pt.m_index0);
            c.contacts.push_back(cp);
        }
    }
    c.collider = c.contacts.empty() ? other.colliderAt(-1) : c.contacts.front().otherCollider;
}

// Tells the collider's own object and then the object of its body, once if they are the same. The
// body is looked up before any handler runs, so a handler that changes the attachment does not
// change who is told.
void ContactReporter::sendTrigger(Collider& self, Collider& other, bool enter) {
    Object& own = self.object();
    const RigidBody* body = self.attachedRigidBody();
    Object* bodyObject = body ? &body->object() : nullptr;
    const char* hook = enter ? "trigger enter" : "trigger exit";
    auto call = [&](Component& c) { enter ? c.onTriggerEnter(other) : c.onTriggerExit(other); };
    sendTo(engine_, own, hook, call);
    if (bodyObject && bodyObject != &own)
        sendTo(engine_, *bodyObject, hook, call);
}

void ContactReporter::sendPair(const TriggerPair& p, bool enter) {
    sendTrigger(*p.a, *p.b, enter);
    sendTrigger(*p.b, *p.a, enter);
}

void ContactReporter::deliver() {
    // A handler may end up here again (a query that joins colliders does not, but be safe).
    if (delivering_)
        return;
    // A nested call returns at once and the outer loops carry on, so no event is sent twice.
    delivering_ = true;
    // Exits go first, so a collider that left and came back between two steps is reported as
    // leaving before it enters again.
    for (std::size_t i = 0; i < exits_.size(); ++i)
        sendPair(exits_[i], false);
    for (std::size_t i = 0; i < enters_.size(); ++i)
        sendPair(enters_[i], true);
    for (std::size_t i = 0; i < beginCount_; ++i) {
        const ContactReport& r = begins_[i];
        sendTo(engine_, *r.receiver, "collision",
               [&](Component& c) { c.onCollisionEnter(r.collision); });
    }
    exits_.clear();
    enters_.clear();
    beginCount_ = 0;
    delivering_ = false;
}

// Moves the collider's trigger pairs to the pending exits; nothing is sent until the next
// collect() and deliver(). std::remove_if keeps the order of the rest, so triggers_ stays sorted.
void ContactReporter::colliderLeft(const Collider& collider) {
    auto involved = [&](const TriggerPair& p) { return p.a == &collider || p.b == &collider; };
    for (const TriggerPair& p : triggers_)
        if (involved(p))
            pendingExits_.push_back(p);
    triggers_.erase(std::remove_if(triggers_.begin(), triggers_.end(), involved), triggers_.end());
}

// Collisions have no exit event, so the pairs are simply dropped. An actor that returns and still
// touches begins its contacts anew.
void ContactReporter::actorLeft(const PhysicsActor& actor) {
    contacts_.erase(
        std::remove_if(contacts_.begin(), contacts_.end(),
                       [&](const ContactPair& p) { return p.a == &actor || p.b == &actor; }),
        contacts_.end());
}

// Sends the pending exits that involve the object right away instead of after the next step. Its
// pairs still in triggers_ are dropped without an exit, so colliderLeft() has to come first for
// colliders that are owed one.
void ContactReporter::forgetObject(const Object& object) {
    auto involved = [&](const TriggerPair& p) {
        return &p.a->object() == &object || &p.b->object() == &object;
    };
    // The owed exits are copied out and removed before any handler runs, so a handler that makes
    // more colliders leave can add to pendingExits_ without disturbing this loop.
    std::vector<TriggerPair> owed;
    for (const TriggerPair& p : pendingExits_)
        if (involved(p))
            owed.push_back(p);
    pendingExits_.erase(std::remove_if(pendingExits_.begin(), pendingExits_.end(), involved),
                        pendingExits_.end());
    triggers_.erase(std::remove_if(triggers_.begin(), triggers_.end(), involved), triggers_.end());
    std::sort(owed.begin(), owed.end(), BySerials{});
    for (const TriggerPair& p : owed)
        sendPair(p, false);
}

} // namespace platform
