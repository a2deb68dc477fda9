#pragma once

#include <cstdint>
#include <string>

#include "frontend/Gl.h"
#include "frontend/ProgramBinaryFile.h"

namespace tapstop::frontend {

// Linked programs kept between runs as the driver's own binaries, so a later start links them
// without compiling. One file per data folder, for one driver (its vendor, renderer and version
// strings): a file of another driver, a damaged one or one whose binaries the driver refuses is
// ignored and written anew. Off when the path is empty or the driver offers no binary format.
// Needs a current context for its whole life.
class ProgramCache {
public:
    explicit ProgramCache(std::string path);

    bool enabled() const { return enabled_; }
    // The program of this name linked from its cached binary when the sources' key matches and
    // the driver takes it; else 0 (the caller compiles it and hands it to keep()).
    GLuint link(const std::string& name, std::uint64_t sourceKey);
    // Takes the binary of a program just linked from source; written at the next save().
    void keep(const std::string& name, std::uint64_t sourceKey, GLuint program);
    // Writes the file when something was kept since it was read (beside it, then renamed). A
    // file that cannot be written is logged once; the game goes on without it.
    void save();

private:
    std::string path_;
    bool enabled_ = false;
    bool changed_ = false;
    bool saveFailed_ = false;
    ProgramBinaryFile file_;
};

} // namespace tapstop::frontend
