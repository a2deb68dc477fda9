/*
 * Collects the object references met during a build as paths and binds them in one pass at the
 * end, when the objects they may name exist. The first path that finds nothing ends the load with
 * an Error showing where in the data it stands.
 */
#include "platform/scene/LoadContext.h"

#include "platform/core/Assert.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace platform {

void LoadContext::fail(const std::string& where, const std::string& problem) const {
    throw Error(file_ + ": " + (where.empty() ? "/" : where) + ": " + problem);
}

void LoadContext::defer(std::string path, std::string where, std::function<void(Object&)> bind) {
    refs_.push_back({std::move(path), std::move(where), std::move(bind)});
}

Object* LoadContext::lookup(const std::string& path, Object* base) const {
    if (!path.empty() && path[0] == '/')
        return scene_->findPath(std::string_view(path).substr(1));
    if (base) {
        if (path.empty() || path == ".")
            return base;
        return base->findChild(path);
    }
    return scene_->findPath(path);
}

void LoadContext::resolve() {
#if TAPSTOP_ASSERTIONS
    for (const auto& unchanged : pins_)
        TAPSTOP_ASSERT(unchanged(), "a vector with deferred reference slots moved during the load");
    pins_.clear();
#endif
    // The list is moved out first, so a bind that defers another reference adds to the emptied
    // refs_ instead of the vector being walked; that reference then waits for a further resolve().
    auto pending = std::move(refs_);
    refs_.clear();
    for (auto& ref : pending) {
        Object* target = lookup(ref.path, base_);
        if (!target)
            fail(ref.where, "reference \"" + ref.path + "\" names no object");
        ref.bind(*target);
    }
}

} // namespace platform
