// Keeps the program's windows painted while a long computation runs on the thread that shows them.
// The shell installs a hook for the duration of an engine call (KeepAliveScope); long loops call
// KeepAlive() once per step (a rotation, a row, a replicate, a piece of a parallel run):
//
//     for (std::size_t i = 0; i < n; ++i) {
//         KeepAlive();
//         ...
//     }
//
// KeepAlive does nothing on any thread but the one that installed the hook, and nothing without a
// hook. With one it counts the calls and looks at a steady clock only every few of them (more calls
// between two looks while they come quickly, about one look a millisecond), and calls the hook once
// the interval (100 ms) has passed since the windows were last served on this thread: the hook's
// last return, in this scope or an earlier one, or KeepAliveServed(). A hook lets the windows
// repaint but must start nothing: while it runs KeepAliveServing() is true, and KeepAlive() calls
// made from inside it do nothing. A thread that blocks while other threads do its steps (the caller of a
// parallel run waiting for its workers) wakes by KeepAliveDue() and calls KeepAliveNow().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
// Where a KeepAlive or KeepAliveNow call stands.
using KeepAliveCallSite = std::source_location;
#else
// A compiler whose library lacks std::source_location (clang 14 on libstdc++ 12, which builds the
// fuzz harnesses) keeps no sites: they only tell the tests which loop reached the hook.
struct KeepAliveCallSite {
    static constexpr KeepAliveCallSite current() noexcept { return {}; }
    constexpr const char* file_name() const noexcept { return ""; }
    constexpr const char* function_name() const noexcept { return ""; }
    constexpr std::uint_least32_t line() const noexcept { return 0; }
};
#endif

// `site` is where the call stands; only a call that looks at the clock keeps it (KeepAliveSite).
inline void KeepAlive(KeepAliveCallSite site = KeepAliveCallSite::current());

// The most KeepAlive() calls from one look at the clock to the next: few enough that slow steps
// following quick ones are looked at again soon. With the interval at 0, a loop of n steps reaches
// the hook at least n / kKeepAliveMostStride times.
inline constexpr std::uint32_t kKeepAliveMostStride = 32;

class KeepAliveScope {
public:
    // Installs hook for the calling thread until the scope ends; an outer scope's hook is put back.
    explicit KeepAliveScope(std::function<void()> hook);
    ~KeepAliveScope();
    KeepAliveScope(const KeepAliveScope&) = delete;
    KeepAliveScope& operator=(const KeepAliveScope&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    friend void KeepAlive(KeepAliveCallSite);
    friend std::chrono::steady_clock::time_point KeepAliveDue();
    friend void KeepAliveNow(KeepAliveCallSite);

    void Look(KeepAliveCallSite site);

    std::function<void()> hook_;
    KeepAliveScope* outer_;
    Clock::duration interval_;
    Clock::time_point lastLook_;
    std::uint32_t mostStride_;
    std::uint32_t stride_ = 1;     // calls from one look at the clock to the next
    std::uint32_t countdown_ = 1;  // calls left until the next look
};

namespace keep_alive_detail {
// The calling thread's scope: null on every other thread, and while the hook runs.
extern constinit thread_local KeepAliveScope* current;
}  // namespace keep_alive_detail

// One step of a long loop.
inline void KeepAlive(KeepAliveCallSite site) {
    KeepAliveScope* scope = keep_alive_detail::current;
    if (scope != nullptr && --scope->countdown_ == 0) scope->Look(site);
}

// For a thread about to block: the time by which it should call KeepAliveNow, so that the hook keeps
// its interval (and the clock is looked at no more often than in a quick loop);
// steady_clock::time_point::max() when the thread has no hook to serve.
std::chrono::steady_clock::time_point KeepAliveDue();

// A step that looks at the clock at once, whatever the count of calls: calls the hook when it is due.
void KeepAliveNow(KeepAliveCallSite site = KeepAliveCallSite::current());

// The calling thread's windows were served just now (its event loop ran): the hook's next call is
// due an interval from now.
void KeepAliveServed();

// Whether the calling thread is running a keep-alive hook (what the hook lets happen meanwhile, an
// event handler say, finds it true).
bool KeepAliveServing();

// While the hook runs: where the KeepAlive or KeepAliveNow call that called it stands, so that a
// test can tell which loop reached the hook.
KeepAliveCallSite KeepAliveSite();

// The least time from the hook's return to its next call, for the scopes made afterwards; returns
// the previous one. 0 calls the hook at every look at the clock (tests).
std::chrono::nanoseconds SetKeepAliveInterval(std::chrono::nanoseconds interval);

// The most calls from one look at the clock to the next, for the scopes made afterwards (1 to
// kKeepAliveMostStride); returns the previous one. At 1, with the interval at 0, every call reaches
// the hook (tests that count each loop's steps).
std::uint32_t SetKeepAliveMostStride(std::uint32_t most);
