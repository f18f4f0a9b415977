#pragma once
// The stage background: a scrolling, tiling, waving or perspective picture chosen by a kind.
#include <cstdint>

#include "game/services/backgrounds.h"

class VumiBGScroll : public VumiBG {
public:
    // Kind -1 draws nothing until SetKind chooses one.
    VumiBGScroll(VumiDraw* draw, int32_t kind);

    // Restarts the kind's timer and cancels a fade; kinds 3 and 7 also set their start motion.
    void SetKind(int32_t kind);
    // Draws the kind, then counts the fade down and the phase up.
    void Run() override;

    int32_t phase = 0;
    int32_t kind;
    int32_t timer = 0;
    int32_t fade = -1;  // -1: none; N > 0 fading out; reaching 0 ends most kinds
    int32_t fadeLength = 0;
    int32_t spinX = 0;
    int32_t spinY = 0;

private:
    // ROP index 8 down to 0 over a running fade.
    int32_t FadeRop() const;
    void RunStrip(int32_t pattern, int32_t period, int32_t priority);
    void RunMirage();
    void RunGrid();
    void DriftMotion();
    void DrawTiles(int32_t rop);  // rop -1: plain
    void DrawFlow();              // kind 11
    void DrawRising();            // kind 13
};
