/*
 * Takes output from open to rename through three shared fields. The constructor picks the route,
 * and from then on a filled temp_ marks the one that ends in a sync and rename. A failed write
 * throws nothing but leaves its reason in error_, which turns later writes into no-ops until
 * commit raises it. Without a commit, the destructor discards the work.
 */
#include "platform/core/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
// A path that does not exist gives false and so takes the temporary file route.
bool existsAsNonRegular(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}
std::string folderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    // A bare name such as "out.txt" has an empty parent path, which means the current folder.
    return folder.empty() ? "." : folder.string();
}
} // namespace

void OutputFile::checkTarget(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw Error(path + ": is a folder, not a file");
    if (!fs::is_directory(folderOf(path), ec))
        throw Error(path + ": the folder " + folderOf(path) + " does not exist");
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    checkTarget(path_);
    if (existsAsNonRegular(path_)) {
        // Without waiting: a pipe that nobody reads would block the open for ever.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0 && errno == ENXIO)
            throw Error(path_ + ": cannot be written (a pipe that nothing reads)");
        // Back to blocking, or a slow reader would make write fail with EAGAIN.
        if (fd_ >= 0)
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    } else {
        temp_ = path_ + ".tmp-XXXXXX";
        fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd_ < 0)
            temp_.clear();
        else
            ::fchmod(fd_, 0644); // as a plain new file would be; mkostemp makes it 0600
    }
    if (fd_ < 0)
        throw Error(path_ + ": cannot be written (" + std::strerror(errno) + ")");
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::write(std::string_view bytes) {
    while (ok() && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as a full disk, since retrying it could loop for ever.
        if (n <= 0) {
            failWith(n < 0 ? errno : ENOSPC);
            return;
        }
        // A write may take only part: of 10000 bytes with 4096 taken, 5904 go round again.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutputFile::failWith(int err) {
    if (ok())
        error_ = path_ + ": cannot be written (" + std::strerror(err) + ")";
}

void OutputFile::commit() {
    // Synced before the rename, so the target's name does not pass to data still unwritten.
    if (ok() && !temp_.empty() && ::fsync(fd_) != 0)
        failWith(errno);
    if (fd_ >= 0 && ::close(fd_) != 0)
        failWith(errno);
    // Cleared even when close failed, so that discard does not close the same number twice.
    fd_ = -1;
    if (ok() && !temp_.empty()) {
        if (::rename(temp_.c_str(), path_.c_str()) != 0)
            failWith(errno);
        else
            temp_.clear();
    }
    if (!ok()) {
        discard();
        throw Error(error_);
    }
}

void OutputFile::discard() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    temp_.clear();
}

} // namespace platform
