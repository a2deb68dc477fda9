#include "frontend/ShaderProgram.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Error.h"

namespace tapstop::frontend {

namespace {
// The driver's log for a shader or a program; the two differ only in the query functions.
template <typename GetParameter, typename GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    getLog(object, length, nullptr, log.data());
    return log.data();
}

GLuint compile(const std::string& name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        throw platform::Error("shader " + name +
                              (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                              " does not compile: " + log);
    }
    return shader;
}
} // namespace

ShaderProgram::ShaderProgram(const char* name, const char* vertexSource, const char* fragmentSource)
    : name_(name) {
    GLuint vs = compile(name_, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = compile(name_, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = infoLog(program_, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program_);
        throw platform::Error("shader " + name_ + " does not link: " + log);
    }
}

ShaderProgram::~ShaderProgram() {
    glDeleteProgram(program_);
}

GLint ShaderProgram::location(const char* uniform) {
    auto it = locations_.find(std::string_view(uniform));
    if (it != locations_.end())
        return it->second;
    const GLint loc = glGetUniformLocation(program_, uniform);
    locations_.emplace(uniform, loc);
    return loc;
}

void ShaderProgram::set(const char* uniform, const glm::vec2& v) {
    glUniform2fv(location(uniform), 1, glm::value_ptr(v));
}
void ShaderProgram::set(const char* uniform, const glm::vec3& v) {
    glUniform3fv(location(uniform), 1, glm::value_ptr(v));
}
void ShaderProgram::set(const char* uniform, const glm::vec4& v) {
    glUniform4fv(location(uniform), 1, glm::value_ptr(v));
}
void ShaderProgram::set(const char* uniform, const glm::mat3& m) {
    glUniformMatrix3fv(location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::set(const char* uniform, const glm::mat4& m) {
    glUniformMatrix4fv(location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

} // namespace tapstop::frontend
