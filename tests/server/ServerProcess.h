#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tapstop::test {

inline std::string binaryDir() {
    const char* dir = std::getenv("TAPSTOP_BINARY_DIR");
    return dir ? dir : ".";
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A tapstop-server started for a test: its log goes to `logFile`; a serving one reports its port
// (it is started on port 0, so the kernel picks a free loopback port). Stopped when dropped.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const std::string& logFile,
                  bool serving = true) {
        std::vector<std::string> all = {binaryDir() + "/tapstop-server"};
        if (serving) {
            all.push_back("--listen");
            all.push_back("127.0.0.1:0");
        }
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
        if (serving && pid_ > 0)
            port_ = readPort();
    }
    // Stopped as an operator would, so a verification in progress finishes and cleans up.
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            wait(std::chrono::seconds(30));
        }
        if (out_ >= 0)
            close(out_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    bool started() const { return pid_ > 0 && port_ > 0; }
    void signal(int sig) const { kill(pid_, sig); }
    // The exit status once it has exited within `limit`, -1 if it had to be killed, or the
    // negated signal that ended it.
    int wait(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
    }

private:
    // "tapstop-server listening on http://127.0.0.1:PORT", within a bounded wait.
    int readPort() {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            char c[256];
            const ssize_t n = read(out_, c, sizeof c);
            if (n <= 0)
                break;
            line.append(c, static_cast<std::size_t>(n));
        }
        const auto colon = line.rfind(':');
        return colon == std::string::npos ? -1 : std::atoi(line.c_str() + colon + 1);
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = -1;
};

} // namespace tapstop::test
