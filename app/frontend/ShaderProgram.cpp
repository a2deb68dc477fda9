/*
 * Builds a GL program, either from the cache or by compiling its two stages, and sets its uniforms
 * by name. The constructor tries the cache first and on a miss links from source, then offers the
 * result back to the cache. A failed compile or link deletes the GL objects made so far and throws
 * with the driver's log. The set() calls share one map of uniform locations, filled on first use.
 */
#include "frontend/ShaderProgram.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "frontend/ProgramCache.h"
#include "platform/core/Error.h"

namespace tapstop::frontend {

namespace {
// The driver's log for a shader or a program; the two differ only in the query functions.
template <typename GetParameter, typename GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
    // The reported length includes the closing zero and is 0 when there is no log. At least one
    // zeroed char is kept, so the returned string is then empty.
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    getLog(object, length, nullptr, log.data());
    return log.data();
}

// The caller owns the returned shader and must delete it.
GLuint compile(const std::string& name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log has to be read before the shader is deleted.
        const std::string log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        throw platform::Error("shader " + name +
                              (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                              " does not compile: " + log);
    }
    return shader;
}

GLuint linkFromSource(const std::string& name, const char* vertexSource, const char* fragmentSource,
                      bool retrievable) {
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // The vertex stage has compiled by now, and nobody else would free it.
        glDeleteShader(vs);
        throw;
    }
    GLuint program = glCreateProgram();
    // The hint affects the next link, so it must be set before glLinkProgram.
    if (retrievable)
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = infoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        throw platform::Error("shader " + name + " does not link: " + log);
    }
    return program;
}
} // namespace

ShaderProgram::ShaderProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                             ProgramCache* cache)
    : name_(name) {
    // A missing and a disabled cache take the same path, and the key is then never used.
    const bool cached = cache && cache->enabled();
    const std::uint64_t key = cached ? programSourceKey(vertexSource, fragmentSource) : 0;
    if (cached)
        program_ = cache->link(name_, key);
    // A program of 0 means the cache had nothing usable, so the sources are compiled.
    if (program_)
        return;
    // If this throws, the destructor does not run, but linkFromSource has already deleted its own
    // objects.
    program_ = linkFromSource(name_, vertexSource, fragmentSource, cached);
    if (cached)
        cache->keep(name_, key, program_);
}

ShaderProgram::~ShaderProgram() {
    glDeleteProgram(program_);
}

GLint ShaderProgram::location(const char* uniform) {
    auto it = locations_.find(std::string_view(uniform));
    if (it != locations_.end())
        return it->second;
    // A name the program lacks, or that the driver optimized out, gives -1. That is remembered
    // too, and GL silently ignores uniform writes to -1.
    const GLint loc = glGetUniformLocation(program_, uniform);
    locations_.emplace(uniform, loc);
    return loc;
}

// The set() calls write to the program in use, not to program_, so call use() first.
void ShaderProgram::set(const char* uniform, const glm::vec2& v) {
    glUniform2fv(location(uniform), 1, glm::value_ptr(v));
}
void ShaderProgram::set(const char* uniform, const glm::vec3& v) {
    glUniform3fv(location(uniform), 1, glm::value_ptr(v));
}
void ShaderProgram::set(const char* uniform, const glm::vec4& v) {
    glUniform4fv(location(uniform), 1, glm::value_ptr(v));
}
// No transpose is needed: glm stores matrices by column, as GL expects.
void ShaderProgram::set(const char* uniform, const glm::mat3& m) {
    glUniformMatrix3fv(location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::set(const char* uniform, const glm::mat4& m) {
    glUniformMatrix4fv(location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

} // namespace tapstop::frontend
