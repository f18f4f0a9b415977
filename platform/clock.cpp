/*
 * Both calls forward to the clock object that Clock() returns.
 */
#include "platform/clock.h"

#include "platform/backend_ops.h"

namespace plat {

uint32_t TimeGetTime() {
    return Clock().now();
}

void Sleep(uint32_t ms) {
    Clock().sleep(ms);
}

}  // namespace plat
