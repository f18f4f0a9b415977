/*
 * Keeps a virtual clock that stands still until a sleep, SetTime or AdvanceTime moves it. A sleep
 * returns without waiting: the hook runs first, still seeing the time at which the sleep began,
 * and then the length is added.
 */
#include <atomic>
#include <functional>

#include "platform/headless/headless.h"
#include "platform/headless/headless_backend.h"

namespace plat::headless {

namespace {

std::atomic<uint32_t> g_virtualNow{0};
std::function<void(uint32_t)> g_sleepHook;

uint32_t Now() {
    return g_virtualNow.load();
}

void Sleep(uint32_t ms) {
    if (g_sleepHook) g_sleepHook(ms);
    g_virtualNow += ms;
}

}  // namespace

const ClockOps kClock = {Now, Sleep};

void SetTime(uint32_t ms) {
    g_virtualNow = ms;
}
void AdvanceTime(uint32_t ms) {
    g_virtualNow += ms;
}
void SetSleepHook(std::function<void(uint32_t)> hook) {
    g_sleepHook = std::move(hook);
}

}  // namespace plat::headless
