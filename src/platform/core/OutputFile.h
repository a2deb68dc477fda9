#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file written whole or not at all. The bytes go to a temporary file beside the target, which
// takes the target's name only when all of it was written and synced; until then an old file of
// that name is untouched, and a failed or abandoned write leaves nothing behind. A target that
// exists and is not a regular file (a terminal, /dev/stdout, a pipe) is written in place; a pipe
// that nothing reads is refused rather than waited on.
class OutputFile {
public:
    // Raises Error naming the path when its folder is missing or it names a folder.
    static void checkTarget(const std::string& path);

    // Makes the temporary file; raises Error naming the path when it cannot.
    explicit OutputFile(std::string path);
    // Removes the temporary file unless committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    // Appends bytes; after the first failure nothing more is written and ok() is false.
    void write(std::string_view bytes);
    bool ok() const { return error_.empty(); }
    // "<path>: <reason>" for the first failure, empty while all is well.
    const std::string& error() const { return error_; }
    // Syncs, closes and renames onto the target; raises Error naming the path on any failure,
    // a failed write before it included, and then removes the temporary file.
    void commit();

private:
    void failWith(int err);
    void discard();

    std::string path_;
    std::string temp_; // empty when written in place
    int fd_ = -1;
    std::string error_;
};

} // namespace platform
