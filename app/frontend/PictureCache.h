#pragma once

#include <map>
#include <string>

#include "frontend/Gl.h"

namespace platform {
class AssetLibrary;
}

namespace tapstop::frontend {

// The interface's pictures (an Image's sprite, a PNG under the asset roots) as GL textures, read
// once each. A file that is missing, not a PNG or larger than kMaxSide on a side gives 0 (the
// image draws its plain fill) and one warning. Needs a current GL context for its whole life.
class PictureCache {
public:
    static constexpr int kMaxSide = 2048;

    PictureCache() = default;
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    GLuint texture(const platform::AssetLibrary& assets, const std::string& sprite);

private:
    GLuint load(const platform::AssetLibrary& assets, const std::string& sprite);

    std::map<std::string, GLuint> textures_;
};

} // namespace tapstop::frontend
