#pragma once
// The display list: every picture of a frame is queued here and drawn once, in priority order.
#include <cstdint>
#include <vector>

namespace Orlix {
struct ORLIX;
}
class VumiCustomTable;

// The game's ROP tables by ROP index, made by the main window (null until then).
constexpr int32_t kRopTableCount = 32;
extern uint8_t* g_ropTables[kRopTableCount];

// What a command draws; each picture mode has a ROP form 16 above it.
enum DrawMode : int32_t {
    kDrawPlain = 0,
    kDrawScaled = 1,
    kDrawWaveV = 2,
    kDrawWaveH = 4,
    kDrawPerspectiveWaveH = 5,  // queued by one entry point, never drawn
    kDrawRaster = 6,
    kDrawRotate = 7,
    kDrawWaveColumns = 8,
    kDrawLine = 9,
    kDrawBox = 10,
    kDrawCircle = 11,
    kDrawPlainRop = 16,
    kDrawScaledRop = 17,
    kDrawWaveVRop = 18,
    kDrawWaveHRop = 20,
    kDrawRasterRop = 22,
    kDrawRotateRop = 23,
    kDrawWaveColumnsRop = 24,
};

// One queued drawing; the three links make the priority tree.
struct DrawCommand {
    int32_t greater = -1;  // subtree of higher priorities
    int32_t less = -1;     // subtree of lower priorities
    int32_t equal = -1;    // on a node of the tree, the latest tie; on a tie, the one submitted before it
    int32_t index = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t priority = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t pattern = 0;
    int32_t scaleX = 0;
    int32_t scaleY = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    int32_t param4 = 0;
    int32_t param5 = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rop = 0;
    int32_t mode = 0;
    int32_t angle = 0;
};

class VumiDraw {
public:
    VumiDraw(int32_t capacity, VumiCustomTable* rasterTables);
    virtual ~VumiDraw();
    VumiDraw(const VumiDraw&) = delete;
    VumiDraw& operator=(const VumiDraw&) = delete;

    // Entry points: each queues one command (the text operations one per character).
    virtual void Put(int32_t x, int32_t y, int32_t pattern, int32_t priority);
    virtual void PutRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t priority);
    virtual void PutRotate(int32_t x, int32_t y, int32_t pattern, int32_t angle, int32_t priority);
    virtual void PutWaveV(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t phase,
                          int32_t priority);
    virtual void PutWaveVRop(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t phase,
                             int32_t rop, int32_t priority);
    virtual void PutWaveH(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t amplitude,
                          int32_t phase, int32_t priority);
    virtual void PutWaveColumns(int32_t x, int32_t y, int32_t pattern, int32_t frequency, int32_t amplitude,
                                int32_t phase, int32_t priority);
    virtual void PutWaveHRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t period,
                             int32_t amplitude, int32_t phase, int32_t priority);
    virtual void PutScaled(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                           int32_t priority);
    virtual void PutScaledRop(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                              int32_t rop, int32_t priority);
    virtual void PutRaster(int32_t x, int32_t y, int32_t pattern, int32_t priority, int32_t table);
    virtual void PutRasterRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t priority,
                              int32_t table);
    virtual void PutCentered(int32_t x, int32_t y, int32_t pattern, int32_t priority);
    virtual void PutCenteredRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t priority);
    virtual void PutCenteredScaled(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                                   int32_t priority);
    virtual void PutCenteredScaledRop(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                                      int32_t rop, int32_t priority);
    virtual void PutRotateDepth(int32_t x, int32_t y, int32_t pattern, int32_t angle, int32_t z);
    virtual void PutRotateDepthRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t angle,
                                   int32_t z);
    virtual void PutWaveColumnsCentered(int32_t x, int32_t y, int32_t pattern, int32_t frequency,
                                        int32_t amplitude, int32_t phase, int32_t priority);
    virtual void PutWaveColumnsCenteredRop(int32_t x, int32_t y, int32_t pattern, int32_t frequency,
                                           int32_t amplitude, int32_t phase, int32_t rop, int32_t priority);
    virtual void PutWaveHCentered(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t amplitude,
                                  int32_t phase, int32_t priority);
    virtual void PutWaveHCenteredRop(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t amplitude,
                                     int32_t phase, int32_t rop, int32_t priority);
    virtual void PutWaveVCentered(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t phase,
                                  int32_t priority);
    virtual void PutWaveVCenteredRop(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t phase,
                                     int32_t rop, int32_t priority);
    virtual void PutPerspective(int32_t x, int32_t y, int32_t pattern, int32_t d);
    virtual void PutPerspectiveRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t d);
    virtual void PutPerspectiveWaveH(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t amplitude,
                                     int32_t phase, int32_t d);
    virtual void PutRotatePerspective(int32_t x, int32_t y, int32_t pattern, int32_t angle, int32_t z);
    virtual void PutRotatePerspectiveRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t angle,
                                         int32_t z);
    virtual void PutPerspectiveScaled(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                                      int32_t d);
    virtual void PutPerspectiveScaledRop(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY,
                                         int32_t pattern, int32_t rop, int32_t d);
    virtual void DrawString(int32_t x, int32_t y, const char* text, int32_t priority, int32_t font);
    virtual void DrawStringRop(int32_t x, int32_t y, const char* text, int32_t rop, int32_t priority,
                               int32_t font);
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t red, int32_t green,
                          int32_t blue, int32_t priority);
    virtual void DrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t red, int32_t green,
                         int32_t blue, int32_t priority);
    virtual void DrawCircle(int32_t x, int32_t y, int32_t radius, int32_t penWidth, int32_t red,
                            int32_t green, int32_t blue, int32_t priority);

    // Note the order: param5 comes before param4.
    virtual void Submit(int32_t x, int32_t y, int32_t priority, int32_t pattern, int32_t width,
                        int32_t height, int32_t scaleX, int32_t scaleY, int32_t param1, int32_t param2,
                        int32_t param3, int32_t param5, int32_t param4, int32_t rop, int32_t angle,
                        int32_t mode);
    // Draws every queued command in ascending priority and empties the list.
    virtual void Render(Orlix::ORLIX* surface);
    // Empties the list without drawing it.
    void Discard();
    virtual void RenderNode(Orlix::ORLIX* surface, int32_t i);
    virtual void Execute(Orlix::ORLIX* surface, int32_t i);

    std::vector<DrawCommand> commands;
    int32_t capacity;
    int32_t count = 0;
    VumiCustomTable* rasterTables;
    int32_t framesRendered = 0;

private:
    // A frame uses a few dozen priorities at most, and most commands share one with an earlier
    // command: a small table from priority to its node of the tree spares those the walk down.
    // A slot holds the last priority hashed to it; a miss walks the tree as before.
    struct PriorityNode {
        int32_t priority = 0;
        int32_t node = -1;  // -1: empty
    };
    static constexpr int32_t kPrioritySlotBits = 6;
    PriorityNode priorityNodes[1 << kPrioritySlotBits];
    PriorityNode& PrioritySlot(int32_t priority);
    void ForgetPriorities();

    void DrawText(int32_t x, int32_t y, const char* text, int32_t rop, int32_t font, bool withRop);
    void ExecuteRaster(Orlix::ORLIX* surface, const DrawCommand& c, const uint8_t* ropTable);
    void ExecuteWaveColumns(Orlix::ORLIX* surface, const DrawCommand& c, const uint8_t* ropTable);
    void ExecuteShape(Orlix::ORLIX* surface, const DrawCommand& c);
};
