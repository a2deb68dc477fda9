#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneLoad.h"
#include "platform/scene/SceneLoader.h"

namespace platform {

class AssetLibrary;
class Engine;
class Object;
class Scene;

// The scene registry (names in build order, each with its data file) and scene changes.
class SceneManager {
public:
    SceneManager(Engine& engine, AssetLibrary& assets);
    ~SceneManager();

    ComponentRegistry& registry() { return registry_; }
    const SceneLoader& loader() const { return loader_; }

    // Adds a scene name; its file defaults to scenes/<name>.json in the asset roots.
    void registerScene(const std::string& name, const std::string& file = "");
    // Adds a scene whose data `make` builds when it loads (on the loading thread for a
    // background load); `label` names it in load errors. `make` raises Error when it cannot.
    void registerScene(const std::string& name, std::function<Json()> make, std::string label);
    bool has(const std::string& name) const { return indexOf(name) >= 0; }
    int indexOf(const std::string& name) const;
    // Registered and with a data file to load it from.
    bool hasData(const std::string& name) const;
    const std::string& nameAt(int index) const;
    int sceneCount() const { return static_cast<int>(entries_.size()); }

    // Builds a registered scene now, not live; raises Error for an unknown name or bad data.
    std::unique_ptr<Scene> build(const std::string& name) const;
    // Replaces the active scene at the end of this frame. An unknown name raises Error.
    void loadScene(const std::string& name);
    void loadScene(int index);
    // Prepares the scene on a worker thread; see SceneLoad. An unknown name raises Error.
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    // In step with the frames, a load takes the same frames however fast the machine is: the
    // frame that asks for it sees progress 0, its end waits for the worker to prepare the scene
    // (0.9 in the next frame), and the end of the next frame activates it. Runs on a stepped
    // clock and their replays need this; off, the worker prepares while frames go on.
    void setLoadsInStepWithFrames(bool inStep) { inStep_ = inStep; }
    bool loading() const { return !pendingName_.empty() || !async_.empty(); }

    // A template copy in the active scene (see SceneLoader::instantiate).
    Object& instantiate(const Prefab& prefab, Object* parent, bool active);

    // Engine side: performs the scene change due at the end of a frame.
    void endOfFrame();

private:
    struct Entry {
        std::string name;
        std::string file;
        std::function<Json()> make;
    };
    std::string fileOf(const std::string& name) const;
    // The scene's data and the name errors give it.
    std::pair<Json, std::string> dataOf(const std::string& name) const;

    Engine& engine_;
    AssetLibrary& assets_;
    ComponentRegistry registry_;
    SceneLoader loader_;
    std::vector<Entry> entries_;
    std::string pendingName_;
    std::vector<std::shared_ptr<SceneLoad>> async_;
    bool inStep_ = false;
};

} // namespace platform
