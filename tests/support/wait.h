#pragma once
// Waiting for what a test tests. A test polls for the thing it looks at (a window, a line, a file,
// a process's end) and never sleeps for a time it guessed: a loaded machine takes longer than any
// guess. The bound is only a guard against a hang.
#include <unistd.h>

#include <chrono>
#include <functional>

namespace vumi_test {

// The usual hang guard: far beyond what anything takes here, even with the machine loaded four
// times over, so that only a hang reaches it.
constexpr int kHangSeconds = 120;

// Polls until done() holds, every `every`; false when it still does not after `seconds`. A test
// that must see a short-lived state, or keeps a thread's pace, looks more often than the default.
inline bool WaitUntil(const std::function<bool()>& done, int seconds = kHangSeconds,
                      std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(static_cast<useconds_t>(every.count() * 1000));
    }
    return true;
}

}  // namespace vumi_test
