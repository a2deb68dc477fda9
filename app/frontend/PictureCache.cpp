#include "frontend/PictureCache.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "platform/core/Log.h"
#include "platform/scene/AssetLibrary.h"

namespace tapstop::frontend {

PictureCache::~PictureCache() {
    for (const auto& [sprite, texture] : textures_)
        if (texture)
            glDeleteTextures(1, &texture);
}

GLuint PictureCache::texture(const platform::AssetLibrary& assets, const std::string& sprite) {
    if (auto it = textures_.find(sprite); it != textures_.end())
        return it->second;
    return textures_[sprite] = load(assets, sprite);
}

GLuint PictureCache::load(const platform::AssetLibrary& assets, const std::string& sprite) {
    const std::string path = assets.find(sprite);
    if (path.empty()) {
        platform::Log::warning("picture '" + sprite + "' is in no asset folder");
        return 0;
    }
    int width = 0, height = 0, channels = 0;
    // Sizes first, so that a huge file is refused before it is decoded.
    if (!stbi_info(path.c_str(), &width, &height, &channels) || width > kMaxSide ||
        height > kMaxSide) {
        platform::Log::warning(path + ": not a PNG of at most " + std::to_string(kMaxSide) +
                               " pixels a side");
        return 0;
    }
    // Rows from the bottom, as GL reads them.
    stbi_set_flip_vertically_on_load(1);
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        platform::Log::warning(path + ": " + stbi_failure_reason());
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    stbi_image_free(pixels);
    return texture;
}

} // namespace tapstop::frontend
