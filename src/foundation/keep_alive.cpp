#include "foundation/keep_alive.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "foundation/scope_exit.h"

namespace keep_alive_detail {
constinit thread_local KeepAliveScope* current = nullptr;
}  // namespace keep_alive_detail

namespace {

using keep_alive_detail::current;

// How often a scope looks at the clock: rarely enough that the looks cost nothing beside the steps.
constexpr std::chrono::steady_clock::duration kLookEvery = std::chrono::milliseconds(1);

std::atomic<std::chrono::nanoseconds::rep> gInterval{std::chrono::nanoseconds(std::chrono::milliseconds(100)).count()};

std::atomic<std::uint32_t> gMostStride{kKeepAliveMostStride};

constinit thread_local bool serving = false;
// The site of the call that runs the hook.
constinit thread_local KeepAliveCallSite servingSite;

// When the calling thread's windows were last served (the hook returned, or KeepAliveServed); it
// outlives the scopes, so that a command of many short engine calls still reaches the hook.
// min(): not yet, and the thread's first scope counts from its start.
constinit thread_local std::chrono::steady_clock::time_point served = std::chrono::steady_clock::time_point::min();

}  // namespace

KeepAliveScope::KeepAliveScope(std::function<void()> hook)
    : hook_(std::move(hook)),
      outer_(current),
      interval_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::nanoseconds(gInterval.load(std::memory_order_relaxed)))),
      lastLook_(Clock::now()),
      mostStride_(gMostStride.load(std::memory_order_relaxed)) {
    if (served == Clock::time_point::min()) served = lastLook_;
    current = this;
}

KeepAliveScope::~KeepAliveScope() { current = outer_; }

void KeepAliveScope::Look(KeepAliveCallSite site) {
    const Clock::time_point now = Clock::now();
    const Clock::duration since = now - lastLook_;
    if (since < kLookEvery / 2) {
        stride_ = std::min(stride_ * 2, mostStride_);
    } else if (since > kLookEvery * 2) {
        stride_ = static_cast<std::uint32_t>(std::max<Clock::rep>(1, stride_ * kLookEvery.count() / since.count()));
    }
    countdown_ = stride_;
    lastLook_ = now;
    if (now < served + interval_ || !hook_) return;
    {
        // What the hook lets run may call KeepAlive too: it finds no scope.
        const bool outerServing = serving;
        current = nullptr;
        serving = true;
        servingSite = site;
        const ScopeExit restore([this, outerServing] {
            current = this;
            serving = outerServing;
        });
        hook_();
    }
    // Timed from the hook's return, so that a slow repaint does not take the computation's time.
    lastLook_ = Clock::now();
    served = lastLook_;
}

std::chrono::steady_clock::time_point KeepAliveDue() {
    const KeepAliveScope* scope = current;
    if (scope == nullptr || !scope->hook_) return std::chrono::steady_clock::time_point::max();
    return std::max(served + scope->interval_, scope->lastLook_ + kLookEvery);
}

void KeepAliveNow(KeepAliveCallSite site) {
    if (KeepAliveScope* scope = current) scope->Look(site);
}

void KeepAliveServed() { served = std::chrono::steady_clock::now(); }

bool KeepAliveServing() { return serving; }

KeepAliveCallSite KeepAliveSite() { return servingSite; }

std::chrono::nanoseconds SetKeepAliveInterval(std::chrono::nanoseconds interval) {
    return std::chrono::nanoseconds(gInterval.exchange(interval.count(), std::memory_order_relaxed));
}

std::uint32_t SetKeepAliveMostStride(std::uint32_t most) {
    return gMostStride.exchange(std::clamp<std::uint32_t>(most, 1, kKeepAliveMostStride), std::memory_order_relaxed);
}
