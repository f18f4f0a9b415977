#pragma once
// Backgrounds and overlays: small objects that move once per frame and queue their pictures on
// the display list. Owners set the public fields directly and call Run once per frame.
#include <cstdint>
#include <vector>

#include "orlix/tables.h"

class VumiDraw;

// Position and motion shared by the family; z and vz only for those that use depth.
class VumiBase {
public:
    VumiBase(int32_t x, int32_t y, int32_t vx, int32_t vy) : x(x), y(y), vx(vx), vy(vy) {}

    int32_t x;
    int32_t y;
    int32_t z = 0;
    int32_t vx;
    int32_t vy;
    int32_t vz = 0;
    int32_t frame = 0;
};

class VumiBG : public VumiBase {
public:
    VumiBG(VumiDraw* draw, int32_t x, int32_t y, int32_t vx, int32_t vy)
        : VumiBase(x, y, vx, vy), draw(draw) {}
    virtual ~VumiBG() = default;
    VumiBG(const VumiBG&) = delete;
    VumiBG& operator=(const VumiBG&) = delete;

    // One frame of motion and draw commands.
    virtual void Run() {}

    VumiDraw* draw;
};

// A 240 x 240 picture drawn as a wrapping raster, with fades.
class VumiTunnel : public VumiBG {
public:
    explicit VumiTunnel(VumiDraw* draw) : VumiBG(draw, 0, 0, 0, 0) {}

    void Reset();
    void Run() override;

    int32_t pattern = -1;  // -1: off
    int32_t posX = 0;
    int32_t posY = 0;
    int32_t velX = 0;
    int32_t velY = 0;
    int32_t accX = 0;
    int32_t accY = 0;
    int32_t tick = 0;
    int32_t mode = 0;  // 0 fade in, 1 shown, 2 fade out; 3, 4, 5 the same through raster table 1
};

// The cloud layers with their intro sequence, timed by the base's frame.
class VumiCloudScroll : public VumiBG {
public:
    explicit VumiCloudScroll(VumiDraw* draw) : VumiBG(draw, 0, 0, 0, 0) { Reset(); }

    void Reset();
    void Run() override;

    int32_t scroll = 0;
    int32_t speed = 240;
    int32_t mode = 0;  // only 1 draws
};

// Streaks that rush outward from the middle along the two axes.
class VumiNetworkLobby : public VumiBG {
public:
    VumiNetworkLobby(VumiDraw* draw, int32_t count);

    void Run() override;

    int32_t count;
    std::vector<int32_t> px;  // 0 to 23999
    std::vector<int32_t> depth;
    std::vector<int32_t> speed;
    std::vector<int32_t> age;

protected:
    // Random place, depth and speed of particle i (three narrow draws in this order).
    void Place(int32_t i);
    // New place, depth and speed of particle i (three narrow draws in this order).
    void Spawn(int32_t i);
};

// The lobby's particles turned into a vortex around a centre the owner sets.
class VumiNetworkConnection : public VumiNetworkLobby {
public:
    VumiNetworkConnection(VumiDraw* draw, int32_t count);

    // 1 a turning vortex, 2 draining until no particle is left, other values at rest.
    void SetMode(int32_t mode);
    void Run() override;

    int32_t mode = 0;
    int32_t centreX = 120;  // screen pixels; in place even before the owner sets it
    int32_t centreY = 120;
    std::vector<int32_t> angle;
    std::vector<int32_t> spin;

private:
    void DrawParticle(int32_t i);
};

// Remainder that is never negative, for wrapping screen offsets.
inline int32_t WrapOffset(int32_t value, int32_t period) {
    int32_t r = value % period;
    return r < 0 ? r + period : r;
}

// Sine and cosine of an angle of 256 steps a turn, amplitude 256; any angle wraps.
inline int32_t TableSin(int32_t angle) {
    return g_sinTable[angle & 255];
}
inline int32_t TableCos(int32_t angle) {
    return g_sinTable[(angle & 255) + 64];
}
