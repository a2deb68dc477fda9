/*
 * Starts the real client headless with a key in its environment, then searches what the run left
 * on disk for that key. Config, data, trace and both output streams are all directed into one
 * temporary folder, so a single recursive walk covers them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "support/TempFolder.h"

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A real run of the first level with the key in the environment: the client starts, and nothing
// the run writes (log, trace, report, the store's files) carries the key.
TEST(AttributionKeyRunTest, AKeySetForARunAppearsInNothingItWrites) {
    const char* binaryDir = std::getenv("TAPSTOP_BINARY_DIR");
    const tapstop::test::TempFolder folder("tapstop-key");
    // Without a folder of its own, path() gives the shared temporary one, and the walk would read
    // unrelated files.
    ASSERT_TRUE(folder.made());
    const std::filesystem::path dir = folder.path();
    const std::string key = "Kq7-attribution-secret-5521";
    const std::string cmd =
        "TAPSTOP_ATTRIBUTION_KEY='" + key + "' XDG_CONFIG_HOME='" + dir.string() + "/config' '" +
        (binaryDir ? binaryDir : ".") +
        "/tapstop' --headless --scene Level_01 --seconds 2 --autoplay --report" + " --data-dir '" +
        dir.string() + "/data' --trace '" + dir.string() + "/run.jsonl' >'" + dir.string() +
        "/out.txt' 2>'" + dir.string() + "/err.txt'";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << slurp(dir / "err.txt");
    // Shows the key was picked up; otherwise its absence below would prove nothing.
    EXPECT_NE(slurp(dir / "err.txt").find("Install attribution started"), std::string::npos)
        << "the key reached the client";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        EXPECT_EQ(slurp(entry.path()).find(key), std::string::npos) << entry.path();
    }
    // The two output files and the trace make three, so at least one more must come from the data
    // or config folders.
    EXPECT_GE(files, 4) << "log, report, trace and the store were all read";
}

} // namespace
