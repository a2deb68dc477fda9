#pragma once

#include <cstdint>

#include "frontend/FontAtlas.h"
#include "frontend/Gl.h"

namespace tapstop::frontend {

// The glyph atlas and its GL texture (one red channel of coverage), kept in step: texture()
// uploads the atlas again whenever baking a new size changed it.
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    FontAtlas& atlas() { return atlas_; }
    GLuint texture();

private:
    FontAtlas atlas_;
    GLuint texture_ = 0;
    std::uint64_t uploaded_ = 0;
};

} // namespace tapstop::frontend
