#pragma once
// Virtual-key codes and the held state of keys.
#include <cstdint>

namespace plat {

namespace vk {
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // Alt
constexpr int Pause = 0x13;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;
constexpr int Next = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Snapshot = 0x2C;  // Print Screen
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
// '0'-'9' are 0x30-0x39 and 'A'-'Z' are 0x41-0x5A, as their characters.
constexpr int Numpad0 = 0x60;
constexpr int F1 = 0x70;  // F1 to F12 are 0x70 to 0x7B
constexpr int F2 = 0x71;
constexpr int F3 = 0x72;
constexpr int F4 = 0x73;
constexpr int F5 = 0x74;
constexpr int F6 = 0x75;
constexpr int F7 = 0x76;
constexpr int F8 = 0x77;
constexpr int F9 = 0x78;
constexpr int F10 = 0x79;
constexpr int F11 = 0x7A;
constexpr int F12 = 0x7B;
constexpr int Count = 256;
}  // namespace vk

// Bit 15 set while the key is held; bit 0 set when it went down since the previous query.
int16_t GetAsyncKeyState(int virtualKey);

// The system layer's own record of held keys, written by the event pump (or the headless script).
void SetKeyHeld(int virtualKey, bool held);
void ReleaseAllKeys();

}  // namespace plat
