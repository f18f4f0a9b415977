#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace plat {

namespace {
std::atomic<uint32_t> g_virtualNow{0};
std::function<void(uint32_t)> g_sleepHook;
}  // namespace

uint32_t TimeGetTime() {
    if (IsHeadless()) return g_virtualNow.load();
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Starts a little after zero, like a machine that has been up a while; it wraps after 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() +
                                 1000);
}

void Sleep(uint32_t ms) {
    if (IsHeadless()) {
        if (g_sleepHook) g_sleepHook(ms);
        g_virtualNow += ms;
        return;
    }
    if (ms == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

namespace headless {
void SetTime(uint32_t ms) {
    g_virtualNow = ms;
}
void AdvanceTime(uint32_t ms) {
    g_virtualNow += ms;
}
void SetSleepHook(std::function<void(uint32_t)> hook) {
    g_sleepHook = std::move(hook);
}
}  // namespace headless

}  // namespace plat
