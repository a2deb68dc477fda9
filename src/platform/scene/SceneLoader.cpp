/*
 * Turns parsed JSON into a tree of objects in a Scene. One Build serves one load or one template
 * copy: object() walks the entries depth first and hands those with "template" to placed(), which
 * builds the template's tree through object() again and then lays the entry's own settings over
 * its root. The scene file and every template copy get their own LoadContext, so errors and
 * relative paths belong to the right file. References wait in these contexts until resolve(),
 * after the last object is made. Totals are counted in Build, nesting in a Depth passed down by
 * value.
 */
#include "platform/scene/SceneLoader.h"

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/JsonReader.h"

namespace platform {

namespace {
// Appends one segment to a path for the guard's lifetime: the object tree is walked with one path
// buffer per file instead of a copy per level.
class PathSegment {
public:
    PathSegment(std::string& path, std::string_view segment) : path_(path), size_(path.size()) {
        path_ += '/';
        path_ += segment;
    }
    // The delegated constructor records the old length before anything is appended. With path
    // "/objects/2" (10 characters), list "components" and index 0 the path becomes
    // "/objects/2/components/0", and the destructor cuts it back to 10. Guards on one path must
    // therefore end in reverse order, as nested scopes do.
    PathSegment(std::string& path, std::string_view list, std::size_t index)
        : PathSegment(path, list) {
        path_ += '/';
        path_ += std::to_string(index);
    }
    ~PathSegment() { path_.resize(size_); }
    PathSegment(const PathSegment&) = delete;
    PathSegment& operator=(const PathSegment&) = delete;

private:
    std::string& path_;
    std::size_t size_;
};

// How deep an entry sits: in the object tree (templates included) and in placed templates.
struct Depth {
    // Passed by value, so siblings start from the same figures and only nesting adds up.
    int objects = 0;
    int templates = 0;
};

// Every value of a JSON document, containers included; walked without recursion.
std::size_t valueCount(const Json& root) {
    std::size_t count = 0;
    std::vector<const Json*> open{&root};
    // An explicit stack replaces recursion, so deep data costs heap and not call stack. {"a": [1,
    // 2]} counts 4: the object, the array and two numbers. Keys are not counted.
    while (!open.empty()) {
        const Json* j = open.back();
        open.pop_back();
        ++count;
        if (j->is_structured())
            for (const Json& child : *j)
                open.push_back(&child);
    }
    return count;
}
} // namespace

// One build: keeps the contexts of the file and of every template it places, so that all
// references are resolved together once the tree is complete.
class SceneLoader::Build {
public:
    Build(const SceneLoader& loader, Scene& scene) : loader_(loader), scene_(scene) {}

    // The contexts are held by pointer because callers keep the returned reference while nested
    // templates add more contexts; a growing vector moves the pointers, not the contexts.
    LoadContext& context(const std::string& file) {
        contexts_.push_back(
            std::make_unique<LoadContext>(file, scene_, loader_.assets_, loader_.registry_));
        return *contexts_.back();
    }

    // Builds one object entry (or placed template) under parent; `path` is its JSON path.
    Object& object(const Json& entry, Object* parent, LoadContext& ctx, std::string& path,
                   Depth depth) {
        // A top-level entry counts as 1, so level 128 is still built and level 129 fails before
        // its object is made.
        if (++depth.objects > kMaxObjectDepth)
            ctx.fail(path, "objects nest more than " + std::to_string(kMaxObjectDepth) + " deep");
        if (!entry.is_object())
            detail::wrongType(entry, ctx, path, "an object entry");
        // Branches off before the key check below, because a placed template accepts a different
        // set of keys: "components" and "children" are refused there.
        if (entry.contains("template"))
            return placed(entry, parent, ctx, path, depth);

        detail::rejectUnknownKeys(
            entry, {"name", "tag", "layer", "active", "transform", "components", "children"}, ctx,
            path);
        std::string name = "Object";
        if (entry.contains("name"))
            FieldCodec<std::string>::read(entry["name"], name, ctx, path + "/name");
        Object& o = create(name, parent, ctx, path);
        header(o, entry, ctx, path);
        if (const Json* list = listOf(entry, "components", ctx, path))
            for (std::size_t i = 0; i < list->size(); ++i) {
                PathSegment at(path, "components", i);
                component(o, (*list)[i], ctx, path);
            }
        if (const Json* list = listOf(entry, "children", ctx, path))
            for (std::size_t i = 0; i < list->size(); ++i) {
                PathSegment at(path, "children", i);
                object((*list)[i], &o, ctx, path, depth);
            }
        return o;
    }

    // A copy of a template's tree under parent, in a context of the template's own file.
    Object& templateCopy(const Prefab& prefab, Object* parent, Depth depth) {
        // A new context for each copy, even of the same file, since every copy has a root of its
        // own as the base of its relative paths.
        LoadContext& inner = context(prefab.file);
        std::string path;
        // Counted before building and summed over the whole Build. A template of 1000 values can
        // be copied 1000 times, and the next copy fails at 1001000. Templates nested inside add
        // their own values when their turn comes.
        templateValues_ += valueCount(prefab.root);
        if (templateValues_ > kMaxTemplateValues)
            inner.fail(path, "more than " + std::to_string(kMaxTemplateValues) +
                                 " values of template data in one scene (templates placing "
                                 "templates?)");
        // The root is built first so relative paths inside the template start from it.
        Object& root = object(prefab.root, parent, inner, path, depth);
        // Setting the base after the tree is built is early enough: deferred paths are not looked
        // up before resolve().
        inner.setBase(&root);
        return root;
    }

    void resolve() {
        for (auto& c : contexts_)
            c->resolve();
    }

    // The "active" of a template copy's root, on a live scene: applied once the copy is bound.
    std::optional<bool> rootActive() const { return rootActive_; }
    // The first object made, the root of a template copy; nullptr before any.
    Object* root() const { return buildRoot_; }

private:
    Object& create(const std::string& name, Object* parent, LoadContext& ctx,
                   const std::string& path) {
        // Build makes its objects only here, so the count covers plain entries and template copies
        // alike. It is checked before the object is added to the scene.
        if (++objects_ > kMaxObjects)
            ctx.fail(path, "more than " + std::to_string(kMaxObjects) +
                               " objects in one scene (templates placing templates?)");
        Object& o = scene_.createObject(name, parent);
        if (!buildRoot_) {
            // On a live scene nothing may wake up before the whole copy is built and bound.
            buildRoot_ = &o;
            if (scene_.live())
                o.setActive(false);
        }
        return o;
    }

    Object& placed(const Json& entry, Object* parent, LoadContext& ctx, std::string& path,
                   Depth depth) {
        detail::rejectUnknownKeys(entry,
                                  {"template", "name", "active", "transform", "tag", "layer"}, ctx,
                                  path, " for a placed template");
        // A template whose root entry places the template itself stays at the same object depth,
        // because that count is taken back below. This separate count stops it at the 65th level.
        if (++depth.templates > kMaxTemplateNesting)
            ctx.fail(path, "templates nest more than " + std::to_string(kMaxTemplateNesting) +
                               " deep (a template placing itself?)");
        std::string name;
        FieldCodec<std::string>::read(entry["template"], name, ctx, path + "/template");
        // Holding this shared reference keeps the template's JSON alive while templateCopy() walks
        // it.
        PrefabRef prefab;
        // An Error from the library is raised again through ctx, so the message leads to the entry
        // that asked for the template.
        try {
            prefab = loader_.assets_.prefab(name);
        } catch (const Error& e) {
            ctx.fail(path + "/template", e.what());
        }
        // The copy's root is this entry's object: the same level of the tree.
        --depth.objects;
        Object& root = templateCopy(*prefab, parent, depth);
        // Applied after the template's own header, so the entry wins where it gives a value. An
        // entry with only "position" in its transform keeps the template's rotation and scale.
        // Problems are reported against the placing file, hence ctx.
        header(root, entry, ctx, path);
        if (entry.contains("name")) {
            std::string n;
            FieldCodec<std::string>::read(entry["name"], n, ctx, path + "/name");
            root.setName(n);
        }
        return root;
    }

    static const Json* listOf(const Json& entry, const char* key, LoadContext& ctx,
                              const std::string& path) {
        // Operator [] on a const Json must not be given a missing key, so contains() comes first.
        // The nullptr lets callers skip their loop; otherwise the pointer leads into entry and
        // lives no longer than it.
        if (!entry.contains(key))
            return nullptr;
        const Json& list = entry[key];
        if (!list.is_array())
            detail::wrongType(list, ctx, path + "/" + key, "an array");
        return &list;
    }

    // Shared by plain entries and placed templates. A field that is absent leaves the object's
    // current value alone.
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
                ctx.fail(where + "/layer",
                         "layer " + std::to_string(layer) + " is outside 0 to 31");
            o.setLayer(layer);
        }
        if (entry.contains("active")) {
            bool active = true;
            FieldCodec<bool>::read(entry["active"], active, ctx, where + "/active");
            // On a live scene the first object must stay inactive until its references are bound,
            // so its wish is only noted for instantiate(). When the root entry is itself a placed
            // template this runs more than once, and the outermost entry that gives "active"
            // decides.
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
        // Walking the keys that are present, instead of asking for the known ones, is what catches
        // a misspelt field.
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
                // A single number scales all axes alike: 2 becomes (2, 2, 2).
                if (it.value().is_number())
                    s = glm::vec3(detail::readFloat<float>(it.value(), ctx, w));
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
        // The fields are read before the component is attached, so one whose data fails never
        // reaches the object.
        auto c = t->create();
        t->apply(*c, entry, ctx, where);
        o.attachComponent(std::move(c));
    }

    const SceneLoader& loader_;
    Scene& scene_;
    Object* buildRoot_ = nullptr;
    std::optional<bool> rootActive_;
    int objects_ = 0;
    std::size_t templateValues_ = 0;
    std::vector<std::unique_ptr<LoadContext>> contexts_;
};

std::unique_ptr<Scene> SceneLoader::loadFile(const std::string& sceneName,
                                             const std::string& path) const {
    return loadJson(sceneName, assets_.readData(path), path);
}

std::unique_ptr<Scene> SceneLoader::loadJson(const std::string& sceneName, const Json& data,
                                             const std::string& file) const {
    // Owned here until the end, so an Error on the way destroys the half-built scene and the
    // caller receives nothing.
    auto scene = std::make_unique<Scene>(sceneName);
    Build build(*this, *scene);
    // This context gets no base, so relative paths in a scene file start from the scene's roots.
    LoadContext& ctx = build.context(file);
    if (!data.is_object())
        ctx.fail("", "a scene file holds an object with \"objects\"");
    detail::rejectUnknownKeys(data, {"objects", "name"}, ctx, "");
    if (data.contains("objects")) {
        const Json& list = data["objects"];
        if (!list.is_array())
            detail::wrongType(list, ctx, "/objects", "an array");
        std::string path;
        for (std::size_t i = 0; i < list.size(); ++i) {
            PathSegment at(path, "objects", i);
            // Depth starts afresh for each root, while the totals in build run on across all of
            // them.
            build.object(list[i], nullptr, ctx, path, {});
        }
    }
    // Runs after the last root is built, so an object may refer to one that stands later in the
    // file.
    build.resolve();
    return scene;
}

Object& SceneLoader::instantiate(Scene& scene, const Prefab& prefab, Object* parent,
                                 bool active) const {
    Build build(*this, scene);
    // A copy that fails leaves nothing of itself behind in the scene.
    try {
        build.templateCopy(prefab, parent, {});
        if (!scene.live())
            build.root()->setActive(active && build.rootActive().value_or(true));
        build.resolve();
    } catch (...) {
        // There is no root when the failure came before the first object, for example when the
        // template alone exceeds the value limit.
        if (build.root())
            build.root()->destroy();
        throw;
    }
    Object& root = *build.root();
    const bool rootActive = build.rootActive().value_or(true);
    // Comes after resolve(), so the steps that activation starts find the references bound. With
    // active false, or "active": false on the template's root, the copy stays inactive until
    // someone activates it.
    if (scene.live() && active && rootActive)
        root.setActive(true);
    return root;
}

} // namespace platform
