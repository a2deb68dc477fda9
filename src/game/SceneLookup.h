#pragma once

#include <string_view>

namespace platform {
class Object;
class Scene;
} // namespace platform

// The first object of that exact name, in scene order, that is active along its whole chain of
// parents. Unlike Scene::find it also sees objects later in the scene while the scene is still
// being made live, so a creation step finds "GUI" wherever it sits in the scene.
platform::Object* findActiveObject(const platform::Scene& scene, std::string_view name);
