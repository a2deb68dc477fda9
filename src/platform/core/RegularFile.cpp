/*
 * Reads a file into memory under a size limit, reporting failures as text. The file is opened
 * first and its kind and size are then asked of the descriptor, so the checks hold for the very
 * file being read even if the path is replaced meanwhile. The limit is applied to the reported
 * size and again to the bytes that arrive. readRegularFile only adds the path and raises the
 * problem as an Error.
 */
#include "platform/core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Error.h"

namespace platform {

namespace {
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

// Owns a descriptor for the length of one read.
struct Descriptor {
    int fd;
    // Closes on every way out of the read, the early returns included.
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

// The contents of bytes count only when this returns true.
bool tryReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                        std::string& problem) {
    bytes.clear();
    // Non-blocking: opening a pipe for reading would otherwise wait for a writer.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = std::string("not a regular file (") + kindOf(info.st_mode) + ")";
        return false;
    }
    auto tooLarge = [&] {
        problem = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    };
    // Checked before the resize, so an oversized file costs no memory.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return tooLarge();
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    // Until the end, which may come later than the size said if the file grows meanwhile.
    for (;;) {
        // A full buffer must grow before the next read, because a read of 0 bytes returns 0 and
        // would pass for the end. A file of 100 bytes fills the buffer, which grows to 4196; the
        // next read gives 0 and the final resize cuts it back to 100.
        if (got == bytes.size()) {
            if (bytes.size() > maxBytes)
                return tooLarge();
            bytes.resize(bytes.size() + 4096);
        }
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    // Catches growth that fitted in the spare room: with a limit of 100, a file grown from 100 to
    // 150 bytes ends here.
    if (got > maxBytes)
        return tooLarge();
    return true;
}

std::string readRegularFile(const std::string& path, std::size_t maxBytes) {
    std::string bytes;
    std::string problem;
    if (!tryReadRegularFile(path, maxBytes, bytes, problem))
        throw Error(path + ": " + problem);
    return bytes;
}

} // namespace platform
