#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collision.h"

class btCollisionDispatcher;

namespace platform {

class Collider;
class Engine;
class Object;
class PhysicsActor;

// Turns Bullet's contact manifolds into reports (internal to the physics world). After each step
// it lists the touching pairs, compares them with the last step's and sends what changed:
// trigger exits, then trigger enters, then contact begins, each sorted by the serials the world
// gave the colliders and bodies, so the order does not depend on memory addresses.
class ContactReporter {
public:
    explicit ContactReporter(Engine& engine);

    // Reads the manifolds after a step and prepares the reports.
    void collect(btCollisionDispatcher& dispatcher);
    // Sends the prepared reports to the live components of the objects concerned.
    void deliver();
    // A collider leaves the world: the trigger pairs it was in end, reported at the next step.
    void colliderLeft(const Collider& collider);
    // An actor leaves the world: its contact pairs end without a report.
    void actorLeft(const PhysicsActor& actor);
    // Sends now the exits owed because of an object about to be freed, and forgets it.
    void forgetObject(const Object& object);

private:
    struct TriggerPair {
        std::uint64_t lo;
        std::uint64_t hi;
        Collider* a;
        Collider* b;
    };
    // Two actor serials in one number (the lower one in the high half), so the pairs of every
    // step sort on one comparison.
    static std::uint64_t pairKey(std::uint64_t lo, std::uint64_t hi);
    struct ContactPair {
        std::uint64_t key;
        PhysicsActor* a;
        PhysicsActor* b;
        // Some point of the pair is within touching distance this step.
        bool close;
    };
    struct ContactReport {
        Object* receiver = nullptr;
        Collision collision;
    };
    // A manifold with points between two solid actors, keyed by their serials.
    struct ManifoldRef {
        std::uint64_t key;
        int index;
    };
    // Sorts pairs by serials and keeps each pair once.
    static void sortUnique(std::vector<TriggerPair>& pairs);
    // Sorts this step's pairs by key. Bullet keeps its manifolds in the same order from step to
    // step while none is made or dropped, so then the order the last sort found serves again.
    void sortContacts();
    // Keeps the pairs touching now or still touching since the last step, each once, and lists
    // the ones that began.
    void matchContacts();
    // Fills a report for one side from the pair's manifolds, reusing the storage of earlier
    // reports.
    void describe(btCollisionDispatcher& dispatcher, const ContactPair& pair, bool firstSide);
    void sendTrigger(Collider& self, Collider& other, bool enter);
    void sendPair(const TriggerPair& p, bool enter);

    Engine& engine_;
    std::vector<TriggerPair> triggers_;
    std::vector<TriggerPair> triggersNow_;
    std::vector<TriggerPair> pendingExits_;
    std::vector<ContactPair> contacts_;
    std::vector<ContactPair> contactsNow_;
    std::vector<ContactPair> contactBegins_;
    std::vector<ManifoldRef> manifolds_;
    // The pair keys in Bullet's manifold order at the last sort, and the order that sorted them.
    std::vector<std::uint64_t> rawKeys_;
    std::vector<std::uint32_t> sortOrder_;
    std::vector<ContactPair> sorted_;
    std::vector<TriggerPair> exits_;
    std::vector<TriggerPair> enters_;
    // The first beginCount_ entries are this step's; the rest keep their storage for reuse.
    std::vector<ContactReport> begins_;
    std::size_t beginCount_ = 0;
    bool delivering_ = false;
};

} // namespace platform
