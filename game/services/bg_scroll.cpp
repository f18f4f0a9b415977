/*
 * Draws the stage background that kind selects, one frame per Run call, with motion, fades and
 * sequences all counted in calls. The owner chooses a kind and then sets a fade; SetKind cancels a
 * running fade, so that order matters. Some kinds hand over by themselves: 12 becomes 13 and 14
 * becomes 11 when their fade is over, while the strips, the mirage and the grids switch to -1 and
 * draw nothing more. Position, velocity and timer are shared by the kinds and carry over such a
 * handover.
 */
#include "game/services/bg_scroll.h"

#include <algorithm>

#include "game/patterns.h"
#include "game/services/draw.h"

// Stores the kind without SetKind's start motion: a 3 given here does not scroll until vy is set,
// and a 7 starts at z 0.
VumiBGScroll::VumiBGScroll(VumiDraw* draw, int32_t kind) : VumiBG(draw, 0, 0, 0, 0), kind(kind) {}

void VumiBGScroll::SetKind(int32_t newKind) {
    timer = 0;
    fade = -1;
    kind = newKind;
    if (newKind == 3) {
        vx = 0;
        vy = 10;
    } else if (newKind == 7) {
        z = 25000;
    }
}

int32_t VumiBGScroll::FadeRop() const {
    // A fade started without a length reads as already faded out.
    if (fadeLength <= 0) return 0;
    // Widened so that the product cannot overflow. With fadeLength 80, a fade of 80 gives 8, 79
    // gives 7 and values below 10 give 0.
    return static_cast<int32_t>(static_cast<int64_t>(fade) * 8 / fadeLength);
}

// Kinds 3, 4 and 15: a picture in two copies scrolling down, faded in, ended by a fade.
void VumiBGScroll::RunStrip(int32_t pattern, int32_t period, int32_t priority) {
    // The last faded picture was drawn at fade 1; the next call lands here, draws nothing and
    // turns the background off.
    if (fade == 0) {
        kind = -1;
        return;
    }
    y += vy;
    const int32_t s = WrapOffset(y / 100, period);
    int32_t rop = -1;
    if (fade > 0)
        rop = FadeRop();
    else if (timer < 120)
        rop = timer / 12 + 9;
    // The waving picture overlaps its copy by six rows.
    const int32_t top = kind == 3 ? s - 502 : s - period;
    for (int32_t yy : {top, s}) {
        if (kind == 3) {
            // Run counts phase for every kind and SetKind leaves it alone, so the wave does not
            // start over with the kind.
            const int32_t wavePhase = WrapOffset(phase, 512);
            if (rop < 0)
                draw->PutWaveV(0, yy, pattern, 64, wavePhase, priority);
            else
                draw->PutWaveVRop(0, yy, pattern, 64, wavePhase, rop, priority);
        } else if (rop < 0) {
            draw->Put(0, yy, pattern, priority);
        } else {
            draw->PutRop(0, yy, pattern, rop, priority);
        }
    }
    ++timer;
}

// Kind 6: three layers that hand over to each other, and the emblem.
void VumiBGScroll::RunMirage() {
    y += vy;
    const int32_t a = WrapOffset(y / 75, 240);
    const int32_t b = WrapOffset(y / 50, 240);
    auto layer = [this](int32_t pattern, int32_t py, int32_t rop, int32_t priority) {
        for (int32_t yy : {py - 240, py}) {
            if (rop < 0)
                draw->Put(0, yy, pattern, priority);
            else
                draw->PutRop(0, yy, pattern, rop, priority);
        }
    };
    if (timer < 120)
        layer(pat_mirage::kPatBackLayer, a, -1, 64);
    else if (timer < 160)
        layer(pat_mirage::kPatBackLayer, b, (timer - 120) / 5 + 9, 64);

    if (timer < 40)
        layer(pat_mirage::kPatBackTranslucent, b, timer / 8 + 9, 120);
    else if (timer < 160)
        layer(pat_mirage::kPatBackTranslucent, b, 14, 120);
    else if (timer < 200)
        layer(pat_mirage::kPatBackTranslucent, b, (200 - timer) / 10 + 9, 120);

    if (timer >= 120) {
        const int32_t u = (timer - 120) / 5;
        if (timer < 160) {
            layer(pat_mirage::kPatForeOverlay, WrapOffset(y / 20, 240), u / 3, 220);
            layer(pat_mirage::kPatBackStill, a, u + 9, 64);
        } else if (fade == 0) {
            // The fade is looked at only from timer 160 on: one that ran out during the intro
            // stays at 0 and ends the kind at 160.
            kind = -1;
            return;
        } else if (fade < 0) {
            layer(pat_mirage::kPatBackStill, a, -1, 64);
            layer(pat_mirage::kPatForeOverlay, WrapOffset(y / 90, 240), 3, 220);
        } else {
            layer(pat_mirage::kPatBackStill, a, FadeRop(), 64);
        }
    }

    if (timer < 240) {
        draw->PutRop(160, 200, kPatEmblemLight + (timer % 16) / 4, 17, 256);
    } else if (timer < 280) {
        if (timer % 4 < 2) draw->PutRop(160, 200, kPatEmblem, 17, 256);
    } else if (timer < 285) {
        // Flattened like the cloud stage's emblem as it vanishes.
        const int32_t k = timer - 280;
        draw->PutCenteredScaledRop(200, 208, 31, k * k * 50 + 256, kPatEmblem, 17, 256);
    }
    ++timer;
}

// Kinds 7 and 8's lines: six grids at staggered depths sliding against each other.
void VumiBGScroll::RunGrid() {
    const int32_t rop = fade > 0 ? FadeRop() + 9 : 13;
    const int32_t wx = WrapOffset(x, 24000);
    const int32_t wy = WrapOffset(y, 24000);
    // Xr mirrors X, so layers using them slide in opposite directions: wx 1000 gives 10 and 30.
    // The span of 24000 is 240 px, a multiple of the 40 px line spacing, so its wrap does not
    // show.
    const int32_t X = WrapOffset(wx / 100, 40);
    const int32_t Xr = WrapOffset((24000 - wx) / 100, 40);
    const int32_t Y = WrapOffset(wy / 100, 40);
    const int32_t Yr = WrapOffset((24000 - wy) / 100, 40);
    const int32_t rows[6] = {X, Xr, X, Xr, X, 0};
    const int32_t cols[6] = {Y, Y, Yr, Yr, 0, Y};
    for (int32_t layer = 0; layer < 6; ++layer) {
        int32_t depth = z - 5000 * layer;
        // Keeps the layers in one 32000 cycle: at z 3000, layer 1 would be at -2000 and goes to
        // 30000 instead.
        if (depth < 1) depth += 32000;
        const int32_t d = depth / 100 + 1;
        for (int32_t yy = rows[layer]; yy < 240; yy += 40)
            draw->PutPerspectiveRop(120, yy, kPatGridLineH, rop, d);
        for (int32_t xx = cols[layer]; xx < 240; xx += 40)
            draw->PutPerspectiveRop(xx, 120, kPatGridLineV, rop, d);
    }
}

void VumiBGScroll::DriftMotion() {
    // Here vx and vy are angles, not speeds: a spin of 8 advances the table one step a frame, so a
    // turn takes 256 frames, and x moves by at most 2.56 px a frame.
    vx += spinX;
    vy += spinY;
    x += TableSin(vx / 8);
    y += TableCos(vy / 8);
}

void VumiBGScroll::DrawTiles(int32_t rop) {
    const int32_t a = WrapOffset(x / 100, 240);
    const int32_t b = WrapOffset(y / 100, 480);
    const int32_t at[6][2] = {{a, b - 480},       {a, b},      {a - 240, b - 480}, {a - 240, b},
                              {a - 240, b + 480}, {a, b + 480}};
    for (const auto& p : at) {
        if (rop < 0)
            draw->Put(p[0], p[1], pat_eschatology::kPatDriftTile, 64);
        else
            draw->PutRop(p[0], p[1], pat_eschatology::kPatDriftTile, rop, 64);
    }
}

void VumiBGScroll::DrawFlow() {
    draw->PutRasterRop(timer % 240, timer * 4 % 240, pat_eschatology::kPatRasterFlow,
                       std::min(timer / 10, 8) + 9, 128, 0);
    ++timer;
}

void VumiBGScroll::DrawRising() {
    draw->PutRasterRop(0, timer * 4 % 240, pat_eschatology::kPatRasterRising, std::min(timer / 10, 8) + 9,
                       128, 0);
    ++timer;
}

void VumiBGScroll::Run() {
    switch (kind) {
        case 3:
            RunStrip(pat_chaos::kPatBackground, 508, 110);
            break;
        case 4:
            RunStrip(pat_mirage::kPatBackLayer, 512, 64);
            break;
        case 15:
            RunStrip(pat_eschatology::kPatScrollTile, 480, 64);
            break;
        case 6:
            RunMirage();
            break;
        case 7:
        case 8:
            if (fade == 0) {
                kind = -1;
                break;
            }
            x += vx;
            y += vy;
            z += vz;
            if (z > 32000) z -= 32000;
            if (kind == 8) {
                int32_t rop = 17;
                if (fade > 0)
                    rop = FadeRop() + 9;
                else if (timer < 40)
                    rop = timer / 5 + 9;
                // The divisors turn each wrap into exactly 240 px of raster, so x moves it at
                // twice the grid's rate and y at two thirds of it.
                draw->PutRasterRop(WrapOffset(x, 12000) / 50, WrapOffset(y, 36000) / 150,
                                   pat_mebius::kPatRasterBackground, rop, 40, 2);
                ++timer;
            }
            RunGrid();
            break;
        case 11:
            DrawFlow();
            break;
        case 12:
            DriftMotion();
            if (fade < 1) {
                // Set directly, because SetKind would restart timer and fade the rising raster in
                // again. With no fade set, this happens on the first call.
                kind = 13;
            } else {
                DrawTiles(std::min(fade / 10, 8) + 9);
            }
            DrawRising();
            break;
        case 13:
            DrawRising();
            break;
        case 14:
            if (fade < 1) {
                kind = 11;
            } else {
                draw->PutRasterRop(0, timer * 4 % 240, pat_eschatology::kPatRasterRising,
                                   std::min(fade / 30, 8) + 9, 128, 0);
            }
            DrawFlow();
            break;
        case 16:
            y += vy;
            draw->PutRasterRop(0, timer % 240, pat_eschatology::kPatRasterBlend, 8, 64, 4);
            ++timer;
            break;
        case 17: {
            y += vy;
            const int32_t s = WrapOffset(y / 100, 480);
            draw->Put(0, s - 480, pat_eschatology::kPatDriftTile, 64);
            draw->Put(0, s, pat_eschatology::kPatDriftTile, 64);
            ++timer;
            break;
        }
        case 18:
            DriftMotion();
            DrawTiles(-1);
            ++timer;
            break;
        default:
            break;
    }
    // Counting after the drawing shows a fade of N for N calls, N down to 1. It stops at 0, the
    // end mark for the next call, not at -1, which means no fade.
    if (fade > 0) --fade;
    ++phase;
}
