/*
 * Maps type names to sets of functions through which a loader can build, fill, find and call
 * components without knowing their C++ type. add<T>() runs T::describe() once and wraps the typed
 * operations in lambdas, and find() hands back the resulting entry.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/scene/FieldTable.h"

namespace platform {

// Type-erased description of one component type the loader can build.
struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<void(Component&, const Json&, LoadContext&, const std::string&)> apply;
    std::function<Component*(const Object&)> findOn;
    std::function<bool(Component&, const std::string&, const EventArg&)> invoke;
    std::function<bool(const std::string&)> hasMethod;
};

// Component types by the name scene files use. Each type declares its fields once in
// `static void describe(FieldTable<T>&)`; register it with add<T>("Name").
class ComponentRegistry {
public:
    template <class T> void add(const std::string& name) {
        // The lambdas below each hold a share of this table, so it lives as long as any of them
        // does.
        auto table = std::make_shared<FieldTable<T>>();
        T::describe(*table);
        ComponentType type;
        type.name = name;
        type.create = [] {
            auto c = std::make_unique<T>();
            c->template takeStepHooksOf<T>();
            return c;
        };
        type.apply = [table](Component& c, const Json& j, LoadContext& ctx, const std::string& w) {
            // The static_cast does no check: the component must be a T, such as one made by this
            // entry's create.
            table->apply(static_cast<T&>(c), j, ctx, w, {"type"});
        };
        type.findOn = [](const Object& o) -> Component* { return o.getComponent<T>(); };
        type.invoke = [table](Component& c, const std::string& m, const EventArg& a) {
            // Here a component of another type is allowed and simply gives false.
            auto* t = dynamic_cast<T*>(&c);
            return t && table->invoke(*t, m, a);
        };
        type.hasMethod = [table](const std::string& m) { return table->hasMethod(m); };
        // Registering a name again replaces its earlier entry.
        types_[name] = std::move(type);
    }
    const ComponentType* find(const std::string& name) const {
        auto it = types_.find(name);
        // Map nodes do not move, so the pointer stays valid when more types are added.
        return it == types_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, ComponentType> types_;
};

} // namespace platform
