// A keep-alive hook belongs to the thread that installed it: the pool's workers and other threads
// calling KeepAlive in the same loops never reach it, and the caller of a parallel run keeps
// serving it while it waits for the workers.
#include "foundation/keep_alive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/thread_pool.h"

namespace {

TEST(KeepAliveThreads, OnlyTheInstallingThreadCallsTheHook) {
    const std::chrono::nanoseconds previous = SetKeepAliveInterval(std::chrono::nanoseconds(0));
    const std::thread::id installer = std::this_thread::get_id();
    std::vector<std::thread::id> callers;  // written by the hook alone: a call elsewhere is a race too
    {
        const KeepAliveScope scope([&] { callers.push_back(std::this_thread::get_id()); });
        for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
            SetThreadCount(threads);
            std::atomic<std::size_t> done{0};
            // Pieces that are steps themselves, and the pool's own call after each piece.
            ParallelPieces(200, [&](std::size_t k) {
                if (k % 2 == 0)
                    for (int i = 0; i < 100; ++i) KeepAlive();
                done.fetch_add(1, std::memory_order_relaxed);
            });
            EXPECT_EQ(done.load(), 200u);
        }
        SetThreadCount(0);
        std::thread other([] {
            for (int i = 0; i < 10000; ++i) KeepAlive();
        });
        other.join();
    }
    SetKeepAliveInterval(previous);
    ASSERT_FALSE(callers.empty());  // one thread: every piece ran on the installer
    for (const std::thread::id id : callers) EXPECT_EQ(id, installer);
}

// Two pieces on two threads: the caller's piece ends as soon as the worker has begun the other,
// which runs `work` while the caller, its own piece done, waits for it.
void WhileTheCallerWaits(const std::function<void()>& work) {
    SetThreadCount(2);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable started;
    bool workerStarted = false;
    ParallelPieces(2, [&](std::size_t) {
        if (std::this_thread::get_id() == caller) {
            std::unique_lock lock(mutex);
            started.wait_for(lock, std::chrono::seconds(10), [&] { return workerStarted; });
            return;
        }
        {
            const std::lock_guard lock(mutex);
            workerStarted = true;
        }
        started.notify_all();
        work();
    });
    SetThreadCount(0);
    EXPECT_TRUE(workerStarted);
}

// The caller of a parallel run reaches the hook after each piece it runs itself, however little the
// piece does: its pieces are its steps.
TEST(KeepAliveThreads, TheCallerReachesTheHookAfterEachPieceItRuns) {
    const std::chrono::nanoseconds previous = SetKeepAliveInterval(std::chrono::nanoseconds(0));
    const std::uint32_t stride = SetKeepAliveMostStride(1);
    std::vector<std::string> sites;  // the hook runs on the caller alone
    {
        const KeepAliveScope scope([&] { sites.emplace_back(KeepAliveSite().function_name()); });
        WhileTheCallerWaits([] {});
    }
    SetKeepAliveMostStride(stride);
    SetKeepAliveInterval(previous);
    EXPECT_TRUE(std::any_of(sites.begin(), sites.end(),
                            [](const std::string& site) { return site.find("Take") != std::string::npos; }));
}

// The hook's calls, counted where another thread can wait for more of them.
class HookCalls {
public:
    void Count() {
        {
            const std::lock_guard lock(mutex_);
            ++calls_;
        }
        called_.notify_all();
    }
    // Whether two more calls came after the wait began; a bound instead of a hang where the caller
    // never serves the hook.
    bool TwoMore() {
        std::unique_lock lock(mutex_);
        const int before = calls_;
        return called_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ >= before + 2; });
    }

private:
    std::mutex mutex_;
    std::condition_variable called_;
    int calls_ = 0;
};

// The worker's piece ends only once the hook has been called twice after the piece began: the
// caller, held in its own piece until then, may call it once in its step after that piece, and only
// a caller that serves the hook while it waits calls it again.
TEST(KeepAliveThreads, TheCallerServesTheHookWhileItWaitsForTheWorkers) {
    const std::chrono::nanoseconds previous = SetKeepAliveInterval(std::chrono::nanoseconds(0));
    HookCalls hook;
    bool served = false;
    {
        const KeepAliveScope scope([&] { hook.Count(); });
        WhileTheCallerWaits([&] { served = hook.TwoMore(); });
    }
    SetKeepAliveInterval(previous);
    EXPECT_TRUE(served);
}

// A hook that throws while the caller waits fails the run as a piece would: the exception comes out
// only once the worker's piece has finished (the job it works on lives until then), and the next run
// has the pool and a worker again. The piece lingers after the hook's calls, so that a caller that
// came back at once would be seen.
TEST(KeepAliveThreads, AnExceptionFromTheHookWhileTheCallerWaitsComesOutOnceThePiecesHaveFinished) {
    const std::chrono::nanoseconds previous = SetKeepAliveInterval(std::chrono::nanoseconds(0));
    HookCalls hook;
    bool served = false;
    std::atomic<bool> callerBack{false};
    bool backTooEarly = true;
    {
        const KeepAliveScope scope([&] {
            hook.Count();
            throw std::runtime_error("hook failed");
        });
        EXPECT_THROW(WhileTheCallerWaits([&] {
                         served = hook.TwoMore();
                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                         backTooEarly = callerBack;
                     }),
                     std::runtime_error);
        callerBack = true;
    }
    SetThreadCount(0);
    EXPECT_TRUE(served);
    EXPECT_FALSE(backTooEarly);
    WhileTheCallerWaits([] {});
    SetKeepAliveInterval(previous);
}

// Waiting does not call the hook before its interval has passed.
TEST(KeepAliveThreads, TheWaitingCallerKeepsTheHooksInterval) {
    const std::chrono::nanoseconds previous = SetKeepAliveInterval(std::chrono::hours(1));
    int calls = 0;
    {
        const KeepAliveScope scope([&] { ++calls; });
        WhileTheCallerWaits([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    }
    SetKeepAliveInterval(previous);
    EXPECT_EQ(calls, 0);
}

}  // namespace
