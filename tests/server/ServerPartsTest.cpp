/*
 * Checks four server helpers directly, with no server or database running. Names are tested for
 * validity and for a key that ignores case, Base64 by round trips, a known encoding and malformed
 * input. The rate limiter is handed its time points, so refilling is tested without sleeping.
 * Tokens must differ between calls, and the hash must match a known SHA-256 digest.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/Base64.h"
#include "server/PlayerName.h"
#include "server/RateLimiter.h"
#include "server/Secrets.h"

namespace {

using namespace tapstop::server;

TEST(PlayerNameTest, NamesAreCheckedAndComparedWhateverTheirCase) {
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"Ann", true},
        {std::string(24, 'x'), true},
        {"Zoë Ünal", true},
        {"\xe6\x97\xa5\xe6\x9c\xac", true},
        {"", false},
        {std::string(25, 'x'), false},
        {"Ann\nBob", false},
        {"Ann\x7f", false},
        {"A\xc2\x85", false},     // a C1 control
        {"A\xe2\x80\xae", false}, // a right-to-left override
        {"A\xff", false},         // not UTF-8
        {"A\xc0\xaf", false},     // an overlong form
        {"A\xed\xa0\x80", false}, // a surrogate
        {"A\xe6\x97", false},     // cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(!nameProblem(c.name).has_value(), c.ok) << c.name;
    // 24 characters, not bytes.
    std::string wide;
    // Each é takes two bytes, so this name is 48 bytes long yet still passes; one more letter
    // makes 25 characters and is refused.
    for (int i = 0; i < 24; ++i)
        wide += "\xc3\xa9";
    EXPECT_FALSE(nameProblem(wide).has_value());
    EXPECT_TRUE(nameProblem(wide + "e").has_value());

    EXPECT_EQ(nameKey("ANN"), nameKey("ann"));
    EXPECT_EQ(nameKey("Zoë ÜNAL"), nameKey("zOË ünal"));
    EXPECT_NE(nameKey("Ann"), nameKey("Anne"));
}

TEST(Base64Test, RoundTripsAndRefusesWhatIsNotBase64) {
    // The explicit length 4 keeps the leading zero byte, which would otherwise end the string at
    // once.
    for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"),
                                     std::string("abc"), std::string("\0\xff\x10\x80", 4)}) {
        const auto back = decodeBase64(encodeBase64(bytes));
        ASSERT_TRUE(back) << bytes;
        EXPECT_EQ(*back, bytes);
    }
    EXPECT_EQ(encodeBase64("hello"), "aGVsbG8=");
    EXPECT_EQ(decodeBase64("aGVsbG8"), "hello") << "padding is optional";
    for (const char* bad : {"aGVsbG8=x", "a", "aGV\nsbG8=", "aGVs*G8=", "a==="})
        EXPECT_FALSE(decodeBase64(bad)) << bad;
}

TEST(RateLimiterTest, BurstsThenWaitsForTheRate) {
    // At one a second, 1.1 seconds earn back a single take: the call at 1100 ms passes and the one
    // at 1200 ms must wait again.
    RateLimiter limiter(60, 3); // one a second
    const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(limiter.take("a", t0), 0);
    EXPECT_EQ(limiter.take("a", t0), 1);
    EXPECT_EQ(limiter.take("b", t0), 0) << "keys are counted apart";
    EXPECT_EQ(limiter.take("a", t0 + std::chrono::milliseconds(1100)), 0);
    EXPECT_EQ(limiter.take("a", t0 + std::chrono::milliseconds(1200)), 1);
}

TEST(SecretsTest, TokensAreFreshAndHashesStandard) {
    EXPECT_EQ(newToken().size(), 64u);
    EXPECT_NE(newToken(), newToken());
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
