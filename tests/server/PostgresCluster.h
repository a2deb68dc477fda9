#pragma once

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "ServerProcess.h"
#include "support/TempFolder.h"

namespace tapstop::test {

// A throwaway PostgreSQL cluster in a temporary folder, on a loopback port of its own, stopped
// and removed when dropped. PostgreSQL refuses to run as root: then it runs as the user
// "postgres". `available()` is false (with `why()`) when the binaries or that user are missing.
class PostgresCluster {
public:
    static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

    PostgresCluster() {
        if (!std::filesystem::exists(std::string(kBin) + "/initdb")) {
            why_ = std::string("PostgreSQL's binaries are not in ") + kBin;
            return;
        }
        if (geteuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (!user) {
                why_ = "running as root and there is no user 'postgres' to run PostgreSQL as";
                return;
            }
            as_ = "runuser -u postgres -- ";
            if (chown(folder_.path().c_str(), user->pw_uid, user->pw_gid) != 0) {
                why_ = "the cluster's folder cannot be given to the user 'postgres'";
                return;
            }
        }
        port_ = freePort();
        const std::string dir = folder_.path();
        // fsync off: the cluster is thrown away; a test needs no durability across power loss.
        if (!run(std::string(kBin) + "/initdb -D '" + dir + "/data' -A trust -U tapstop " +
                 "--no-sync -E UTF8 --locale C") ||
            !run(std::string(kBin) + "/pg_ctl -D '" + dir + "/data' -l '" + dir +
                 "/log' -w -t 60 -o \"-p " + std::to_string(port_) + " -k '" + dir +
                 "' -c listen_addresses=127.0.0.1 -c fsync=off\" start")) {
            why_ = "the cluster did not start: " + readFile(dir + "/log") +
                   readFile(dir + "/setup.txt");
            return;
        }
        started_ = true;
    }
    ~PostgresCluster() {
        if (started_)
            run(std::string(kBin) + "/pg_ctl -D '" + folder_.path() +
                "/data' -m immediate -w -t 60 stop");
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool available() const { return started_; }
    const std::string& why() const { return why_; }
    std::string url() const {
        return "postgresql://tapstop@127.0.0.1:" + std::to_string(port_) + "/postgres";
    }

private:
    bool run(const std::string& command) const {
        const std::string line =
            as_ + command + " >>'" + folder_.path() + "/setup.txt' 2>&1 </dev/null";
        return std::system(line.c_str()) == 0;
    }
    // A port the kernel had free a moment ago.
    static int freePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
        close(s);
        return ntohs(a.sin_port);
    }

    TempFolder folder_{"tapstop-postgres"};
    std::string as_;
    std::string why_;
    int port_ = 0;
    bool started_ = false;
};

} // namespace tapstop::test
