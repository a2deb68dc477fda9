#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

#include "frontend/Gl.h"

namespace tapstop::frontend {

class ProgramCache;

// A linked vertex + fragment program (GLSL ES). Raises platform::Error with the driver's
// log when a stage fails to compile or link. Needs a current context for its whole life. With a
// cache, a program linked before from the same sources is taken from it instead of compiled.
class ShaderProgram {
public:
    ShaderProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                  ProgramCache* cache = nullptr);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void use() const { glUseProgram(program_); }
    GLint location(const char* uniform);
    void set(const char* uniform, float v) { glUniform1f(location(uniform), v); }
    void set(const char* uniform, int v) { glUniform1i(location(uniform), v); }
    void set(const char* uniform, const glm::vec2& v);
    void set(const char* uniform, const glm::vec3& v);
    void set(const char* uniform, const glm::vec4& v);
    void set(const char* uniform, const glm::mat3& m);
    void set(const char* uniform, const glm::mat4& m);

private:
    std::string name_;
    GLuint program_ = 0;
    // Transparent, so a lookup by name needs no std::string per set() call.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> locations_;
};

} // namespace tapstop::frontend
