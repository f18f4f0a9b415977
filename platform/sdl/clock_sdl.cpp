#include <chrono>
#include <thread>

#include "platform/sdl/sdl_backend.h"

namespace plat::sdl {

namespace {

uint32_t Now() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Starts a little after zero, like a machine that has been up a while; it wraps after 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() +
                                 1000);
}

void Sleep(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

}  // namespace

const ClockOps kClock = {Now, Sleep};

}  // namespace plat::sdl
