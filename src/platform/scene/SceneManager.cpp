/*
 * Keeps the list of scenes that can be loaded and changes scenes at the end of a frame.
 * loadScene() only notes a name, while loadSceneAsync() wraps reading and building in a closure
 * that leaves a scene or an error in the shared SceneLoad. endOfFrame() first finishes the loads
 * that are prepared, then runs the preparations held back for loads in step with frames, and last
 * builds the scene noted by loadScene(). The closures use the manager itself, so it must outlive
 * their workers.
 */
#include "platform/scene/SceneManager.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/JsonReader.h"

namespace platform {

SceneLoad::SceneLoad(std::string sceneName) : sceneName_(std::move(sceneName)) {}

SceneLoad::~SceneLoad() {
    // Destroying a std::thread that is still joinable terminates the program.
    if (worker_.joinable())
        worker_.join();
}

std::string SceneLoad::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

SceneManager::SceneManager(Engine& engine, AssetLibrary& assets)
    : engine_(engine), assets_(assets), loader_(assets, registry_) {}

SceneManager::~SceneManager() {
    // The workers use this manager's members, so they must end before those go. Waiting for
    // ~SceneLoad would not do, as the game may hold a load for longer.
    for (auto& load : async_)
        if (load->worker_.joinable())
            load->worker_.join();
}

void SceneManager::registerScene(const std::string& name, const std::string& file) {
    // The first registration of a name stands; a later one is ignored without an error, and the
    // indices do not shift.
    if (has(name))
        return;
    entries_.push_back({name, file, {}});
}

void SceneManager::registerScene(const std::string& name, std::function<Json()> make,
                                 std::string label) {
    if (has(name))
        return;
    entries_.push_back({name, std::move(label), std::move(make)});
}

int SceneManager::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool SceneManager::hasData(const std::string& name) const {
    try {
        fileOf(name);
        return true;
    } catch (const Error&) {
        return false;
    }
}

const std::string& SceneManager::nameAt(int index) const {
    if (index < 0 || index >= sceneCount())
        throw Error("No scene with index " + std::to_string(index));
    return entries_[static_cast<std::size_t>(index)].name;
}

std::string SceneManager::fileOf(const std::string& name) const {
    const int index = indexOf(name);
    if (index < 0)
        throw Error("Scene '" + name + "' is not in the scene list");
    const Entry& e = entries_[static_cast<std::size_t>(index)];
    // A given file or label is returned as it is, without a check that it exists. Only an empty
    // one leads to the search, "Menu" giving scenes/Menu.json.
    if (!e.file.empty())
        return e.file;
    const std::string path = assets_.find("scenes/" + name + ".json");
    if (path.empty())
        throw Error("Scene '" + name + "' has no data file (looked for scenes/" + name + ".json)");
    return path;
}

std::pair<Json, std::string> SceneManager::dataOf(const std::string& name) const {
    const std::string file = fileOf(name);
    // The index is valid here, since fileOf() has raised Error for an unknown name.
    const Entry& e = entries_[static_cast<std::size_t>(indexOf(name))];
    return {e.make ? e.make() : assets_.readData(file), file};
}

std::unique_ptr<Scene> SceneManager::build(const std::string& name) const {
    auto [data, file] = dataOf(name);
    auto scene = loader_.loadJson(name, data, file);
    scene->setBuildIndex(indexOf(name));
    return scene;
}

void SceneManager::loadScene(const std::string& name) {
    // Called only for its Error, so a bad name fails at the caller and not at the end of the
    // frame. A second request in the same frame replaces the first.
    fileOf(name);
    pendingName_ = name;
}

void SceneManager::loadScene(int index) {
    loadScene(nameAt(index));
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(const std::string& name) {
    const std::string file = fileOf(name);
    auto load = std::make_shared<SceneLoad>(name);
    const int index = indexOf(name);
    // The closure is stored in the load itself, so a shared pointer in it would make the load own
    // itself. The raw one holds because the load's destructor joins the worker.
    SceneLoad* raw = load.get();
    load->prepare_ = [this, raw, file, name, index] {
        try {
            raw->progress_.store(0.1f);
            const Json data = dataOf(name).first;
            raw->progress_.store(0.4f);
            auto scene = loader_.loadJson(name, data, file);
            scene->setBuildIndex(index);
            std::lock_guard lock(raw->mutex_);
            raw->scene_ = std::move(scene);
        } catch (const std::exception& e) {
            std::lock_guard lock(raw->mutex_);
            raw->error_ = e.what();
        }
        raw->progress_.store(0.9f);
        // Set last: once endOfFrame() reads true, the scene or the error is already in place.
        raw->prepared_.store(true);
    };
    // The exchange empties prepare_, which is how endOfFrame() knows that this load has been
    // started.
    if (!inStep_)
        load->worker_ = std::thread(std::exchange(load->prepare_, {}));
    async_.push_back(load);
    return load;
}

Object& SceneManager::instantiate(const Prefab& prefab, Object* parent, bool active) {
    return loader_.instantiate(engine_.scene(), prefab, parent, active);
}

void SceneManager::endOfFrame() {
    for (std::size_t i = 0; i < async_.size();) {
        auto load = async_[i];
        if (!load->prepared_.load()) {
            ++i;
            continue;
        }
        std::unique_ptr<Scene> scene;
        std::string error;
        {
            std::lock_guard lock(load->mutex_);
            error = load->error_;
        }
        // A failed load finishes even if activation is not allowed; a good one that must wait
        // stays in the list and is looked at again next frame.
        if (!error.empty()) {
            Log::error(error);
        } else if (!load->allow_.load()) {
            ++i;
            continue;
        } else {
            std::lock_guard lock(load->mutex_);
            scene = std::move(load->scene_);
        }
        if (load->worker_.joinable())
            load->worker_.join();
        // Erasing moves the next load to index i, so i is not advanced on this path.
        async_.erase(async_.begin() + static_cast<std::ptrdiff_t>(i));
        if (scene)
            engine_.activateScene(std::move(scene));
        load->progress_.store(1.0f);
        // Set after the activation, so whoever sees isDone() after a successful load finds the
        // scene change already made.
        load->done_.store(true);
    }
    // After the activations, so that a scene prepared here activates a frame later.
    for (auto& load : async_)
        if (load->prepare_) {
            load->worker_ = std::thread(std::exchange(load->prepare_, {}));
            load->worker_.join();
        }
    if (!pendingName_.empty()) {
        // The name is cleared before building, so a scene that fails is not tried again every
        // frame, and a loadScene() made during the activation is kept for the next frame's end.
        // When build() raises Error, activateScene() is not reached.
        const std::string name = std::exchange(pendingName_, {});
        try {
            engine_.activateScene(build(name));
        } catch (const Error& e) {
            Log::error(e.what());
        }
    }
}

} // namespace platform
