#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tapstop::frontend {

// One linked program as the driver handed it out: found again by name, valid only while its
// sources hash to `sourceKey`.
struct CachedProgram {
    std::string name;
    std::uint64_t sourceKey = 0;
    std::uint32_t format = 0; // the driver's binary format enum
    std::string binary;
};

// The bytes of the program cache: the driver they were made by and its binaries. The file ends
// in a checksum of everything before it, so a damaged or cut-off file is told apart from a good
// one before any of it reaches the driver.
struct ProgramBinaryFile {
    std::string driver;
    std::vector<CachedProgram> programs;

    std::string encode() const;
    // The file held by `bytes`, or nothing when they are not one whole, intact cache file of this
    // layout (wrong header, bad checksum, cut short, lengths past the end, bytes left over).
    static std::optional<ProgramBinaryFile> decode(std::string_view bytes);

    const CachedProgram* find(std::string_view name) const;
    // Adds the program, or replaces the one of the same name.
    void put(CachedProgram program);
};

// The key of a program's sources: an edited stage gives another key.
std::uint64_t programSourceKey(std::string_view vertexSource, std::string_view fragmentSource);

} // namespace tapstop::frontend
