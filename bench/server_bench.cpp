// The score server on loopback: what a five-minute run costs to verify, verified runs per second
// per verifier, and board reads while runs are verified.
// Run: build/server_bench [--verifiers N] [--runs M] [--players P]
//   (from the repository root or with TAPSTOP_BINARY_DIR set; defaults 4 verifiers, 24 runs,
//   1000 players on the board)
//   1. records a five-minute autoplayed run of Level_01 with the runner;
//   2. plays it in the server's verification child five times alone: processor time and wall
//      time per run (the child's start, the engine, the replay);
//   3. fills an SQLite database with P players' accepted runs, starts tapstop-server on it with
//      N verifiers, submits M copies of the run (each made distinct by a stored value no level
//      reads) and reads the board (top 10 and a player's neighbours) in a loop from one client
//      until every run is accepted: verified runs per second per verifier, board reads per
//      second and their p50 and p99 latency.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/server/RecordedRun.h"
#include "../tests/server/ReplayForge.h"
#include "../tests/server/ScoreClient.h"
#include "../tests/server/ServerProcess.h"
#include "server/Secrets.h"
#include "server/SqliteStore.h"
#include "support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ChildCost {
    double cpuSeconds;
    double wallSeconds;
    std::string output;
};

// One verification child, as the server runs it, measured by the kernel's accounting.
ChildCost verifyOnce(const std::string& file) {
    const std::string exe = tapstop::test::binaryDir() + "/tapstop-server";
    int out[2];
    if (pipe(out) != 0)
        return {-1, -1, ""};
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(exe.c_str(), exe.c_str(), "--verify-replay", file.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                       usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    return {cpu, wall, output};
}

std::string variant(const std::string& replay, int n) {
    tapstop::test::ReplayForge forge(replay);
    forge.header()["prefs"]["BenchVariant"] = {{"i", n}};
    return forge.bytes();
}

// P players, each with an accepted run of Level_01, written straight into the database.
void fillBoard(const std::string& path, int players) {
    tapstop::server::SqliteStore store(path);
    for (int i = 0; i < players; ++i) {
        const std::string id = tapstop::server::randomHex(16);
        store.addPlayer({id, "Player " + std::to_string(i), "player " + std::to_string(i),
                         tapstop::server::sha256Hex(id)});
        bool duplicate = false;
        const std::string replay = "board filler " + std::to_string(i);
        store.addRun({tapstop::server::randomHex(16), id, "Level_01", 100 * (i % 400), replay,
                      tapstop::server::sha256Hex(replay)},
                     duplicate);
    }
    while (auto claim = store.claimRun())
        claim->finish({true, ""});
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

int argument(int argc, char** argv, const std::string& name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    const int verifiers = std::max(1, argument(argc, argv, "--verifiers", 4));
    const int runs = std::max(1, argument(argc, argv, "--runs", 24));
    const int players = std::max(1, argument(argc, argv, "--players", 1000));
    tapstop::test::TempFolder folder("tapstop-server-bench");
    const std::string dir = folder.path();

    const tapstop::test::RecordedRun run = tapstop::test::recordRun("Level_01", 300, 1);
    if (run.score < 0) {
        std::cerr << "server_bench: the runner did not record a run\n";
        return 1;
    }
    std::printf("five-minute run of Level_01: %zu bytes, score %lld\n", run.replay.size(),
                static_cast<long long>(run.score));

    const std::string file = dir + "/run.tapreplay";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(run.replay.data(), 1, run.replay.size(), f);
        std::fclose(f);
    }
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int i = 0; i < 5; ++i) {
        const ChildCost c = verifyOnce(file);
        if (c.output.find("\"score\":" + std::to_string(run.score)) == std::string::npos) {
            std::cerr << "server_bench: the verification gave " << c.output << '\n';
            return 1;
        }
        cpu.push_back(c.cpuSeconds);
        wall.push_back(c.wallSeconds);
    }
    std::printf("one verification alone: processor %.3f s (median of 5, min %.3f), wall %.3f s\n",
                percentile(cpu, 0.5), *std::min_element(cpu.begin(), cpu.end()),
                percentile(wall, 0.5));

    fillBoard(dir + "/scores.sqlite", players);
    tapstop::test::ServerProcess server({"--database", "sqlite:" + dir + "/scores.sqlite",
                                         "--verifiers", std::to_string(verifiers), "--address-rate",
                                         "1000000", "--player-rate", "1000000"},
                                        dir + "/server.log");
    if (!server.started()) {
        std::cerr << "server_bench: the server did not start: "
                  << tapstop::test::readFile(dir + "/server.log") << '\n';
        return 1;
    }
    tapstop::test::ScoreClient client(server.port());
    const auto [player, token] = client.registerPlayer("Bench");
    // The same reads with nothing being verified, for comparison.
    {
        tapstop::test::ScoreClient boards(server.port(), true);
        // The bench's player gets a place on the board, so its neighbours are read too.
        client.verdict(client.submit(token, run.score, run.replay).body["id"]);
        std::vector<double> idle;
        const auto end = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < end) {
            const auto t0 = Clock::now();
            boards.get("/v1/boards/Level_01?limit=10&around=" + player);
            idle.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::printf("board reads with nothing to verify: %.0f/s, p50 %.2f ms, p99 %.2f ms\n",
                    idle.size() / 2.0, percentile(idle, 0.5), percentile(idle, 0.99));
    }
    std::vector<std::string> ids;
    for (int i = 0; i < runs; ++i) {
        const auto a = client.submit(token, run.score, variant(run.replay, i));
        if (a.status != 202) {
            std::cerr << "server_bench: a submission got " << a.raw << '\n';
            return 1;
        }
        ids.push_back(a.body["id"]);
    }
    const auto start = Clock::now();
    std::atomic<bool> done{false};
    std::vector<double> latencies;
    std::thread reader([&, player = player] {
        tapstop::test::ScoreClient boards(server.port(), true);
        while (!done) {
            const auto t0 = Clock::now();
            const auto a = boards.get("/v1/boards/Level_01?limit=10&around=" + player);
            latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (a.status != 200)
                std::cerr << "server_bench: a board read got " << a.raw << '\n';
        }
    });
    int rejected = 0;
    for (const std::string& id : ids)
        rejected += client.verdict(id, std::chrono::seconds(600))["state"] != "accepted";
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done = true;
    reader.join();
    std::printf("%d runs verified by %d verifiers in %.2f s: %.2f runs/s per verifier "
                "(%d not accepted)\n",
                runs, verifiers, seconds, runs / seconds / verifiers, rejected);
    std::printf("board reads while verifying (%d players on the board): %zu reads, %.0f/s, "
                "p50 %.2f ms, p99 %.2f ms\n",
                players, latencies.size(), latencies.size() / seconds, percentile(latencies, 0.5),
                percentile(latencies, 0.99));
    return rejected == 0 ? 0 : 1;
}
