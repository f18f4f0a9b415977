/*
 * Types text lines into a character grid, one character per row and call, and later scrolls them
 * away. Added lines wait in queue, newest first; Update moves the oldest into ring, whose visible
 * window of kRows starts at head. Scrolling moves head, not the lines, and kRing has to exceed
 * kRows because a new line enters just below the window before the top slot is emptied.
 */
#include "game/services/console.h"

#include <cstring>

#include "game/services/draw.h"
#include "orlix/blit.h"
#include "orlix/orlix.h"

VumiConsole g_console;

namespace {

void EmptySlot(ConsoleLine& line) {
    line = ConsoleLine{};
}

}  // namespace

int32_t VumiConsole::GlyphOf(uint8_t c) {
    if (c >= 32 && c <= 126) return c - 32;
    if (c >= 160 && c <= 223) return c - 64;  // half-width katakana
    // Codes outside both ranges fall back to glyph 0, the one a space uses.
    return 0;
}

int32_t VumiConsole::TrailRop(int32_t d) {
    if (d <= 1) return 16;
    if (d == 2) return 15;
    if (d == 3) return 14;
    return 13;
}

bool VumiConsole::AddLine(const char* text, int32_t hold) {
    if (pending >= kQueue) return false;
    for (int32_t i = pending - 1; i >= 0; --i) queue[i + 1] = queue[i];
    ConsoleLine& line = queue[0];
    line = ConsoleLine{};
    // Longer texts are cut so that the terminator and the four trailing NULs still fit.
    const size_t n = text != nullptr ? strnlen(text, kMaxText) : 0;
    if (n > 0) std::memcpy(line.text, text, n);
    // The 4 extra steps run the trail off the end: the last character's distance reaches 5, so it
    // settles at TrailRop's 13.
    line.length = static_cast<int32_t>(n) + 4;
    line.active = 1;
    line.holdFrames = hold;
    ++pending;
    return true;
}

bool VumiConsole::AddLines(std::span<const ConsoleText> lines) {
    bool all = true;
    // AddLine stands first so that one refusal does not skip the calls for the remaining lines.
    for (const ConsoleText& line : lines) all = AddLine(line.text, line.hold) && all;
    return all;
}

bool VumiConsole::ClearQueue() {
    pending = 0;
    return true;
}

bool VumiConsole::Clear() {
    for (ConsoleLine& line : ring) EmptySlot(line);
    head = 0;
    pending = 0;
    return true;
}

void VumiConsole::Update(Orlix::ORLIX* surface) {
    bool free = true;
    for (int32_t r = 0; r < kRows; ++r) {
        ConsoleLine& line = ring[(head + r) % kRing];
        if (line.active != 1) continue;
        // A later active row overwrites this, so the lowest one decides whether the window may
        // scroll.
        free = false;
        if (line.shown < line.length) {
            line.shown = line.holdFrames < 0 ? line.length : line.shown + 1;
            line.holdTimer = line.holdFrames;
        } else if (line.holdTimer >= 1) {
            --line.holdTimer;
        } else {
            free = true;
        }
        DrawText(surface, x, y + kCell * r, line.shown, line.text);
    }
    if (!free) return;
    if (pending >= 1) {
        ring[(head + kRows) % kRing] = queue[pending - 1];
        EmptySlot(ring[head]);
        head = (head + 1) % kRing;
        --pending;
        // With the queue empty, the top row leaves after this wait; the following ones leave after
        // waits of 40 frames.
        scrollTimer = 120;
    } else if (scrollTimer >= 1) {
        --scrollTimer;
    } else {
        EmptySlot(ring[head]);
        head = (head + 1) % kRing;
        scrollTimer = 40;
    }
}

void VumiConsole::DrawText(Orlix::ORLIX* surface, int32_t px, int32_t py, int32_t count, const char* text) {
    for (int32_t i = 0; i < count && text[i] != '\0'; ++i) {
        const int32_t g = GlyphOf(static_cast<uint8_t>(text[i]));
        const uint8_t* table = g_ropTables[TrailRop(count - i)];
        if (table == nullptr) continue;
        DrawPattern(surface, px + kCell * i, py, kGlyphBase + g, 256, BlitRop, table);
    }
}
