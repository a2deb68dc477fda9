// Start to the first picture in the window, as the game itself reports it (`--report`'s
// `firstFrameMs`: from main's first line to the first picture swapped onto the window). Each
// repetition starts the game's executable, found beside this one, four times: the main menu and
// Level_01, each on a fresh data folder and then once more on the same folder (that run finds
// the linked programs kept, and the menu draws with 4x multisampling, as a player's second start
// does). The median row is the one to read. Run it under
// `xvfb-run -a -s "-screen 0 1280x720x24"`; the machine's other work moves single starts by
// tens of milliseconds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "support/TempFolder.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

fs::path gameExecutable() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "tapstop";
}

// Runs the game for a moment and reads its report's figure; nothing when the run failed or gave
// none. Its standard error (the sound library's complaints on a machine without a sound card)
// goes nowhere.
std::optional<double> firstPictureMs(const std::string& scene, const fs::path& dataDir) {
    const std::string exe = gameExecutable().string();
    std::vector<std::string> args = {exe,     "--scene",   scene, "--data-dir",
                                     dataDir, "--seconds", "0.2", "--report"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    // The report is the last line the run printed.
    const std::size_t end = output.find_last_not_of('\n');
    if (end == std::string::npos)
        return std::nullopt;
    const std::size_t newline = output.rfind('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    const auto report =
        nlohmann::json::parse(output.substr(start, end + 1 - start), nullptr, false);
    if (!report.is_object() || !report.contains("firstFrameMs") ||
        !report["firstFrameMs"].is_number())
        return std::nullopt;
    return report["firstFrameMs"].get<double>();
}

void Start(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    if (!fs::exists(gameExecutable())) {
        state.SkipWithError(("no game beside the benchmark: " + gameExecutable().string()).c_str());
        return;
    }
    struct Case {
        const char* scene;
        const char* name;
    };
    const Case cases[] = {{"MainMenu", "menu"}, {"Level_01", "Level_01"}};
    for (auto _ : state) {
        for (const Case& c : cases) {
            // Its own data folder for one fresh start and the start after it.
            const tapstop::test::TempFolder folder("tapstop-start");
            if (!folder.made()) {
                state.SkipWithError("no temporary folder for the game's data");
                return;
            }
            const std::optional<double> fresh = firstPictureMs(c.scene, folder.path());
            const std::optional<double> later = firstPictureMs(c.scene, folder.path());
            if (!fresh || !later) {
                state.SkipWithError((std::string("the game gave no first picture for ") + c.scene +
                                     " (try it by hand with --report)")
                                        .c_str());
                return;
            }
            state.counters[std::string(c.name) + "_fresh_ms"] = *fresh;
            state.counters[std::string(c.name) + "_later_ms"] = *later;
        }
    }
}
BENCHMARK(Start)->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(
    benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
