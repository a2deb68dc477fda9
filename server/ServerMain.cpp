/*
 * Starts the program in one of its modes: playing one replay as the verification child, verifying
 * queued runs only, or serving HTTP with a pool of verifiers beside it. serverMain parses the
 * options, blocks the stop signals, opens the store and hands over to serve or verifyOnly. Both
 * run until SIGTERM or SIGINT reaches the one thread waiting for it, then stop the pool before
 * they return.
 */
#include "ServerMain.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include <httplib.h>

#include "ReplayVerifier.h"
#include "ScoreApi.h"
#include "ServerOptions.h"
#include "Store.h"
#include "VerifierPool.h"
#include "platform/core/Log.h"

namespace tapstop::server {

namespace {
constexpr int kBadInput = 2;
constexpr int kServeFailed = 1;

int fail(const std::string& message, int status) {
    std::cerr << "tapstop-server: " << message << '\n';
    return status;
}

// Gives an empty string when the link cannot be read, which serverMain treats as an error.
std::string ownExecutable() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

// What the log may say about the database: never a URL's user or password.
std::string databaseName(const std::string& url) {
    return url.rfind("sqlite:", 0) == 0 ? url : "PostgreSQL";
}

bool isPostgres(const std::string& url) {
    return url.rfind("postgres", 0) == 0;
}

// SIGTERM and SIGINT are taken by one thread that waits for them; the others never see them.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// Works only if the signals are already blocked in every thread, as serverMain sees to; otherwise
// their default action would end the process before sigwait could take them.
void waitForStop() {
    const sigset_t set = stopSignals();
    int signal = 0;
    sigwait(&set, &signal);
    platform::Log::info("tapstop-server: stopping; the requests and verifications in progress "
                        "finish first");
}

void logVerdict(const QueuedRun& run, const Verdict& verdict) {
    platform::Log::info("run " + run.id + (verdict.accepted ? " accepted" : " rejected: ") +
                        verdict.reason);
}

int serve(const ServerOptions& options, Store& store, const ReplayVerifier& verifier) {
    // Declared before the API and the server, so it is destroyed after them: the API's callback
    // holds a reference to it.
    VerifierPool pool(store, verifier, options.verifiers, logVerdict);
    ScoreApi api(store, options.api, [&pool] { pool.wake(); });
    httplib::Server http;
    http.set_keep_alive_timeout(2);
    // An answer goes out in more than one write; without this a kept-alive client waits for
    // the delayed acknowledgement (40 ms) on every read.
    http.set_tcp_nodelay(true);
    http.set_read_timeout(10);
    http.set_write_timeout(10);
    api.install(http);
    // Port 0 lets the system choose a free port. Both ways end with the real port, or -1 when
    // binding failed.
    const int port = options.port == 0
                         ? http.bind_to_any_port(options.host)
                         : (http.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port < 0)
        return fail("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                        " (in use, or not an address of this machine)",
                    kServeFailed);
    // Flushed at once, so a program that started the server on port 0 can read the chosen port.
    std::cout << "tapstop-server listening on http://" << options.host << ":" << port << std::endl;
    std::thread stopper([&http] {
        waitForStop();
        http.stop();
    });
    // Blocks until the stopper calls http.stop() or listening fails.
    const bool served = http.listen_after_bind();
    // However listening ended, the stopper is released.
    kill(getpid(), SIGTERM);
    stopper.join();
    // Only after listening has ended, so that no request handler can still wake the pool.
    pool.stop();
    return served ? 0 : fail("serving stopped on an error", kServeFailed);
}

int verifyOnly(const ServerOptions& options, Store& store, const ReplayVerifier& verifier) {
    // At least one verifier, since with --verifiers 0 this mode would have nothing to do.
    VerifierPool pool(store, verifier, std::max(1, options.verifiers), logVerdict);
    platform::Log::info("tapstop-server: verifying queued runs");
    waitForStop();
    pool.stop();
    return 0;
}
} // namespace

int serverMain(int argc, char** argv) {
    std::string error;
    const auto options = parseServerOptions({argv + 1, argv + argc}, error);
    if (!options)
        return fail(error, kBadInput);
    if (options->help) {
        std::cout << serverUsage() << std::flush;
        return 0;
    }
    // The child's path leaves here, before the database is opened and before signals are blocked.
    if (!options->verifyReplay.empty())
        return verifyReplayMain(options->verifyReplay);

    const std::string url = databaseUrl(*options);
    if (options->verifierOnly && !isPostgres(url))
        return fail("--verifier needs a PostgreSQL database (--database postgresql://...): "
                    "an SQLite file serves one process, which verifies its own runs",
                    kBadInput);
    const std::string executable = ownExecutable();
    if (executable.empty())
        return fail("cannot find this program's own file to start verifications", kBadInput);
    // Before any thread starts, so every thread inherits it.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    try {
        if (url.rfind("sqlite:", 0) == 0) {
            // A failure to create the folder is not reported here; opening the database comes next
            // and gives its own error. substr(7) drops "sqlite:".
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(url.substr(7)).parent_path(),
                                                ec);
        }
        store = openStore(url);
    } catch (const StoreError& e) {
        return fail(e.what(), kBadInput);
    }
    platform::Log::info("tapstop-server: database " + databaseName(url));
    const ReplayVerifier verifier(executable, options->limits);
    return options->verifierOnly ? verifyOnly(*options, *store, verifier)
                                 : serve(*options, *store, verifier);
}

} // namespace tapstop::server
