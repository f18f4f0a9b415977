/*
 * Collects a frame's draw commands in a binary tree ordered by priority and plays them back in
 * that order. Submit hangs each new record from the tree without moving older ones. Render walks
 * the tree from the lowest priority up, clears the links it passes and sets the count back to
 * zero, so the same array serves the next frame.
 */
#include "game/draw.h"

uint8_t* g_ropTables[kRopTableCount] = {};

VumiDraw::VumiDraw(int32_t capacity, VumiCustomTable* rasterTables)
    : commands(capacity > 0 ? capacity : 0),
      capacity(capacity > 0 ? capacity : 0),
      rasterTables(rasterTables) {}

VumiDraw::~VumiDraw() = default;

void VumiDraw::Submit(int32_t x, int32_t y, int32_t priority, int32_t pattern, int32_t width, int32_t height,
                      int32_t scaleX, int32_t scaleY, int32_t param1, int32_t param2, int32_t param3,
                      int32_t param5, int32_t param4, int32_t rop, int32_t angle, int32_t mode) {
    // A full list drops the command without notice; a capacity of zero or less drops every
    // command.
    if (count >= capacity) return;
    int32_t* link = nullptr;
    if (count > 0) {
        // Walk down from the cursor to the free link where the new record hangs.
        for (;;) {
            DrawCommand& at = commands[cursor];
            if (priority == at.priority) {
                // Most commands share a few priorities: go straight to the end of the chain
                // instead of walking it, which puts the new command where the walk would.
                link = &commands[at.equalTail >= 0 ? at.equalTail : cursor].equal;
                at.equalTail = count;
                break;
            }
            link = priority > at.priority ? &at.greater : &at.less;
            if (*link == -1) break;
            cursor = *link;
        }
        *link = count;
    }
    DrawCommand& c = commands[count];
    c.equalTail = -1;
    c.index = count;
    c.x = x;
    c.y = y;
    c.priority = priority;
    c.pattern = pattern;
    c.width = width;
    c.height = height;
    c.scaleX = scaleX;
    c.scaleY = scaleY;
    c.param1 = param1;
    c.param2 = param2;
    c.param3 = param3;
    c.param4 = param4;
    c.param5 = param5;
    c.rop = rop;
    c.angle = angle;
    c.mode = mode;
    ++count;
    cursor = 0;
}

void VumiDraw::Render(Orlix::ORLIX* surface) {
    cursor = 0;
    RenderNode(surface, 0);
    count = 0;
    ++framesRendered;
}

// Among equal priorities the later command is drawn first: priorities 5, 3, 5, 9 come out as 3,
// the second 5, the first 5, 9.
void VumiDraw::RenderNode(Orlix::ORLIX* surface, int32_t i) {
    if (count == 0) return;
    DrawCommand& c = commands[i];
    if (c.less >= 0) {
        RenderNode(surface, c.less);
        // Submit takes -1 as a free place and never resets the child links itself, so they have to
        // be cleared here before the record is reused.
        c.less = -1;
    }
    if (c.equal >= 0) {
        RenderNode(surface, c.equal);
        c.equal = -1;
    }
    Execute(surface, i);
    if (c.greater >= 0) {
        RenderNode(surface, c.greater);
        c.greater = -1;
    }
}
