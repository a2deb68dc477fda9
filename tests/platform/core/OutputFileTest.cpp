/*
 * Checks that an output file replaces its target only on commit, and that a failed write or an
 * unusable target is reported as an error. Each test works in a fresh temporary folder holding one
 * old file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/OutputFile.h"

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tapstop-out-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in the buffer, so pattern is read
        // only afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir = pattern;
        std::ofstream(dir / "old.txt") << "old";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Counts entries, not their contents. The folder starts with one, so a higher count means a
    // leftover temporary file.
    int files() const { return static_cast<int>(std::distance(fs::directory_iterator(dir), {})); }
    fs::path dir;
};

TEST_F(OutputFileTest, TheTargetChangesOnlyAtCommitAndAnAbandonedWriteLeavesNothing) {
    {
        platform::OutputFile out((dir / "old.txt").string());
        out.write("new ");
        out.write("text");
        EXPECT_EQ(read("old.txt"), "old") << "untouched while writing";
        out.commit();
    }
    EXPECT_EQ(read("old.txt"), "new text");
    EXPECT_EQ(files(), 1);
    {
        // Leaves its scope without a commit, so the destructor has to drop what was written.
        platform::OutputFile out((dir / "old.txt").string());
        out.write("half of it");
    }
    EXPECT_EQ(read("old.txt"), "new text");
    EXPECT_EQ(files(), 1) << "no temporary file left";
}

TEST_F(OutputFileTest, AFailedWriteIsAnErrorNamingTheFile) {
    // /dev/full takes no byte, as a full disk; not a regular file, so written in place.
    platform::OutputFile full("/dev/full");
    full.write("x");
    EXPECT_FALSE(full.ok());
    try {
        full.commit();
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "a failed write must not commit";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full: cannot be written"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(platform::OutputFile::checkTarget((dir / "missing/x.txt").string()),
                 platform::Error);
    EXPECT_THROW(platform::OutputFile out(dir.string()), platform::Error) << "a folder";
    EXPECT_EQ(files(), 1);
}

} // namespace
