/*
 * Draws random bytes from the kernel and computes SHA-256 digests, giving both as hex text.
 */
#include "Secrets.h"

#include <cerrno>
#include <stdexcept>
#include <sys/random.h>
#include <vector>

#include <openssl/evp.h>

namespace tapstop::server {

namespace {
// Two digits per byte, the high half first: 0xAF gives "af".
std::string hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}
} // namespace

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    std::size_t filled = 0;
    while (filled < bytes) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from what is already filled.
        const ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw std::runtime_error("the kernel gives no random bytes");
        filled += static_cast<std::size_t>(got);
    }
    return hex(buffer.data(), bytes);
}

std::string sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // EVP_Digest sets size to the digest's real length, 32 bytes, which gives 64 hex digits.
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, size);
}

} // namespace tapstop::server
