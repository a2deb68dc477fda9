/*
 * Decides whether a claimed score is real by playing the replay again in a child process with
 * bounded time and memory. verify writes the replay to a scratch folder, runChild starts the
 * executable on it and collects its standard output, and judge turns output and exit state into a
 * verdict. verifyReplayMain is the playing side: it prints one JSON object whose field names judge
 * relies on. Faults of the server itself are thrown instead of becoming a verdict, so a run is not
 * rejected for them.
 */
#include "ReplayVerifier.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "runner/HeadlessReplay.h"
#include "runner/ReplayFile.h"

namespace tapstop::server {

namespace {
// A folder of its own under the system's temporary one, removed with what is in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tapstop-verify-XXXXXX").string();
        // mkdtemp replaces the X's in place with a unique ending, so concurrent verifications do
        // not share a folder.
        if (!mkdtemp(pattern.data()))
            throw StoreError("no temporary folder can be made for a verification");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct ChildResult {
    std::string output;
    // Stays -1 when a signal ended the child, so it cannot be mistaken for an exit code.
    int status = -1;
    int signal = 0;
    bool timedOut = false;
};

// Forks and execs; between the two only async-signal-safe calls, as the server has threads.
ChildResult runChild(const std::string& executable, const std::vector<std::string>& args,
                     const std::string& scratch, const VerifierLimits& limits) {
    int pipeFds[2];
    // Close-on-exec keeps a child started by another thread at the same moment from holding the
    // write end, which would delay the end of output seen here.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw StoreError("no pipe for a verification");
    // Argument and environment arrays are built before the fork because allocating memory is not
    // allowed after it.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child's own temporary files (the engine's store) go in the scratch folder too, so
    // they go with it even when the child is killed.
    std::vector<std::string> environment = {"TMPDIR=" + scratch};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("TMPDIR=", 0) != 0)
            environment.emplace_back(*e);
    std::vector<char*> envp;
    // Pointers are taken only once environment is complete; growing it would move the strings and
    // leave them dangling.
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // With a limit of 10, SIGXCPU arrives after 10 seconds of processor time and SIGKILL after 11,
    // should the child survive the first. judge treats both as running too long.
    const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds),
                     static_cast<rlim_t>(limits.cpuSeconds) + 1};
    const rlimit memory{static_cast<rlim_t>(limits.memoryMiB) << 20,
                        static_cast<rlim_t>(limits.memoryMiB) << 20};
    const rlimit noCore{0, 0};
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw StoreError("no process for a verification");
    }
    if (pid == 0) {
        // The server's signal set-up is not the child's; a server killed takes its child along.
        sigprocmask(SIG_SETMASK, &noneBlocked, nullptr);
        sigaction(SIGPIPE, &byDefault, nullptr);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setrlimit(RLIMIT_CPU, &cpu);
        // Zero or less means no memory limit.
        if (limits.memoryMiB > 0)
            setrlimit(RLIMIT_AS, &memory);
        setrlimit(RLIMIT_CORE, &noCore);
        // The copy on standard output does not inherit close-on-exec, so it survives execve while
        // the original pipe ends do not.
        dup2(pipeFds[1], STDOUT_FILENO);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0)
            dup2(devNull, STDIN_FILENO);
        // Nothing of the server's (its listening socket, its database) reaches the replay.
        close_range(3, ~0u, 0);
        execve(executable.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. judge reads 127 without output as a failed start. _exit
        // skips the exit handlers and stream buffers copied from the server.
        _exit(127);
    }
    // The parent has to drop its own write end, or read would never report the end of output.
    close(pipeFds[1]);
    ChildResult result;
    // Wall time is bounded too: a child that sleeps spends no processor time.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits.cpuSeconds * 2 + 5);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // Waits at most a second at a time, then goes round to check the deadline again. For a
        // limit of 10 that deadline is 25 seconds.
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        // Reading goes on after the kept output is full, so the child does not block on a full
        // pipe.
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A report is one short line; more is not ours to keep.
        if (result.output.size() < 65536)
            result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child after a timeout as well, so no zombie process is left.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

Verdict judge(const QueuedRun& run, const ChildResult& child, const VerifierLimits& limits) {
    // The server's own fault, not the run's: it stays queued for another try.
    if (child.status == 127 && child.output.empty())
        throw std::runtime_error("the verification child could not be started from " +
                                 std::string("this program's file"));
    // Checked before the output, since a child stopped this way may have left none or only part of
    // it.
    if (child.timedOut || child.signal == SIGXCPU || child.signal == SIGKILL)
        return {false, "the replay took more than " + std::to_string(limits.cpuSeconds) +
                           " s to verify; runs that long are not taken"};
    if (child.signal != 0)
        return {false, "the replay could not be played (the verifier stopped with signal " +
                           std::to_string(child.signal) + ")"};
    // Parsing without exceptions gives a discarded value for bad text, which the object check then
    // catches.
    const nlohmann::json out = nlohmann::json::parse(child.output, nullptr, false);
    if (!out.is_object())
        return {false, "the replay could not be played (the verifier gave no outcome)"};
    if (out.contains("error"))
        return {false, "the replay could not be played: " + out.value("error", std::string())};
    const std::string scene = out.value("scene", std::string());
    // Missing fields count against the run: the score defaults to -1, the scene to empty and
    // debugTuned to true.
    const std::int64_t score = out.value("score", std::int64_t{-1});
    if (scene.empty())
        return {false, "the replay never reaches the run of " + run.level + " it names"};
    if (scene != run.level)
        return {false, "the replay's run is of " + scene + ", not of " + run.level};
    if (out.value("debugTuned", true))
        return {false, "the run was played in debug mode or with the debug panel's tuning; "
                       "boards take runs of the plain game"};
    if (score != run.claimedScore)
        return {false, "the replay ends with a score of " + std::to_string(score) + ", not the " +
                           std::to_string(run.claimedScore) + " claimed"};
    return {true, ""};
}
} // namespace

ReplayVerifier::ReplayVerifier(std::string executable, VerifierLimits limits)
    : executable_(std::move(executable)), limits_(limits) {}

Verdict ReplayVerifier::verify(const QueuedRun& run) const {
    ScratchFolder scratch;
    const std::string file = scratch.path() + "/run.tapreplay";
    {
        // The inner scope closes the file before the child opens it. The flush brings out write
        // errors, such as a full disk, while they can still be reported.
        std::ofstream out(file, std::ios::binary);
        out.write(run.replay.data(), static_cast<std::streamsize>(run.replay.size()));
        if (!out.flush())
            throw StoreError("a replay cannot be written to " + file);
    }
    const ChildResult child =
        runChild(executable_, {executable_, "--verify-replay", file}, scratch.path(), limits_);
    return judge(run, child, limits_);
}

int verifyReplayMain(const std::string& file) {
    // The outcome is the only output; the engine's log lines would only be noise.
    platform::Log::setMinimumLevel(platform::LogLevel::Error);
    nlohmann::json out;
    int status = 0;
    try {
        const ReplayOutcome o = playReplayHeadless(ReplayFile::load(file));
        out = {{"scene", o.scene},   {"score", o.score},           {"gameOver", o.gameOver},
               {"frames", o.frames}, {"debugTuned", o.debugTuned}, {"gameTime", o.gameTime}};
    } catch (const std::bad_alloc&) {
        // Under the address space limit an allocation that is too large fails with bad_alloc, so
        // the child can still report the reason itself.
        out = {{"error", "it needs more memory than a verification may use"}};
        status = 2;
    } catch (const std::exception& e) {
        out = {{"error", e.what()}};
        status = 2;
    }
    // An error text or scene may hold invalid UTF-8, on which dump would throw by default;
    // replacing the bad bytes keeps the report valid JSON.
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    // Output that could not be written gives status 1, whatever the replay's outcome.
    return std::cout ? status : 1;
}

} // namespace tapstop::server
