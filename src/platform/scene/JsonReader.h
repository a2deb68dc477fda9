#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// Parses the JSON of data files (scenes, templates, configuration) with the limits that keep
// hostile files from exhausting the stack or memory. Every error raises Error
// "<file>: <JSON path>: <problem>", the path being the JSON pointer of the value being read.
class JsonReader {
public:
    // Containers nested deeper than this are refused while parsing, before anything recurses.
    static constexpr std::size_t kMaxNesting = 512;
    // A data file larger than this is refused unread.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // Reads and parses a file; a missing, unreadable, oversized or malformed file raises Error.
    static nlohmann::json readFile(const std::string& path);
    // The bytes of a data file, with readFile's checks of what stands at the path and its size.
    static std::string readText(const std::string& path);
    // Parses text; `file` names it in errors.
    static nlohmann::json parse(std::string_view text, const std::string& file);
};

} // namespace platform
