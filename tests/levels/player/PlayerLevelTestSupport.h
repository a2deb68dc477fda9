/*
 * Loads the documented level example and the level schema from the docs folder under
 * TAPSTOP_SOURCE_DIR, reading the files anew on each call.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

namespace tapstop::test {

// The complete example of docs/levels.md: the first JSON block there.
inline nlohmann::json documentedLevel() {
    std::ifstream in(std::string(TAPSTOP_SOURCE_DIR) + "/docs/levels.md");
    const std::string doc(std::istreambuf_iterator<char>(in), {});
    std::smatch m;
    // A missing example comes back as a JSON null, not as an exception.
    if (!std::regex_search(doc, m, std::regex("```json\\n([^`]*)```")))
        return nullptr;
    return nlohmann::json::parse(m[1].str());
}

inline nlohmann::json levelSchema() {
    std::ifstream in(std::string(TAPSTOP_SOURCE_DIR) + "/docs/levels.schema.json");
    return nlohmann::json::parse(in);
}

} // namespace tapstop::test
