/*
 * Asks the scene's own lookup first, then walks all objects and checks their active flags itself.
 */
#include "game/SceneLookup.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

platform::Object* findActiveObject(const platform::Scene& scene, std::string_view name) {
    if (platform::Object* live = scene.find(name))
        return live;
    for (platform::Object* o : scene.allObjects()) {
        if (o->name() != name || o->destroyed())
            continue;
        bool active = true;
        // One inactive ancestor rules this object out, but a later namesake can still match.
        for (const platform::Object* p = o; p && active; p = p->parent())
            active = p->activeSelf();
        if (active)
            return o;
    }
    return nullptr;
}
