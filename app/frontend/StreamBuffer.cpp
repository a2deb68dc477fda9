/*
 * Owns one vertex array and one vertex buffer: the constructor fixes the attribute layout, and
 * each draw() overwrites the buffer from its start and draws it at once.
 */
#include "frontend/StreamBuffer.h"

namespace tapstop::frontend {

StreamBuffer::StreamBuffer(std::initializer_list<int> layout) {
    // The stride has to be complete before any attribute is set up. For {3, 4} it is 7 floats, or
    // 28 bytes, with offsets of 0 and 12 bytes.
    for (int n : layout)
        stride_ += n;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // The attribute pointers below record the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    GLuint index = 0;
    int offset = 0;
    for (int n : layout) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(
            index, n, GL_FLOAT, GL_FALSE, stride_ * static_cast<GLsizei>(sizeof(float)),
            reinterpret_cast<const void*>(static_cast<std::size_t>(offset) * sizeof(float)));
        offset += n;
        ++index;
    }
    glBindVertexArray(0);
}

StreamBuffer::~StreamBuffer() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

void StreamBuffer::draw(const std::vector<float>& data, GLenum mode) {
    if (data.empty())
        return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = data.size() * sizeof(float);
    if (bytes > capacity_) {
        // Doubling leaves room to grow: 100 bytes allocate 200, and draws up to 200 then reuse the
        // storage.
        capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(data.size() / static_cast<std::size_t>(stride_)));
    glBindVertexArray(0);
}

} // namespace tapstop::frontend
