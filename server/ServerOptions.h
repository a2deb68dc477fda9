#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ReplayVerifier.h"
#include "ScoreApi.h"

namespace tapstop::server {

// The command line of `tapstop-server`.
struct ServerOptions {
    bool help = false;
    std::string host = "127.0.0.1";
    // 0: any free port, printed at start.
    int port = 8470;
    // Empty: an SQLite file in the data folder.
    std::string database;
    std::string dataDir;
    // Verifies queued runs and serves nothing.
    bool verifierOnly = false;
    int verifiers = 1;
    VerifierLimits limits;
    ApiLimits api;
    // The child's side of a verification.
    std::string verifyReplay;
};

// Parses argv; nullopt with `error` naming the option when one is bad.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args,
                                                std::string& error);
const char* serverUsage();
// The data folder: --data-dir, else $XDG_DATA_HOME/tapstop-server, else
// ~/.local/share/tapstop-server.
std::string serverDataDir(const ServerOptions& options);
// --database, else sqlite: in the data folder.
std::string databaseUrl(const ServerOptions& options);

} // namespace tapstop::server
