#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ReplayVerifier.h"
#include "Store.h"

namespace tapstop::server {

// Threads that take queued runs from the store one at a time, verify each and record the
// verdict. With PostgreSQL any number of pools in any number of processes share one queue.
class VerifierPool {
public:
    // `onVerdict` (may be empty) hears each recorded verdict, from the verifying thread.
    VerifierPool(Store& store, const ReplayVerifier& verifier, int threads,
                 std::function<void(const QueuedRun&, const Verdict&)> onVerdict = {});
    ~VerifierPool();
    // A run was queued here: a waiting thread looks at once instead of at its next poll.
    void wake();
    // Lets each thread finish the run it verifies, then joins them.
    void stop();

private:
    void work();
    bool verifyOne();

    Store& store_;
    const ReplayVerifier& verifier_;
    std::function<void(const QueuedRun&, const Verdict&)> onVerdict_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    int wakes_ = 0;
    std::vector<std::thread> threads_;
};

} // namespace tapstop::server
