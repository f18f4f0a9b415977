#include "game/services/draw.h"

uint8_t* g_ropTables[kRopTableCount] = {};

VumiDraw::VumiDraw(int32_t capacity, VumiCustomTable* rasterTables)
    : commands(capacity > 0 ? capacity : 0),
      capacity(capacity > 0 ? capacity : 0),
      rasterTables(rasterTables) {}

VumiDraw::~VumiDraw() = default;

void VumiDraw::Submit(int32_t x, int32_t y, int32_t priority, int32_t pattern, int32_t width, int32_t height,
                      int32_t scaleX, int32_t scaleY, int32_t param1, int32_t param2, int32_t param3,
                      int32_t param5, int32_t param4, int32_t rop, int32_t angle, int32_t mode) {
    if (count >= capacity) return;
    PriorityNode& slot = PrioritySlot(priority);
    int32_t node = slot.node >= 0 && slot.priority == priority ? slot.node : -1;
    if (node < 0 && count > 0) {
        // Walk down from the root to the node of this priority, or to the free link where the
        // new command becomes that node.
        int32_t at = 0;
        for (;;) {
            DrawCommand& c = commands[at];
            if (priority == c.priority) {
                node = at;
                break;
            }
            int32_t& link = priority > c.priority ? c.greater : c.less;
            if (link == -1) {
                link = count;
                break;
            }
            at = link;
        }
    }
    if (node >= 0) {
        // A tie goes to the front of its node's chain: the chain runs from the latest back.
        commands[count].equal = commands[node].equal;
        commands[node].equal = count;
    }
    slot.priority = priority;
    slot.node = node >= 0 ? node : count;
    DrawCommand& c = commands[count];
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
}

VumiDraw::PriorityNode& VumiDraw::PrioritySlot(int32_t priority) {
    // Fibonacci hashing: nearby priorities, as depths are, land in different slots.
    return priorityNodes[(static_cast<uint32_t>(priority) * 2654435769u) >> (32 - kPrioritySlotBits)];
}

void VumiDraw::ForgetPriorities() {
    for (PriorityNode& p : priorityNodes) p.node = -1;
}

void VumiDraw::Render(Orlix::ORLIX* surface) {
    RenderNode(surface, 0);  // which leaves every link it followed at -1
    count = 0;
    ForgetPriorities();
    ++framesRendered;
}

void VumiDraw::Discard() {
    for (int32_t i = 0; i < count; ++i) commands[i].greater = commands[i].less = commands[i].equal = -1;
    count = 0;
    ForgetPriorities();
}

// Lower priorities first; of a priority's commands the latest first, so that the first one
// submitted ends on top.
void VumiDraw::RenderNode(Orlix::ORLIX* surface, int32_t i) {
    if (count == 0) return;
    DrawCommand& c = commands[i];
    if (c.less >= 0) {
        RenderNode(surface, c.less);
        c.less = -1;
    }
    for (int32_t tie = c.equal; tie >= 0;) {
        const int32_t next = commands[tie].equal;
        commands[tie].equal = -1;
        Execute(surface, tie);
        tie = next;
    }
    c.equal = -1;
    Execute(surface, i);
    if (c.greater >= 0) {
        RenderNode(surface, c.greater);
        c.greater = -1;
    }
}
