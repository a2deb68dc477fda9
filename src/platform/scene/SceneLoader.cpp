#include "platform/scene/SceneLoader.h"

#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

// One build: keeps the contexts of the file and of every template it places, so that all
// references are resolved together once the tree is complete.
class SceneLoader::Build {
public:
    Build(const SceneLoader& loader, Scene& scene) : loader_(loader), scene_(scene) {}

    LoadContext& context(const std::string& file) {
        contexts_.push_back(std::make_unique<LoadContext>(file, scene_, loader_.assets_, loader_.registry_));
        return *contexts_.back();
    }

    Object& object(const Json& entry, Object* parent, LoadContext& ctx, const std::string& where, int depth) {
        if (depth > 64)
            ctx.fail(where, "templates nest more than 64 deep (a template placing itself?)");
        if (!entry.is_object())
            detail::wrongType(entry, ctx, where, "an object entry");
        if (entry.contains("template"))
            return placed(entry, parent, ctx, where, depth);

        detail::rejectUnknownKeys(entry, {"name", "tag", "layer", "active", "transform", "components", "children"},
                                  ctx, where);
        std::string name = "Object";
        if (entry.contains("name"))
            FieldCodec<std::string>::read(entry["name"], name, ctx, where + "/name");
        Object& o = scene_.createObject(name, parent);
        if (!buildRoot_) {
            // On a live scene nothing may wake up before the whole copy is built and bound.
            buildRoot_ = &o;
            if (scene_.live())
                o.setActive(false);
        }
        header(o, entry, ctx, where);
        if (entry.contains("components")) {
            const Json& list = entry["components"];
            if (!list.is_array())
                detail::wrongType(list, ctx, where + "/components", "an array");
            for (std::size_t i = 0; i < list.size(); ++i)
                component(o, list[i], ctx, where + "/components/" + std::to_string(i));
        }
        if (entry.contains("children")) {
            const Json& list = entry["children"];
            if (!list.is_array())
                detail::wrongType(list, ctx, where + "/children", "an array");
            for (std::size_t i = 0; i < list.size(); ++i)
                object(list[i], &o, ctx, where + "/children/" + std::to_string(i), depth);
        }
        return o;
    }

    void resolve() {
        for (auto& c : contexts_)
            c->resolve();
    }

private:
    Object& placed(const Json& entry, Object* parent, LoadContext& ctx, const std::string& where, int depth) {
        detail::rejectUnknownKeys(entry, {"template", "name", "active", "transform", "tag", "layer"}, ctx, where,
                                  " for a placed template");
        std::string name;
        FieldCodec<std::string>::read(entry["template"], name, ctx, where + "/template");
        PrefabRef prefab;
        try {
            prefab = loader_.assets_.prefab(name);
        } catch (const Error& e) {
            ctx.fail(where + "/template", e.what());
        }
        Object& root = templateCopy(*prefab, parent, depth + 1);
        header(root, entry, ctx, where);
        if (entry.contains("name")) {
            std::string n;
            FieldCodec<std::string>::read(entry["name"], n, ctx, where + "/name");
            root.setName(n);
        }
        return root;
    }

public:
    Object& templateCopy(const Prefab& prefab, Object* parent, int depth) {
        LoadContext& inner = context(prefab.file);
        // The root is built first so relative paths inside the template start from it.
        Object& root = object(prefab.root, parent, inner, "", depth);
        inner.setBase(&root);
        return root;
    }


private:
    void header(Object& o, const Json& entry, LoadContext& ctx, const std::string& where) {
        if (entry.contains("tag")) {
            std::string tag;
            FieldCodec<std::string>::read(entry["tag"], tag, ctx, where + "/tag");
            o.setTag(tag);
        }
        if (entry.contains("layer")) {
            int layer = 0;
            FieldCodec<int>::read(entry["layer"], layer, ctx, where + "/layer");
            if (layer < 0 || layer > 31)
                ctx.fail(where + "/layer", "layer " + std::to_string(layer) + " is outside 0 to 31");
            o.setLayer(layer);
        }
        if (entry.contains("active")) {
            bool active = true;
            FieldCodec<bool>::read(entry["active"], active, ctx, where + "/active");
            if (!scene_.live() || &o != buildRoot_)
                o.setActive(active);
            else
                rootActive_ = active;
        }
        if (entry.contains("transform"))
            transform(o.transform(), entry["transform"], ctx, where + "/transform");
    }

    void transform(Transform& t, const Json& j, LoadContext& ctx, const std::string& where) {
        if (!j.is_object())
            detail::wrongType(j, ctx, where, "an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string w = where + "/" + it.key();
            if (it.key() == "position") {
                glm::vec3 p;
                FieldCodec<glm::vec3>::read(it.value(), p, ctx, w);
                t.setLocalPosition(p);
            } else if (it.key() == "rotation") {
                glm::quat q;
                FieldCodec<glm::quat>::read(it.value(), q, ctx, w);
                t.setLocalRotation(q);
            } else if (it.key() == "scale") {
                glm::vec3 s(1.0f);
                if (it.value().is_number())
                    s = glm::vec3(it.value().get<float>());
                else
                    FieldCodec<glm::vec3>::read(it.value(), s, ctx, w);
                t.setLocalScale(s);
            } else {
                ctx.fail(w, "unknown field \"" + it.key() + "\"");
            }
        }
    }

    void component(Object& o, const Json& entry, LoadContext& ctx, const std::string& where) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            ctx.fail(where, "a component needs a \"type\" name");
        const std::string type = entry["type"].get<std::string>();
        const ComponentType* t = loader_.registry_.find(type);
        if (!t)
            ctx.fail(where + "/type", "unknown component type \"" + type + "\"");
        auto c = t->create();
        t->apply(*c, entry, ctx, where);
        o.attachComponent(std::move(c));
    }

public:
    std::optional<bool> rootActive_; // the "active" of a template copy's root, on a live scene

private:
    const SceneLoader& loader_;
    Scene& scene_;
    Object* buildRoot_ = nullptr;
    std::vector<std::unique_ptr<LoadContext>> contexts_;
};

std::unique_ptr<Scene> SceneLoader::loadFile(const std::string& sceneName, const std::string& path) const {
    return loadJson(sceneName, AssetLibrary::readJson(path), path);
}

std::unique_ptr<Scene> SceneLoader::loadJson(const std::string& sceneName, const Json& data,
                                             const std::string& file) const {
    auto scene = std::make_unique<Scene>(sceneName);
    Build build(*this, *scene);
    LoadContext& ctx = build.context(file);
    if (!data.is_object())
        ctx.fail("", "a scene file holds an object with \"objects\"");
    detail::rejectUnknownKeys(data, {"objects", "name"}, ctx, "");
    if (data.contains("objects")) {
        const Json& list = data["objects"];
        if (!list.is_array())
            detail::wrongType(list, ctx, "/objects", "an array");
        for (std::size_t i = 0; i < list.size(); ++i)
            build.object(list[i], nullptr, ctx, "/objects/" + std::to_string(i), 0);
    }
    build.resolve();
    return scene;
}

Object& SceneLoader::instantiate(Scene& scene, const Prefab& prefab, Object* parent, bool active) const {
    Build build(*this, scene);
    Object& root = build.templateCopy(prefab, parent, 0);
    const bool rootActive = build.rootActive_.value_or(true);
    if (!scene.live())
        root.setActive(active && rootActive);
    try {
        build.resolve();
    } catch (...) {
        root.destroy();
        throw;
    }
    if (scene.live() && active && rootActive)
        root.setActive(true);
    return root;
}

} // namespace platform
