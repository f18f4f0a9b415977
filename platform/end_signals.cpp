#include "platform/end_signals.h"

#include <atomic>
#include <cerrno>

#include "platform/end_signals_internal.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

// Set by the handler and taken by the message pump, which turns it into close messages.
std::atomic<bool> g_endRequested{false};
// Never cleared.
std::atomic<bool> g_endSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free flag");
std::atomic<void (*)(int)> g_hook{nullptr};
static_assert(std::atomic<void (*)(int)>::is_always_lock_free, "read by the handler");
sigset_t g_endSignals;  // zero: empty

void OnEndSignal(int signal) {
    const int savedErrno = errno;
    g_endSignalled.store(true);
    g_endRequested.store(true, std::memory_order_relaxed);
    if (auto hook = g_hook.load()) hook(signal);
    errno = savedErrno;
}

}  // namespace

void CloseWindowsOnEndSignals(std::span<const int> more) {
    // A logout hangs up the session's programs before it ends them.
    static constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction action = {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::span<const int> signals : {std::span<const int>(kEndSignals), more}) {
        for (int signal : signals) {
            if (sigaction(signal, &action, nullptr) == 0) sigaddset(&g_endSignals, signal);
        }
    }
}

void TakeEndRequest() {
    if (!g_endRequested.exchange(false, std::memory_order_relaxed)) return;
    ForEachWindow([](WindowRec* w, void*) { PostMessage(w, msg::Close, 0, 0); }, nullptr);
}

bool EndRequested() {
    return g_endSignalled.load();
}

const sigset_t& EndSignals() {
    return g_endSignals;
}

void AlsoOnEndSignal(void (*hook)(int signal)) {
    g_hook.store(hook);
}

}  // namespace plat
