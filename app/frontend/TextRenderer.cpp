/*
 * Creates the atlas texture without contents and fills it on demand: texture() compares version
 * numbers and copies the whole atlas when they differ, so callers ask for it after their text is
 * laid out.
 */
#include "frontend/TextRenderer.h"

namespace tapstop::frontend {

TextRenderer::TextRenderer() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    // There are no mipmaps, and the default minifying filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

TextRenderer::~TextRenderer() {
    glDeleteTextures(1, &texture_);
}

GLuint TextRenderer::texture() {
    if (uploaded_ != atlas_.version()) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Rows of single bytes are read without padding at their ends.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, FontAtlas::kSize, GL_RED,
                        GL_UNSIGNED_BYTE, atlas_.pixels().data());
        uploaded_ = atlas_.version();
    }
    return texture_;
}

} // namespace tapstop::frontend
