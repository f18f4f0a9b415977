#pragma once
// The typewriter console over the play field: 12 visible rows and 32 waiting lines.
#include <cstdint>
#include <span>

#include "game/patterns.h"
#include "game/services/console_text.h"

namespace Orlix {
struct ORLIX;
}

struct ConsoleLine {
    int32_t shown = 0;       // characters typed so far
    int32_t length = 0;      // typing steps: text length + 4 for the fading trail
    int32_t holdTimer = 0;   // frames the typed line still keeps the console busy
    uint8_t active = 0;      // 1 while the slot holds a line
    int32_t holdFrames = 0;  // negative: the whole line at once
    char text[256] = {};
};

class VumiConsole {
public:
    static constexpr int32_t kRows = 12;
    static constexpr int32_t kRing = 16;
    static constexpr int32_t kQueue = 32;
    static constexpr int32_t kMaxText = 251;  // the terminator and four NULs must fit behind it
    static constexpr int32_t kCell = 6;
    static constexpr int32_t kGlyphBase = kPatConsoleFont;

    constexpr VumiConsole() = default;

    void SetPosition(int32_t x, int32_t y) {
        this->x = x;
        this->y = y;
    }
    // Queues a copy of text (cut at 251 bytes); false when 32 lines already wait.
    bool AddLine(const char* text, int32_t hold);
    // Queues a block of lines in order, each as AddLine does; false when any was refused.
    bool AddLines(std::span<const ConsoleText> lines);
    // Drops the waiting lines; what is on screen stays.
    bool ClearQueue();
    // Empties the screen part and the queue.
    bool Clear();
    // One frame of typing, drawing and scrolling, straight onto the surface.
    void Update(Orlix::ORLIX* surface);
    void DrawText(Orlix::ORLIX* surface, int32_t x, int32_t y, int32_t count, const char* text);

    // Glyph pattern offset of a byte: printable ASCII and half-width katakana, else the space.
    static int32_t GlyphOf(uint8_t c);
    // ROP table of a character d steps behind the newest one (d = 1 is the newest).
    static int32_t TrailRop(int32_t d);

    int32_t x = 0;
    int32_t y = 0;
    int32_t scrollTimer = 0;
    int32_t head = 0;
    int32_t pending = 0;
    ConsoleLine ring[kRing];
    ConsoleLine queue[kQueue];
};

extern VumiConsole g_console;
