/*
 * Stands in for the screen, the keyboard and the event pump of a real desktop. A flushed screen
 * becomes a frame, which is counted and handed to the hook, while scripted keys wait in a
 * time-ordered list. WaitEvents jumps the virtual clock to the nearer of the timer and the next
 * key, and RunDueScript then updates the held keys and posts messages to the focused window. The
 * state is plain file-level variables with no lock, so one thread at a time may use it.
 */
#include "platform/headless/headless.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/png.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace plat::headless {

namespace {

struct KeyEvent {
    uint32_t at = 0;
    int key = 0;
    bool down = false;
};

std::vector<KeyEvent> g_script;  // in time order
Frame g_lastFrame;
uint64_t g_frameCount = 0;
std::function<void(const Frame&)> g_frameHook;
bool g_keepLastFrame = true;
int g_desktopWidth = 1024;
int g_desktopHeight = 768;

struct KeyName {
    const char* name;
    int key;
};
const KeyName kKeyNames[] = {
    {"Left", vk::Left},     {"Right", vk::Right}, {"Up", vk::Up},           {"Down", vk::Down},
    {"Escape", vk::Escape}, {"Esc", vk::Escape},  {"Return", vk::Return},   {"Enter", vk::Return},
    {"Space", vk::Space},   {"Shift", vk::Shift}, {"Control", vk::Control}, {"Snapshot", vk::Snapshot},
    {"Tab", vk::Tab},       {"Back", vk::Back},
};

// The forms are tried in turn: one character, F1 to F12, a name, a number. A lone digit is
// therefore the key of that character: "5" gives 0x35, and code 5 has to be written "0x5" or "05".
bool ParseKey(const std::string& s, int* key) {
    if (s.size() == 1 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= '0' && s[0] <= '9'))) {
        *key = s[0];
        return true;
    }
    if (s.size() == 1 && s[0] >= 'a' && s[0] <= 'z') {
        *key = s[0] - 'a' + 'A';
        return true;
    }
    if (s.size() >= 2 && (s[0] == 'F' || s[0] == 'f') && std::isdigit(static_cast<unsigned char>(s[1]))) {
        int n = std::atoi(s.c_str() + 1);
        // F5 gives 0x70 + 5 - 1 = 0x74. A number outside 1 to 12 fails here and is not tried as
        // another form.
        if (n < 1 || n > 12) return false;
        *key = vk::F1 + n - 1;
        return true;
    }
    for (const KeyName& k : kKeyNames) {
        if (strcasecmp(k.name, s.c_str()) == 0) {
            *key = k.key;
            return true;
        }
    }
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation, so "37" and "0x25" both mean Left. The whole
    // text must be used up, and codes stop below vk::Count, the size of the held-key tables.
    long v = std::strtol(s.c_str(), &end, 0);
    if (end && *end == 0 && !s.empty() && v > 0 && v < vk::Count) {
        *key = static_cast<int>(v);
        return true;
    }
    return false;
}

// Every flush of a window's screen is a captured frame.
void Present(WindowRec* w) {
    const Screen& screen = w->screen;
    ++g_frameCount;
    // Without a kept last frame there is a hook (SetFrameHook sees to it), which gets a view.
    Frame view;
    // A view borrows the screen's pixels but still gets its own copy of the palette. It lives on
    // the stack, so a hook must not keep a pointer to it after returning.
    Frame& f = g_keepLastFrame ? g_lastFrame : view;
    f.width = screen.width;
    f.height = screen.height;
    if (g_keepLastFrame)
        f.pixels = screen.pixels;
    else
        f.view = screen.pixels.data();
    std::memcpy(f.palette, screen.palette, sizeof(f.palette));
    if (g_frameHook) g_frameHook(f);
}

bool ReadPixels(WindowRec* w, std::vector<uint32_t>* pixels, int* width, int* height) {
    const Screen& s = w->screen;
    pixels->resize(s.pixels.size());
    // Each pixel is an index into the palette and comes out as opaque 0xAARRGGBB: red 255, green
    // 128, blue 0 gives 0xFFFF8000.
    for (size_t i = 0; i < s.pixels.size(); ++i) {
        const Rgb& c = s.palette[s.pixels[i]];
        (*pixels)[i] = 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
    *width = s.width;
    *height = s.height;
    return true;
}

// Nothing happens here by itself: the clock moves on to the next timer or scripted key.
bool WaitEvents(const uint32_t* timerDue) {
    uint32_t due = 0, script = 0;
    bool have = timerDue != nullptr;
    if (have) due = *timerDue;
    // The earlier of the two wins: at time 100, with a timer due at 500 and a key at 300, the
    // clock moves on by 200 and the key is applied. With neither, nothing moves and the call
    // returns at once.
    if (NextScriptTime(&script) && (!have || TimeBefore(script, due))) due = script, have = true;
    if (have) {
        uint32_t now = TimeGetTime();
        // A time already past must not reach the subtraction: due 100 at time 120 would wrap and
        // advance the clock by almost 2^32 ms. The script still runs below, so overdue keys are
        // applied.
        if (TimeBefore(now, due)) AdvanceTime(due - now);
        RunDueScript();
    }
    return false;
}

bool CreateNative(WindowRec*) {
    return true;
}
void NoWindowChange(WindowRec*) {}
void NoCursorClip(WindowRec*, const Rect*) {}
void NoCursorChange(bool) {}
bool CursorPos(Point* p) {
    *p = {};
    return true;
}
void DesktopSize(int* width, int* height) {
    *width = g_desktopWidth;
    *height = g_desktopHeight;
}
bool OpenDisplay(std::string*) {
    return true;
}
// Answered with the first button, as a user who accepts every box.
int ShowMessageBox(WindowRec*, int, const char*, const char*, uint32_t flags) {
    // The low four bits choose the buttons and the icon lies above them: yes/no with a question
    // mark is 0x24, which masks to 4 and is answered with yes.
    return (flags & 0xF) == kMbYesNo ? kIdYes : kIdOk;
}

}  // namespace

// Entries are matched to the fields of VideoOps by position alone. Several neighbours share one
// function type, so a swap among them would still compile.
const VideoOps kVideo = {CreateNative,   NoWindowChange, NoWindowChange, NoWindowChange,
                         NoWindowChange, Present,        ReadPixels,     RunDueScript,
                         WaitEvents,     NoCursorChange, NoCursorClip,   CursorPos,
                         DesktopSize,    ShowMessageBox, NoCursorChange, OpenDisplay};

void ScheduleKey(uint32_t atMs, int virtualKey, bool down) {
    KeyEvent e{atMs, virtualKey, down};
    // After every event at or before the same time, so that equal times keep their order.
    auto it = std::upper_bound(g_script.begin(), g_script.end(), e,
                               [](const KeyEvent& a, const KeyEvent& b) { return TimeBefore(a.at, b.at); });
    g_script.insert(it, e);
}

bool LoadKeyScript(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Events are collected here and scheduled only once the whole text has parsed, so a bad line
    // leaves the script as it was. A good text adds to the events already waiting and does not
    // replace them.
    std::vector<KeyEvent> parsed;
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string at, key, state;
        // A blank line, or one holding just a comment, has no first field. It is skipped but still
        // counted, so the number in an error matches the text.
        if (!(fields >> at)) continue;
        int vkCode = 0;
        char* end = nullptr;
        unsigned long ms = std::strtoul(at.c_str(), &end, 10);
        if (!(fields >> key >> state) || !end || *end || !ParseKey(key, &vkCode) ||
            (state != "down" && state != "up")) {
            if (error) *error = "line " + std::to_string(number) + ": expected \"<ms> <key> down|up\"";
            return false;
        }
        parsed.push_back({static_cast<uint32_t>(ms), vkCode, state == "down"});
    }
    for (const KeyEvent& e : parsed) ScheduleKey(e.at, e.key, e.down);
    return true;
}

void ClearKeyScript() {
    g_script.clear();
}

bool NextScriptTime(uint32_t* atMs) {
    if (g_script.empty()) return false;
    *atMs = g_script.front().at;
    return true;
}

void RunDueScript() {
    uint32_t now = TimeGetTime();
    while (!g_script.empty() && !TimeBefore(now, g_script.front().at)) {
        // This has to be a copy: after the erase, a reference to the front would name the next
        // event or nothing.
        KeyEvent e = g_script.front();
        g_script.erase(g_script.begin());
        // Asked before SetKeyHeld changes the answer. The held bit is the sign bit of the 16-bit
        // result, so a held key reads as negative.
        bool wasHeld = GetAsyncKeyState(e.key) < 0;
        SetKeyHeld(e.key, e.down);
        // Without a focused window the held state has changed all the same, but no message goes
        // out. With one, the flags are 1 for a first press, 0x40000001 for a press of a key
        // already down and 0xC0000001 for the release of a held key.
        if (Hwnd focus = GetFocusWindow()) {
            // Repeat count 1, the previous-state bit and the transition bit as the system sets them.
            uint32_t flags = 1u | (wasHeld ? 1u << 30 : 0u) | (e.down ? 0u : 3u << 30);
            PostMessage(focus, e.down ? msg::KeyDown : msg::KeyUp, static_cast<WParam>(e.key),
                        static_cast<LParam>(flags));
        }
    }
}

uint64_t Frame::Hash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    // The size goes in first, so that a 2 x 8 and an 8 x 2 frame with the same bytes are told
    // apart.
    mix(&width, sizeof(width));
    mix(&height, sizeof(height));
    // A view leaves `pixels` empty, so its byte count comes from the size instead. A view and a
    // copy of the same screen hash alike as long as the screen holds width x height bytes.
    mix(Data(), view ? static_cast<size_t>(width) * height : pixels.size());
    mix(palette, sizeof(palette));
    return h;
}

bool Frame::WritePng(const std::string& path) const {
    // The last frame has no size until a flush has been kept, and then there is nothing to write.
    if (width <= 0 || height <= 0) return false;
    return WritePng8(path, Data(), width, height, width, palette);
}

uint64_t FrameCount() {
    return g_frameCount;
}
const Frame& LastFrame() {
    // The reference names the one kept frame, which the next kept flush overwrites; copy it to
    // compare two frames.
    return g_lastFrame;
}
void SetFrameHook(std::function<void(const Frame&)> hook, bool keepLastFrame) {
    g_frameHook = std::move(hook);
    // Tests the hook just stored: clearing it turns copying back on whatever the caller asked,
    // since a view would then reach nobody.
    g_keepLastFrame = keepLastFrame || !g_frameHook;
}

void SetDesktopSize(int width, int height) {
    g_desktopWidth = width;
    g_desktopHeight = height;
}

}  // namespace plat::headless
