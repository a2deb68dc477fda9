/*
 * Tests what the attribution client stores, what it logs and where it reads its key from. Each
 * test works in a temporary folder of its own, with a real preferences or services file in it, and
 * a LogCapture collects the log lines to be counted and searched. The key must not turn up in the
 * log, in the store or in the warning about a damaged file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/attribution/AttributionClient.h"
#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "support/TempFolder.h"

namespace {

using platform::AttributionClient;
using platform::LogLevel;

constexpr char kKey[] = "k3y-Zq8wPq1-never-shown";

// Binary mode, so that the search for the key runs over the bytes of the store as they lie on
// disk.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AttributionClientTest, RecordsTheFirstLaunchOnceAndKeepsTheKeyOutOfLogAndStore) {
    const tapstop::test::TempFolder folder("tapstop-attr");
    const std::string dir = folder.path();
    platform::Preferences prefs(dir + "/prefs.sqlite");
    platform::LogCapture log;
    int launches = 0;
    // Each call builds a new client over the same preferences, as a restart of the game would. The
    // clock is passed in, so the time that gets stored is known.
    auto launch = [&](const std::string& time) {
        AttributionClient client(prefs, [time] { return time; });
        client.setDeveloperKey(kKey);
        client.setAppId("com.tapstop.game");
        client.init(kKey, "Services");
        EXPECT_TRUE(client.started());
        EXPECT_EQ(client.calls(),
                  (std::vector<std::string>{"setDeveloperKey", "setAppId", "init"}));
        ++launches;
    };
    launch("2026-12-23T17:00:00Z");
    launch("2026-12-24T09:30:00Z");
    // The second launch, a day later, must leave the time of the first in place.
    EXPECT_EQ(prefs.getString(AttributionClient::kFirstLaunchTimeKey), "2026-12-23T17:00:00Z");
    EXPECT_EQ(prefs.getString(AttributionClient::kPackageNameKey), "com.tapstop.game");
    EXPECT_EQ(log.count(LogLevel::Info), launches);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
    EXPECT_EQ(fileBytes(prefs.filePath()).find(kKey), std::string::npos);
}

TEST(AttributionClientTest, WithoutAKeyItStaysOffAndRecordsNothing) {
    const tapstop::test::TempFolder folder("tapstop-attr");
    const std::string dir = folder.path();
    platform::Preferences prefs(dir + "/prefs.sqlite");
    platform::LogCapture log;
    AttributionClient client(prefs);
    client.setDeveloperKey("");
    client.setAppId("com.tapstop.game");
    client.init("", "Services");
    // Without a key init() neither throws nor starts the client: one warning is all that is left
    // behind.
    EXPECT_FALSE(client.started());
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_FALSE(prefs.hasKey(AttributionClient::kFirstLaunchTimeKey));
}

TEST(AttributionClientTest, TheKeyComesFromTheEnvironmentFirstThenTheUserFile) {
    const tapstop::test::TempFolder folder("tapstop-attr");
    const std::string dir = folder.path();
    const std::string file = dir + "/services.json";
    const char* variable = "TAPSTOP_TEST_ATTRIBUTION_KEY";
    // A variable inherited from the shell would win over the file and spoil the first two checks.
    unsetenv(variable);
    EXPECT_EQ(AttributionClient::developerKeyFromUser(variable, file), "")
        << "no file, no variable";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(file) << R"({"attribution": {"developerKey": "from-file"}})";
    EXPECT_EQ(AttributionClient::developerKeyFromUser(variable, file), "from-file");
    setenv(variable, "from-env", 1);
    // The file still says "from-file", so this shows that the variable goes first.
    EXPECT_EQ(AttributionClient::developerKeyFromUser(variable, file), "from-env");
    unsetenv(variable);

    // A damaged file is named in the warning, but its text (here the key) is not quoted.
    std::ofstream(file, std::ios::trunc)
        << R"({"attribution": {"developerKey": "s3cr3t-in-bad-json)";
    platform::LogCapture log;
    EXPECT_EQ(AttributionClient::developerKeyFromUser(variable, file), "");
    // Stops the test on a mismatch, since the checks below index the first line.
    ASSERT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_NE(log.lines()[0].text.find(file), std::string::npos);
    EXPECT_EQ(log.lines()[0].text.find("s3cr3t"), std::string::npos);
}

} // namespace
