/*
 * Runs ReplayVerifier with a shell script in place of its verification child and checks the
 * verdict drawn from how the child ends. The script gets its orders through the replay of the
 * queued run, so a case is a single word and needs no recorded replay. The fixture's folder serves
 * as the temporary directory, which shows whether a verification left something behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "server/ReplayVerifier.h"
#include "support/TempFolder.h"

namespace {

using tapstop::server::QueuedRun;
using tapstop::server::ReplayVerifier;
using tapstop::server::Verdict;

class ReplayVerifierTest : public ::testing::Test {
protected:
    // An empty executable means the script. The limit of 2 CPU seconds is the one the "spin" case
    // expects to read in its reason.
    Verdict verify(const std::string& behaviour, const std::string& executable = "") const {
        tapstop::server::VerifierLimits limits;
        limits.cpuSeconds = 2;
        limits.memoryMiB = 300;
        const ReplayVerifier verifier(executable.empty() ? child_ : executable, limits);
        return verifier.verify(QueuedRun{"run", "Level_01", 700, behaviour});
    }

    // Stands in for the verification child; what it does is the "replay" it is given.
    const std::string child_ = std::string(TAPSTOP_SOURCE_DIR) + "/tests/server/fake-verifier.sh";
    tapstop::test::TempFolder folder_{"tapstop-verifier"};
};

TEST_F(ReplayVerifierTest, TheChildIsLimitedAndItsEndJudged) {
    // Verifications make their folders here, to see them gone after.
    const char* previous = std::getenv("TMPDIR");
    // Copied, as setenv may invalidate the pointer that getenv returned.
    const std::string kept = previous ? previous : "";
    setenv("TMPDIR", folder_.path().c_str(), 1);
    // A descriptor of the server's that is not marked close-on-exec must not reach the child.
    const int leak = open("/dev/null", O_RDONLY);
    setenv("LEAK_FD", std::to_string(leak).c_str(), 1);
    // reason is a part of the text to be found in the verdict, not the whole of it.
    const struct {
        const char* behaviour;
        bool accepted;
        const char* reason;
    } cases[] = {
        {"honest", true, ""},
        {"isolated", true, ""},
        {"spin", false, "more than 2 s to verify"},
        {"crash", false, "signal 11"},
        {"garbage", false, "no outcome"},
    };
    for (const auto& c : cases) {
        const Verdict v = verify(c.behaviour);
        EXPECT_EQ(v.accepted, c.accepted) << c.behaviour << ": " << v.reason;
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.behaviour << ": " << v.reason;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << "each verification's folder is gone";
    close(leak);
    unsetenv("LEAK_FD");
    if (previous)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(ReplayVerifierTest, AChildThatCannotStartLeavesTheRunToRetry) {
    // A child that did not start says nothing about the run, so the verifier has to throw here
    // instead of returning a rejection.
    EXPECT_THROW(verify("honest", folder_.path() + "/missing"), std::runtime_error);
}

} // namespace
