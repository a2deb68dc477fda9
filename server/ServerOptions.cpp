/*
 * Turns the command line into a ServerOptions and works out the data folder and database URL when
 * they are not given. Options with a value are looked up in one table, which pairs a setter that
 * checks and stores the text with a description used in error messages. Flags without a value are
 * handled in the parse loop itself.
 */
#include "ServerOptions.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace tapstop::server {

namespace {
// Reads a decimal number within min and max, and leaves out unchanged on failure. Text over 12
// characters is refused, so strtol cannot overflow a 64-bit long. The test of *end refuses
// trailing text such as "30s".
bool wholeNumber(const std::string& text, long min, long max, long& out) {
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

bool parseListen(const std::string& text, ServerOptions& o) {
    // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:8470"
    // gives the host "::1", with its brackets removed below, and the port 8470. ":8470" is refused
    // for want of a host.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    long port = 0;
    if (!wholeNumber(text.substr(colon + 1), 0, 65535, port))
        return false;
    // Written only once both parts are good, so a refused text leaves the defaults as they were.
    o.host = host;
    o.port = static_cast<int>(port);
    return true;
}

using Setter = std::function<bool(const std::string&, ServerOptions&)>;

// Builds a setter that checks the range before it stores. The lambda captures by value, because it
// lives on in the table after this function has returned.
Setter number(long min, long max, std::function<void(ServerOptions&, long)> set) {
    return [=](const std::string& text, ServerOptions& o) {
        long v = 0;
        if (!wholeNumber(text, min, max, v))
            return false;
        set(o, v);
        return true;
    };
}

// Each option that takes a value, with its setter and what a good value is.
const std::map<std::string, std::pair<Setter, std::string>>& valueOptions() {
    // Built once, on the first call, and shared afterwards. A new option with a value needs an
    // entry here and a line in serverUsage, which is written by hand.
    static const std::map<std::string, std::pair<Setter, std::string>> options = {
        {"--listen", {parseListen, "HOST:PORT, such as 127.0.0.1:8470"}},
        {"--database",
         {[](const std::string& v, ServerOptions& o) {
              // Takes any text; whether the URL can be used shows only when the store is opened.
              o.database = v;
              return true;
          },
          "sqlite:PATH or postgresql://..."}},
        {"--data-dir",
         {[](const std::string& v, ServerOptions& o) {
              o.dataDir = v;
              return true;
          },
          "a folder"}},
        {"--verifiers",
         {number(0, 256, [](ServerOptions& o, long v) { o.verifiers = static_cast<int>(v); }),
          "a whole number from 0 to 256"}},
        {"--verify-cpu-seconds",
         {number(1, 3600,
                 [](ServerOptions& o, long v) { o.limits.cpuSeconds = static_cast<int>(v); }),
          "a whole number of seconds from 1 to 3600"}},
        {"--verify-memory-mib",
         {number(0, 1 << 20, [](ServerOptions& o, long v) { o.limits.memoryMiB = v; }),
          "a whole number of MiB (0 for no limit)"}},
        {"--address-rate",
         {number(1, 1000000,
                 [](ServerOptions& o, long v) { o.api.addressPerMinute = static_cast<double>(v); }),
          "requests per minute, from 1 to 1000000"}},
        {"--player-rate",
         {number(
              1, 1000000,
              [](ServerOptions& o, long v) { o.api.playerRunsPerMinute = static_cast<double>(v); }),
          "runs per minute, from 1 to 1000000"}},
        {"--verify-replay",
         {[](const std::string& v, ServerOptions& o) {
              o.verifyReplay = v;
              return true;
          },
          "a replay file"}},
    };
    return options;
}
} // namespace

std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    // Starts from the defaults of ServerOptions. Where an option is given twice, the later value
    // replaces the earlier.
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad option later in the line still gives an error
            // instead of the help.
            o.help = true;
            continue;
        }
        if (a == "--verifier") {
            o.verifierOnly = true;
            continue;
        }
        const auto it = valueOptions().find(a);
        if (it == valueOptions().end()) {
            error = "unknown option " + a + " (see --help)";
            return std::nullopt;
        }
        // An empty value counts as missing, so a script that passes an unset variable in quotes
        // gets this message.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = a + " needs a value: " + it->second.second;
            return std::nullopt;
        }
        // The increment steps over the value, so the loop does not read it as an option, and
        // args[i] in the message below is that value. A value may begin with dashes: "--data-dir
        // --help" names a folder called "--help".
        if (!it->second.first(args[++i], o)) {
            // The database URL is not echoed: it may hold a password.
            error = a + " takes " + it->second.second +
                    (a == "--database" ? std::string() : ", not '" + args[i] + "'");
            return std::nullopt;
        }
    }
    return o;
}

const char* serverUsage() {
    return "Usage: tapstop-server [options]\n"
           "A score server that accepts a run's score only after playing its replay again.\n"
           "\n"
           "  --listen HOST:PORT        where to serve HTTP (default 127.0.0.1:8470; port 0\n"
           "                            takes a free one, printed at start)\n"
           "  --database URL            sqlite:PATH or postgresql://USER@HOST:PORT/NAME\n"
           "                            (default sqlite: in the data folder; the password\n"
           "                            comes from PGPASSWORD or ~/.pgpass)\n"
           "  --data-dir DIR            the server's data folder (default\n"
           "                            $XDG_DATA_HOME/tapstop-server)\n"
           "  --verifier                verify queued runs only, serve no HTTP (PostgreSQL)\n"
           "  --verifiers N             runs verified at once by this process (default 1;\n"
           "                            0 serves only)\n"
           "  --verify-cpu-seconds S    processor time one verification may take (default 30)\n"
           "  --verify-memory-mib M     memory of one verification (default 2048; 0: no limit)\n"
           "  --address-rate N          requests per minute per client address (default 600)\n"
           "  --player-rate N           runs per minute per player (default 20)\n"
           "  --verify-replay FILE      play one replay as a verification does and print its\n"
           "                            outcome as JSON (what the server's verifier runs)\n"
           "  --help                    this text\n"
           "\n"
           "SIGTERM or SIGINT: the requests in flight and the runs being verified finish, then\n"
           "the server stops.\n";
}

// The first of these that is set and not empty wins: the option, XDG_DATA_HOME, HOME. An empty
// variable counts as unset; otherwise the folder would land at the root of the file system.
std::string serverDataDir(const ServerOptions& options) {
    if (!options.dataDir.empty())
        return options.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tapstop-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tapstop-server";
    // With neither variable set, the folder is relative to the working directory.
    return "tapstop-server";
}

// A given URL is used as it is, and --data-dir then has no part in it. Otherwise the folder
// "/srv/t" gives "sqlite:/srv/t/scores.sqlite", and serverMain creates the folder from that path.
std::string databaseUrl(const ServerOptions& options) {
    if (!options.database.empty())
        return options.database;
    return "sqlite:" + serverDataDir(options) + "/scores.sqlite";
}

} // namespace tapstop::server
