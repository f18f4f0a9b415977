/*
 * Names window messages and some of their parameter values, so that senders and handlers agree on
 * them. The numbers equal those of the Windows messages, which keeps code written against that
 * scheme working; a change here would break it.
 */
#pragma once
// Message numbers and their parameter values. The numbers are the ones the library dispatches on.
#include <cstdint>

namespace plat {

namespace msg {
constexpr uint32_t Create = 0x0001;
constexpr uint32_t Destroy = 0x0002;
constexpr uint32_t Size = 0x0005;
constexpr uint32_t Activate = 0x0006;
constexpr uint32_t Enable = 0x000A;
constexpr uint32_t Paint = 0x000F;
constexpr uint32_t Close = 0x0010;
// On Windows this one ends the message loop and is not delivered to a window procedure.
constexpr uint32_t Quit = 0x0012;
constexpr uint32_t ActivateApp = 0x001C;
constexpr uint32_t SetCursor = 0x0020;
constexpr uint32_t GetMinMaxInfo = 0x0024;
constexpr uint32_t WindowPosChanging = 0x0046;
// In the Windows order this comes before Create, and NcDestroy comes after Destroy as a window's
// last message.
constexpr uint32_t NcCreate = 0x0081;
constexpr uint32_t NcDestroy = 0x0082;
constexpr uint32_t NcActivate = 0x0086;
constexpr uint32_t KeyDown = 0x0100;
constexpr uint32_t KeyUp = 0x0101;
constexpr uint32_t Char = 0x0102;
// Windows sends this pair in place of KeyDown and KeyUp while Alt is held, and for F10.
constexpr uint32_t SysKeyDown = 0x0104;
constexpr uint32_t SysKeyUp = 0x0105;
constexpr uint32_t Command = 0x0111;
constexpr uint32_t SysCommand = 0x0112;
constexpr uint32_t Timer = 0x0113;
constexpr uint32_t MenuSelect = 0x011F;
constexpr uint32_t MouseMove = 0x0200;
constexpr uint32_t LButtonDown = 0x0201;
constexpr uint32_t LButtonUp = 0x0202;
constexpr uint32_t RButtonDown = 0x0204;
constexpr uint32_t RButtonUp = 0x0205;
constexpr uint32_t MButtonDown = 0x0207;
constexpr uint32_t MButtonUp = 0x0208;
constexpr uint32_t EnterSizeMove = 0x0231;
constexpr uint32_t ExitSizeMove = 0x0232;
constexpr uint32_t QueryNewPalette = 0x030F;
constexpr uint32_t PaletteChanged = 0x0311;
constexpr uint32_t MciNotify = 0x03B9;
// An application's own messages are numbered from here up, clear of the system's.
constexpr uint32_t User = 0x0400;
}  // namespace msg

// wParam of msg::Size.
constexpr uintptr_t kSizeRestored = 0;
constexpr uintptr_t kSizeMinimized = 1;
constexpr uintptr_t kSizeMaximized = 2;

// wParam of msg::SysCommand (0xF000 and up are the system's own commands).
constexpr uintptr_t kScSize = 0xF000;
// Windows keeps the low four bits of these commands for itself, so mask with 0xFFF0 before
// comparing: 0xF012 is a form of 0xF010.
constexpr uintptr_t kScMinimize = 0xF020;
constexpr uintptr_t kScMaximize = 0xF030;
constexpr uintptr_t kScClose = 0xF060;
constexpr uintptr_t kScRestore = 0xF120;

// wParam of msg::MciNotify.
constexpr uintptr_t kMciNotifySuccessful = 1;
constexpr uintptr_t kMciNotifySuperseded = 2;
constexpr uintptr_t kMciNotifyAborted = 4;
constexpr uintptr_t kMciNotifyFailure = 8;

}  // namespace plat
