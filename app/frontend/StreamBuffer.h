#pragma once

#include <initializer_list>
#include <vector>

#include "frontend/Gl.h"

namespace tapstop::frontend {

// A vertex buffer refilled every frame with interleaved floats. The layout lists the float count
// of each attribute, in attribute order (0, 1, ...).
class StreamBuffer {
public:
    explicit StreamBuffer(std::initializer_list<int> layout);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Uploads the floats (a whole number of vertices) and draws them as `mode`.
    void draw(const std::vector<float>& data, GLenum mode);

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    int stride_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace tapstop::frontend
