#pragma once
// Modal message boxes. Headless: recorded, answered with the first button.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

constexpr uint32_t kMbOk = 0x0000;
constexpr uint32_t kMbOkCancel = 0x0001;
constexpr uint32_t kMbYesNo = 0x0004;
constexpr uint32_t kMbIconHand = 0x0010;
constexpr uint32_t kMbIconQuestion = 0x0020;
constexpr uint32_t kMbIconExclamation = 0x0030;
constexpr uint32_t kMbIconAsterisk = 0x0040;

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Texts are UTF-8. Returns the button pressed. On screen, once an end signal has come
// (CloseWindowsOnEndSignals), the box closes, or never opens, with the answer of Escape.
int MessageBox(Hwnd owner, const char* text, const char* caption, uint32_t flags);
// A box of a process without a window of its own (a refused second start), stood over the window
// of process `over` (the running copy) where that window can be found, and alone where it cannot.
int MessageBoxOver(int over, const char* text, const char* caption, uint32_t flags);

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    uint32_t flags = 0;
    Hwnd owner = nullptr;
    int over = 0;  // the process the box was to stand over (MessageBoxOver)
};
// The latest boxes shown (both back ends record them).
constexpr size_t kMessageBoxesKept = 256;
const std::vector<MessageBoxRecord>& MessageBoxLog();
void ClearMessageBoxLog();

}  // namespace plat
