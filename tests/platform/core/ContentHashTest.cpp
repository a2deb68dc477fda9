/*
 * Compares contentHash() with known SHA-256 digests in lowercase hex.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/ContentHash.h"

namespace {

TEST(ContentHashTest, IsTheSha256OfTheBytes) {
    // The inputs are std::string because the last one needs its length, 3: read as a C string it
    // would end at the zero byte.
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // A zero byte is content like any other.
        {std::string("a\0b", 3),
         "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
    };
    for (const auto& [bytes, hex] : cases)
        EXPECT_EQ(platform::contentHash(bytes), hex);
}

} // namespace
