/*
 * Moves the tunnel, cloud and particle backgrounds one step per Run call and queues their pictures
 * through draw, so motion and fades count calls, not time. Positions are kept in hundredths and
 * divided down only for drawing. A particle's state sits at one index across several vectors; it
 * gains depth until it passes kDepthFar and is then restarted, except while the vortex drains in
 * mode 2. The vortex uses the lobby's vectors and, in mode 0, its Run, so it can take over the
 * streaks where they stand.
 */
#include "game/services/backgrounds.h"

#include <algorithm>

#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

namespace {

constexpr int32_t kFieldSpan = 24000;  // 1/100 px
constexpr int32_t kDepthFar = 38599;   // particles beyond it come back from the front
constexpr int32_t kDepthStart = 100;

}  // namespace

// --- VumiTunnel ---------------------------------------------------------------------------

void VumiTunnel::Reset() {
    posX = posY = velX = velY = accX = accY = 0;
    tick = 0;
    mode = 0;
    // Leaves the tunnel off, so an owner has to choose the pattern after this call, not before it.
    pattern = -1;
}

void VumiTunnel::Run() {
    if (pattern == -1) return;
    velX += accX;
    velY += accY;
    posX += velX;
    posY += velY;
    // One correction per frame is enough only while a step stays within one span: 24100 becomes
    // 100 and -100 becomes 23900.
    if (posX > kFieldSpan)
        posX -= kFieldSpan;
    else if (posX < 0)
        posX += kFieldSpan;
    if (posY > kFieldSpan)
        posY -= kFieldSpan;
    else if (posY < 0)
        posY += kFieldSpan;

    const int32_t ox = posX / 100;
    const int32_t oy = posY / 100;
    switch (mode) {
        case 0:
        case 3: {
            const int32_t table = mode == 0 ? 0 : 1;
            if (tick < 270) {
                draw->PutRasterRop(ox, oy, pattern, tick / 30, 16, table);
            } else {
                draw->PutRaster(ox, oy, pattern, 16, table);
                mode = 1;
            }
            break;
        }
        case 1:
            draw->PutRaster(ox, oy, pattern, 16, 0);
            break;
        case 2:
            // The index falls from 9 to 1. A change of mode does not clear tick, which went on
            // counting while the picture was shown, so tick has to go back to 0 together with mode
            // 2.
            if (tick < 270) draw->PutRasterRop(ox, oy, pattern, 9 - tick / 30, 16, 0);
            break;
        case 4:
            draw->PutRaster(ox, oy, pattern, 11, 1);
            break;
        case 5:
            if (tick < 240) draw->PutRasterRop(ox, oy, pattern, (240 - tick) / 30 + 9, 16, 1);
            break;
        default:
            break;
    }
    ++tick;
}

// --- VumiCloudScroll ----------------------------------------------------------------------

void VumiCloudScroll::Reset() {
    scroll = 0;
    speed = 240;
    mode = 0;
}

void VumiCloudScroll::Run() {
    // Outside mode 1 neither scroll nor frame advances, so the intro waits for the mode and
    // resumes where it stopped.
    if (mode != 1) return;
    const int32_t t = frame;
    scroll += speed;
    // A smaller divisor moves a layer faster: at speed 240, a steps by 2.4 px a frame, c by about
    // 2.67, and b and e by 3.2.
    const int32_t a = WrapOffset(scroll / 100, 720);
    const int32_t b = WrapOffset(scroll / 75, 720);
    const int32_t c = WrapOffset(scroll / 90, 480);
    const int32_t e = WrapOffset(scroll / 75, 480);

    // A layer twice, the second copy one layer height higher so that it wraps.
    auto layer = [this](int32_t px, int32_t py, int32_t height, int32_t pattern, int32_t rop,
                        int32_t priority) {
        for (int32_t yy : {py - height, py}) {
            if (rop < 0)
                draw->Put(px, yy, pattern, priority);
            else
                draw->PutRop(px, yy, pattern, rop, priority);
        }
    };
    constexpr int32_t kPlain = -1;
    if (t < 160) {
        layer(0, b, 720, pat_chaos::kPatCloudIntro, std::min(t / 5, 8) + 9, 120);
    } else if (t < 280) {
        const int32_t h = t < 200 ? (t - 160) / 5 : 8;
        layer(0, b, 720, pat_chaos::kPatCloudIntro, (280 - t) / 15 + 9, 120);
        layer(0, a, 720, pat_chaos::kPatCloudMain, h, 120);
        layer(0, c, 480, pat_chaos::kPatCloudMiddleLeft, h, 140);
        layer(120, c, 480, pat_chaos::kPatCloudMiddleRight, h, 140);
        layer(0, e, 480, pat_chaos::kPatCloudFrontLeft, h, 160);
        layer(120, e, 480, pat_chaos::kPatCloudFrontRight, h, 160);
    } else {
        layer(0, a, 720, pat_chaos::kPatCloudMain, kPlain, 120);
        layer(0, c, 480, pat_chaos::kPatCloudMiddleLeft, 7, 140);
        layer(120, c, 480, pat_chaos::kPatCloudMiddleRight, 7, 140);
        layer(0, e, 480, pat_chaos::kPatCloudFrontLeft, 7, 160);
        layer(120, e, 480, pat_chaos::kPatCloudFrontRight, 7, 160);
    }

    // The emblem: animated, then blinking, then a flat stretch as it vanishes.
    if (t < 280) {
        const int32_t pattern = kPatEmblemLight + (t % 16) / 4;
        draw->PutRop(160, 200, pattern, 17, 256);
        if (t < 160) draw->PutRop(160, 200, pattern, 17, 256);
    } else if (t < 380) {
        if (t % 4 < 2) draw->PutRop(160, 200, kPatEmblem, 17, 256);
    } else if (t < 390) {
        const int32_t k = t - 380;
        // Only the fourth argument grows, with the square of k: 256 at frame 380, 4306 at frame
        // 389.
        draw->PutCenteredScaledRop(200, 208, 31, k * k * 50 + 256, kPatEmblem, 17, 256);
    }
    ++frame;
}

// --- VumiNetworkLobby ---------------------------------------------------------------------

VumiNetworkLobby::VumiNetworkLobby(VumiDraw* draw, int32_t count)
    : VumiBG(draw, 0, 0, 0, 0),
      count(std::max(count, 0)),
      px(this->count),
      depth(this->count),
      speed(this->count),
      age(this->count) {
    // Uses the clamped member, not the parameter; it is declared before the vectors, so it is
    // ready to size them, and a negative count gives no particles.
    for (int32_t i = 0; i < this->count; ++i) Place(i);
}

void VumiNetworkLobby::Place(int32_t i) {
    const int32_t p = RandomNarrow() % kFieldSpan;
    const int32_t d = RandomNarrow() % 1000;
    const int32_t s = RandomNarrow() % 5;
    px[i] = p;
    depth[i] = d;
    speed[i] = 250 + 40 * s;
    age[i] = 0;
}

// Takes two random numbers, place then speed; unlike in Place, the depth is not random but
// restarts at kDepthStart.
void VumiNetworkLobby::Spawn(int32_t i) {
    const int32_t p = RandomNarrow() % kFieldSpan;
    const int32_t s = RandomNarrow() % 5;
    px[i] = p;
    depth[i] = kDepthStart;
    speed[i] = 250 + 40 * s;
    age[i] = 0;
}

void VumiNetworkLobby::Run() {
    for (int32_t i = 0; i < count; ++i) {
        depth[i] += speed[i];
        if (depth[i] < 1) depth[i] = 0;
        if (depth[i] < 1 || depth[i] > kDepthFar) Spawn(i);
        const int32_t dep = depth[i];
        // The index climbs from 11 to 15 up to depth 25599, then continues at 12 and ends at 10. A
        // particle restarted just above is drawn in the same frame with d = 1.
        const int32_t rop = dep < 25600 ? dep / 5120 + 11 : 12 - (dep - 25600) / 5120;
        const int32_t d = dep / 100;
        draw->PutPerspectiveScaledRop(px[i] / 100, 120, 256, d, kPatGridLineV, rop, d);
        draw->PutPerspectiveScaledRop(120, px[i] / 100, d, 256, kPatGridLineH, rop, d);
    }
}

// --- VumiNetworkConnection ----------------------------------------------------------------

VumiNetworkConnection::VumiNetworkConnection(VumiDraw* draw, int32_t count)
    : VumiNetworkLobby(draw, count), angle(this->count), spin(this->count) {
    // A second round of start values, drawn in the lobby's order.
    for (int32_t i = 0; i < this->count; ++i) Place(i);
}

void VumiNetworkConnection::SetMode(int32_t newMode) {
    if (newMode == 1) {
        for (int32_t i = 0; i < count; ++i) {
            spin[i] = 100 + RandomNarrow() % 128;
            // Angles are hundredths of a 256-step turn, so 12800 is half a turn and the two halves
            // of the field start on opposite sides of the centre.
            angle[i] = px[i] <= 12000 ? 0 : 12800;
        }
    } else if (newMode != 2) {
        std::fill(spin.begin(), spin.end(), 0);
    }
    mode = newMode;
}

void VumiNetworkConnection::DrawParticle(int32_t i) {
    const int32_t a = (angle[i] / 100) & 255;
    const int32_t dep = depth[i];
    const int32_t d = dep / 100;
    // The table's amplitude of 256 makes the radius a quarter of d: at angle 0 and depth 20000, d
    // is 200 and the particle sits 50 px right of the centre.
    const int32_t sx = centreX + TableCos(a) * d / 1024;
    const int32_t sy = centreY + TableSin(a) * d / 1024;
    const int32_t rop = dep < 25600 ? dep / 5120 + 12 : 13 - (dep - 25600) / 5120;
    draw->PutRotateDepthRop(sx, sy, kPatGridLineH, rop, a + 64, d);
    draw->PutRotateDepthRop(sx, sy, kPatGridLineV, rop, a, d);
    ++age[i];
}

void VumiNetworkConnection::Run() {
    switch (mode) {
        case 0:
            VumiNetworkLobby::Run();
            break;
        case 1:
            for (int32_t i = 0; i < count; ++i) {
                angle[i] += spin[i];
                depth[i] += speed[i];
                if (depth[i] < 1) depth[i] = 0;
                if (depth[i] < 1 || depth[i] > kDepthFar) {
                    const int32_t p = RandomNarrow() % kFieldSpan;
                    const int32_t s = RandomNarrow() % 5;
                    const int32_t a = RandomNarrow() % 25600;
                    const int32_t sp = RandomNarrow() % 128;
                    // This mode does not draw from px, but mode 0 and SetMode(1) read it, so it is
                    // renewed too. The particle first shows on the next frame.
                    px[i] = p;
                    depth[i] = kDepthStart;
                    speed[i] = 250 + 40 * s;
                    angle[i] = a;
                    spin[i] = 200 + sp;
                    age[i] = 0;
                } else {
                    DrawParticle(i);
                }
            }
            break;
        case 2: {
            bool moved = false;
            for (int32_t i = 0; i < count; ++i) {
                // Particles past the limit stay there instead of restarting; moved tells whether
                // one was still in range when the frame began.
                if (depth[i] < 1 || depth[i] > kDepthFar) continue;
                moved = true;
                angle[i] += spin[i];
                depth[i] += speed[i];
                if (depth[i] < 1) depth[i] = 0;
                if (depth[i] >= 1 && depth[i] <= kDepthFar) DrawParticle(i);
            }
            // Reached one frame after the last particle has left; mode 3 draws nothing and clears
            // the spins.
            if (!moved) SetMode(3);
            break;
        }
        default:
            break;
    }
}
