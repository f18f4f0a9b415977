/*
 * Keeps two flags for each key, held and newly pressed; a query reads both and clears the second.
 * A code out of range reads as up and is ignored when set.
 */
#include "platform/keys.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<bool> g_held[vk::Count];
std::atomic<bool> g_pressed[vk::Count];
}  // namespace

int16_t GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= vk::Count) return 0;
    int16_t state = g_held[virtualKey] ? static_cast<int16_t>(0x8000) : 0;
    if (g_pressed[virtualKey].exchange(false)) state |= 1;
    return state;
}

void SetKeyHeld(int virtualKey, bool held) {
    if (virtualKey < 0 || virtualKey >= vk::Count) return;
    // Compared before the held flag is overwritten, so a repeat of a key already down is not a new
    // press.
    if (held && !g_held[virtualKey]) g_pressed[virtualKey] = true;
    g_held[virtualKey] = held;
}

void ReleaseAllKeys() {
    for (int i = 0; i < vk::Count; ++i) {
        g_held[i] = false;
        g_pressed[i] = false;
    }
}

}  // namespace plat
