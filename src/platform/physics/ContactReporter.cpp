#include "platform/physics/ContactReporter.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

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

template <class P> void ContactReporter::sortUnique(std::vector<P>& pairs) {
    std::sort(pairs.begin(), pairs.end(), before<P>);
    pairs.erase(std::unique(pairs.begin(), pairs.end(), same<P>), pairs.end());
}

bool ContactReporter::wasTouching(const ContactPair& p) const {
    const auto it = std::lower_bound(contacts_.begin(), contacts_.end(), p, before<ContactPair>);
    return it != contacts_.end() && same(*it, p);
}

void ContactReporter::collect(btCollisionDispatcher& dispatcher) {
    triggersNow_.clear();
    contactsNow_.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0)
            continue;
        PhysicsActor* a0 = PhysicsActor::of(m->getBody0());
        PhysicsActor* a1 = PhysicsActor::of(m->getBody1());
        if (!a0 || !a1)
            continue;
        if (a0->isTrigger() || a1->isTrigger()) {
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > 0.0f)
                    continue;
                Collider* c0 = a0->colliderAt(pt.m_index0);
                Collider* c1 = a1->colliderAt(pt.m_index1);
                if (!c0 || !c1 || c0 == c1)
                    continue;
                if (c0->serial_ > c1->serial_)
                    std::swap(c0, c1);
                triggersNow_.push_back({c0->serial_, c1->serial_, c0, c1});
            }
            continue;
        }
        ContactPair pair = a0->serial < a1->serial ? ContactPair{a0->serial, a1->serial, a0, a1}
                                                   : ContactPair{a1->serial, a0->serial, a1, a0};
        bool close = false;
        for (int k = 0; k < points && !close; ++k)
            close = m->getContactPoint(k).getDistance() <= kTouchDistance;
        if (close || wasTouching(pair))
            contactsNow_.push_back(pair);
    }
    sortUnique(triggersNow_);
    sortUnique(contactsNow_);

    exits_.clear();
    enters_.clear();
    beginCount_ = 0;
    exits_.swap(pendingExits_);
    std::set_difference(triggers_.begin(), triggers_.end(), triggersNow_.begin(),
                        triggersNow_.end(), std::back_inserter(exits_), before<TriggerPair>);
    std::sort(exits_.begin(), exits_.end(), before<TriggerPair>);
    std::set_difference(triggersNow_.begin(), triggersNow_.end(), triggers_.begin(),
                        triggers_.end(), std::back_inserter(enters_), before<TriggerPair>);
    for (const ContactPair& p : contactsNow_) {
        if (wasTouching(p))
            continue;
        describe(dispatcher, *p.a, *p.b);
        describe(dispatcher, *p.b, *p.a);
    }
    triggers_.swap(triggersNow_);
    contacts_.swap(contactsNow_);
}

void ContactReporter::describe(btCollisionDispatcher& dispatcher, const PhysicsActor& self,
                               const PhysicsActor& other) {
    if (beginCount_ == begins_.size())
        begins_.emplace_back();
    ContactReport& report = begins_[beginCount_++];
    report.receiver = &self.reportObject();
    Collision& c = report.collision;
    c.contacts.clear();
    c.object = &other.reportObject();
    c.rigidBody = other.kind == PhysicsActor::Kind::Body ? other.body : nullptr;
    c.relativeVelocity = other.velocityBeforeStep - self.velocityBeforeStep;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const bool selfFirst = m->getBody0() == self.object.get();
        if (!(selfFirst
                  ? m->getBody1() == other.object.get()
                  : m->getBody0() == other.object.get() && m->getBody1() == self.object.get()))
            continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ContactPoint cp;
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
    delivering_ = true;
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

void ContactReporter::colliderLeft(const Collider& collider) {
    auto involved = [&](const TriggerPair& p) { return p.a == &collider || p.b == &collider; };
    for (const TriggerPair& p : triggers_)
        if (involved(p))
            pendingExits_.push_back(p);
    triggers_.erase(std::remove_if(triggers_.begin(), triggers_.end(), involved), triggers_.end());
}

void ContactReporter::actorLeft(const PhysicsActor& actor) {
    contacts_.erase(
        std::remove_if(contacts_.begin(), contacts_.end(),
                       [&](const ContactPair& p) { return p.a == &actor || p.b == &actor; }),
        contacts_.end());
}

void ContactReporter::forgetObject(const Object& object) {
    auto involved = [&](const TriggerPair& p) {
        return &p.a->object() == &object || &p.b->object() == &object;
    };
    std::vector<TriggerPair> owed;
    for (const TriggerPair& p : pendingExits_)
        if (involved(p))
            owed.push_back(p);
    pendingExits_.erase(std::remove_if(pendingExits_.begin(), pendingExits_.end(), involved),
                        pendingExits_.end());
    triggers_.erase(std::remove_if(triggers_.begin(), triggers_.end(), involved), triggers_.end());
    std::sort(owed.begin(), owed.end(), before<TriggerPair>);
    for (const TriggerPair& p : owed)
        sendPair(p, false);
}

} // namespace platform
