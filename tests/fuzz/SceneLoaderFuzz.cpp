// Fuzz target of the scene and template loader: arbitrary bytes are read as a scene file and,
// as a template, placed in a scene. Every outcome but a built scene or a platform::Error (the
// game's own exit 2) is a fault: any other exception, a crash or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/GameComponents.h"
#include "platform/PlatformComponents.h"
#include "platform/core/Error.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/JsonReader.h"
#include "platform/scene/SceneLoader.h"

namespace {

struct Loader {
    // The game's own templates and sounds, so that seeds made from its scenes load whole.
    platform::AssetLibrary assets{
        {std::string(TAPSTOP_SOURCE_DIR) + "/assets", std::string(TAPSTOP_BUILD_DIR) + "/assets"}};
    platform::ComponentRegistry registry;
    platform::SceneLoader loader{assets, registry};
    Loader() {
        platform::registerPlatformComponents(registry);
        registerGameComponents(registry);
    }
};

void load(Loader& l, const nlohmann::json& data, const std::string& file) {
    try {
        l.loader.loadJson("Fuzz", data, file);
    } catch (const platform::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Loader l;
    nlohmann::json parsed;
    try {
        parsed = platform::JsonReader::parse(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const platform::Error&) {
        return 0;
    }
    load(l, parsed, "fuzz.json");
    l.assets.addPrefab("Fuzzed", parsed);
    load(l, nlohmann::json::parse(R"({"objects": [{"template": "Fuzzed"}]})"), "placing.json");
    return 0;
}
