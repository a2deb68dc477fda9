#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

// Names that become file names and store keys: 1 to maxLength ASCII letters, digits, '_' or
// '-', so they mean the same on every system and never step outside a folder.
inline bool plainName(const std::string& name, std::size_t maxLength) {
    return !name.empty() && name.size() <= maxLength &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}
