/*
 * Loads PNG sprites into mipmapped GL textures and remembers the result by sprite name. A request
 * first looks in the map; on a miss the file is found, measured, decoded, uploaded level by level
 * and stored. Failures are stored as 0 as well, which is why a bad picture is neither read nor
 * reported again.
 */
#include "frontend/PictureCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "frontend/Mipmaps.h"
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
    // Asking for 4 makes stb expand the file to RGBA; channels still tells the file's own count,
    // so the sizes below are computed with 4.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        platform::Log::warning(path + ": " + stbi_failure_reason());
        return 0;
    }
    RgbaImage level{
        width, height,
        std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(width) * height * 4)};
    stbi_image_free(pixels);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Every level down to one pixel, so the texture is complete for mipmapped sampling.
    for (int i = 0;; ++i) {
        // A 4 by 1 picture gives levels 4x1, 2x1 and 1x1: halved() holds the short side at 1 until
        // the long one gets there.
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.pixels.data());
        if (level.width == 1 && level.height == 1)
            break;
        level = halved(level);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps filtering at one edge from mixing in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace tapstop::frontend
