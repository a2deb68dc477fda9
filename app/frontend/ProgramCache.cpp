#include "frontend/ProgramCache.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"
#include "platform/core/RegularFile.h"

namespace tapstop::frontend {

namespace {
// The cache is a few hundred KB; anything far larger is not ours.
constexpr std::size_t kMaxFileSize = 64 << 20;

std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}
std::string driverKey() {
    return glString(GL_VENDOR) + '\n' + glString(GL_RENDERER) + '\n' + glString(GL_VERSION);
}
// A missing or unreadable cache, or a pipe or device in its place, is simply no cache.
std::string readWhole(const std::string& path) {
    std::string bytes;
    std::string problem;
    if (!platform::tryReadRegularFile(path, kMaxFileSize, bytes, problem))
        return {};
    return bytes;
}
void clearGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}
} // namespace

ProgramCache::ProgramCache(std::string path) : path_(std::move(path)) {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    enabled_ = !path_.empty() && formats > 0;
    if (!enabled_)
        return;
    file_.driver = driverKey();
    std::optional<ProgramBinaryFile> read = ProgramBinaryFile::decode(readWhole(path_));
    // Otherwise file_ keeps this driver's key and no programs, and the first save() after a keep()
    // replaces the old file.
    if (read && read->driver == file_.driver)
        file_ = std::move(*read);
}

GLuint ProgramCache::link(const std::string& name, std::uint64_t sourceKey) {
    const CachedProgram* cached = enabled_ ? file_.find(name) : nullptr;
    if (!cached || cached->sourceKey != sourceKey)
        return 0;
    // Errors left by earlier calls would otherwise be taken below for a refusal of this binary.
    clearGlErrors();
    GLuint program = glCreateProgram();
    glProgramBinary(program, cached->format, cached->binary.data(),
                    static_cast<GLsizei>(cached->binary.size()));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // A refused binary (a driver update that kept its strings) is only a miss.
    if (glGetError() != GL_NO_ERROR || !ok) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void ProgramCache::keep(const std::string& name, std::uint64_t sourceKey, GLuint program) {
    if (!enabled_)
        return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;
    CachedProgram entry{name, sourceKey, 0, std::string(static_cast<std::size_t>(length), '\0')};
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, entry.binary.data());
    if (written <= 0)
        return;
    // The driver may write fewer bytes than the length it announced, so the zero padding is cut
    // off.
    entry.binary.resize(static_cast<std::size_t>(written));
    entry.format = format;
    file_.put(std::move(entry));
    changed_ = true;
}

void ProgramCache::save() {
    if (!enabled_ || !changed_ || saveFailed_)
        return;
    // A replay runs on a temporary store, so the data folder may not be there yet.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    try {
        platform::OutputFile out(path_);
        out.write(file_.encode());
        out.commit();
        // Cleared only once commit() has returned; a platform::Error leaves it set, and
        // saveFailed_ then stops further attempts by this object.
        changed_ = false;
    } catch (const platform::Error& e) {
        saveFailed_ = true;
        platform::Log::warning(std::string("the shader cache is not kept: ") + e.what());
    }
}

} // namespace tapstop::frontend
