#include <chrono>
#include <thread>

#include "platform/sdl/sdl_backend.h"

namespace plat::sdl {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

Clock::time_point Start() {
    static const Clock::time_point start = Clock::now();
    return start;
}

// Whole milliseconds since the first reading.
Ms Elapsed() {
    return std::chrono::floor<Ms>(Clock::now() - Start());
}

uint32_t Now() {
    // Starts a little after zero, like a machine that has been up a while; it wraps after 49.7 days.
    return static_cast<uint32_t>(Elapsed().count() + 1000);
}

void Sleep(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    // Until the counter has moved on by ms, not for ms from a moment already partly past: a frame
    // clock sleeping to its due millisecond then wakes at its start instead of up to 1 ms later.
    std::this_thread::sleep_until(Start() + Elapsed() + Ms(ms));
}

}  // namespace

const ClockOps kClock = {Now, Sleep};

}  // namespace plat::sdl
