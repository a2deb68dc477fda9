#pragma once

#include <map>
#include <string>

namespace platform {

// Named float parameters of a shader pass ("_Saturation"). A parameter never set reads as its
// fallback, so a renderer can give each of its parameters a neutral default.
class Material {
public:
    void setFloat(const std::string& name, float value) { floats_[name] = value; }
    float getFloat(const std::string& name, float fallback = 0.0f) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? fallback : it->second;
    }

private:
    std::map<std::string, float> floats_;
};

} // namespace platform
