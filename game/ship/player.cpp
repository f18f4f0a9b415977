/*
 * Moves and draws the player's ship one frame at a time, in 1/100 pixel until the drawing calls
 * divide by 100. Update picks the step by state, and a step changes the state itself when its
 * frames run out; the lasers are re-aimed and the gauge is drawn whatever the state. Steering
 * moves the ship first and runs the weapon step after, so a speed that the weapon cuts counts in
 * the next frame. The entry, the blink and the explosion share stateFrames.
 */
#include "game/ship/player.h"

#include <algorithm>
#include <cstdlib>

#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/services/console.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/hits.h"
#include "game/services/random.h"
#include "game/services/sound.h"
#include "settings/config.h"

namespace {

constexpr int32_t kShipPriority = 260;
constexpr int32_t kBodyPattern = kPatRazidShip;  // + 10 × type + 2 × column; the glow is one above
static_assert(kPatVidozShip == kBodyPattern + 10);
constexpr int32_t kCellHalf = kPatEnergyCells + 1;  // lit, half-lit, dark
constexpr int32_t kCellDark = kPatEnergyCells + 2;

// Positions in VumiSound::kEffectFiles: malthen_wave, clush, warps and noise_long.
constexpr int32_t kSeWave = 7;
constexpr int32_t kSeExplosion = 8;
constexpr int32_t kSeEntry = 13;
constexpr int32_t kSeNoise = 20;

}  // namespace

VumiPlayer::VumiPlayer(VumiDraw* draw, VumiControl* control, VumiHits* hits, VumiEnemy* enemy,
                       VumiSound* sound)
    : draw(draw), control(control), hits(hits), enemy(enemy), sound(sound) {
    StartAsNew();
    laser = new VumiTracingLaser(draw, hits, control, enemy, sound, 120);
}

void VumiPlayer::StartAsNew() {
    shotFrames = 0;
    tilt = 0;
    frameIndex = 1;
    energy = 0;
    weaponCooldown = 0;
    aimFrames = 0;
    waveFrames = 0;
    waveX = 0;
    waveY = 0;
    // The type must be set before Reset, which takes the speed from it and places the cursor only
    // for the Vidoz-Oder.
    type = kRazidIvoru;
    weapon = kTracingLaser;
    Reset(12000, 20000);
    // Nothing sets the cursor before a Vidoz-Oder game: start it where that ship's Reset puts it.
    cursorX = x;
    cursorY = y - 6400;
}

VumiPlayer::~VumiPlayer() {
    delete laser;
}

int32_t VumiPlayer::Step() const {
    return IsVidoz() ? 320 : 250;
}

void VumiPlayer::Reset(int32_t nx, int32_t ny) {
    x = nx;
    y = ny;
    state = kPlayerAppear;
    stateFrames = 0;
    weaponCooldown = 0;
    energy = 0;
    bombPower = 0;
    inputEnabled = 1;
    speedX = speedY = Step();
    if (IsVidoz()) {
        aimFrames = 0;
        cursorX = nx;
        cursorY = ny - 6400;
    }
}

uint8_t VumiPlayer::Update() {
    switch (state) {
        case kPlayerNormal:
        case kPlayerInvulnerable:
            SteeringBlock();
            BankAndDraw(true);
            break;
        case kPlayerMaltheningWave:
            // WaveStep goes first: on its last frame it sets the normal state, so a held C button
            // starts the next wave in that same frame.
            WaveStep();
            SteeringBlock();
            BankAndDraw(true);
            break;
        case kPlayerAutoPilot:
            AutoPilotStep();
            break;
        case kPlayerAppear:
            AppearStep();
            break;
        case kPlayerExploding:
            ExplodeStep();
            break;
        default:
            break;
    }
    ReaimLasers();
    DrawEnergyGauge();
    return state;
}

void VumiPlayer::SteeringBlock() {
    if (!inputEnabled) return;
    const uint16_t bits = control->current;
    if (bits & VumiControl::kUp) y -= speedY;
    if (bits & VumiControl::kDown) y += speedY;
    if (bits & VumiControl::kLeft) {
        x -= speedX;
        tilt -= 7;
    }
    if (bits & VumiControl::kRight) {
        x += speedX;
        tilt += 7;
    }
    // Full speed is restored only after the move, and WeaponStep below may cut it again for the
    // next frame.
    speedX = speedY = Step();
    x = std::clamp(x, kFieldMin, kFieldMax);
    y = std::clamp(y, kFieldMin, kFieldMax);
    if (bits & VumiControl::kButtonA)
        FireShots();
    else
        shotFrames = 0;
    // Refill in the weapon step tests shotFrames, so the shot button must be handled first.
    WeaponStep();
    if ((bits & VumiControl::kButtonC) && state != kPlayerMaltheningWave) {
        state = kPlayerMaltheningWave;
        waveFrames = kWaveFrames;
        waveX = x / 100;
        waveY = y / 100;
    }
}

void VumiPlayer::BankAndDraw(bool bodyCircle) {
    // A turn adds 7 and this takes 4 back, a net 3 a frame. Both tests run in sequence, so a small
    // tilt can rest off zero (-3 becomes 1, then -3 again), which the division below still turns
    // into the middle column.
    if (tilt < 0) tilt += 4;
    if (tilt > 0) tilt -= 4;
    tilt = std::clamp(tilt, -40, 40);
    // The clamp to 40 keeps the column in 0 to 4: a tilt of -25 gives -1 + 2 = 1, and the
    // Vidoz-Oder's body is then kBodyPattern + 12.
    const int32_t column = tilt / 20 + 2;
    frameIndex = column;
    const int32_t body = kBodyPattern + 10 * type + 2 * column;
    const int32_t glow = body + 1;
    const int32_t sx = x / 100;
    const int32_t sy = y / 100;

    // This branch returns before the body circle is added, which is what keeps the blinking ship
    // out of the hit test; from stateFrames 0 it lasts 21 frames.
    if (state == kPlayerInvulnerable) {
        const int32_t rop = stateFrames % 2 == 0 ? 23 : 22;
        draw->PutCenteredRop(sx, sy, glow, rop, kShipPriority);
        draw->PutCenteredRop(sx, sy, body, rop, kShipPriority);
        if (++stateFrames > kInvulnerableFrames) state = kPlayerNormal;
        return;
    }
    draw->PutCenteredRop(sx, sy, glow, 17, kShipPriority);
    draw->PutCentered(sx, sy, body, kShipPriority);
    // A wave's first two frames leave the ship without a body.
    if (bodyCircle && !(state == kPlayerMaltheningWave && waveFrames > 58))
        hits->AddPlayerCircle(x, y, g_config.playerHitRadius, VumiHits::kShipBody, 1);
}

// The frames left, w, run from 60 down to 1: the ring covers 60 to 41 and the vortex 49 to 1, so
// both circles are present from 49 to 41.
void VumiPlayer::WaveStep() {
    const int32_t w = waveFrames;
    if (w == 59) {
        sound->PlaySe(kSeWave, 0);
        g_console.AddLine(" running Malthening Wave.", 0);
    }
    if (w > kWaveRingEnd) {
        // Picture and circle grow together: w = 60 gives scale 32 and radius 3200, w = 41 gives
        // 1172 and 14600.
        const int32_t s = 32 + 60 * (60 - w);
        draw->PutCenteredScaledRop(waveX, waveY, s, s, kPatExplosionRing, 10 + (w - 40) / 2, 256);
        hits->AddPlayerCircle(100 * waveX, 100 * waveY, WaveRingRadius(w), VumiHits::kShipRing, 1);
    }
    if (w < kWaveVortexStart) {
        const int32_t z = 64 + 32 * (50 - w);
        const int32_t rop = 9 + w / 5;
        draw->PutRotateDepthRop(waveX, waveY, kPatVortexFlash, rop, w * w / 5 + w / 2 + 24, z);
        draw->PutRotateDepthRop(waveX, waveY, kPatVortexFlash, rop, w * w / 7 - 24 - w / 2, z);
        hits->AddPlayerCircle(100 * waveX, 100 * waveY, WaveVortexRadius(w), VumiHits::kShipRing, 1);
    }
    if (--waveFrames < 1) state = kPlayerNormal;
}

// The count runs from 1 to 121: tiles until 59, the approaching ship from 40, then the normal
// state. Until then there is no steering and no body circle.
void VumiPlayer::AppearStep() {
    const int32_t n = ++stateFrames;
    if (n < 60) {
        if (n == 20) sound->PlaySe(kSeEntry, 0);
        // A field of tiles that covers the screen, then dissolves from the middle outward.
        for (int32_t j = -8; j <= 8; ++j) {
            for (int32_t i = -3; i <= 3; ++i) {
                if ((i + j) % 2 != 0) continue;
                const int32_t d = 4 * (std::abs(i) + std::abs(j));
                // A tile at distance d is whole until n = d + 20, fades over the next 16 frames
                // and is then gone; the middle one fades from 21 to 36.
                if (d >= n - 20)
                    draw->PutCenteredRop(120 + 41 * i, 120 + 16 * j, kPatEntryTile, 17, 256);
                else if (d >= n - 36)
                    draw->PutCenteredRop(120 + 41 * i, 120 + 16 * j, kPatEntryTile, 9 + (d - (n - 36)) / 2,
                                         256);
            }
        }
    }
    const int32_t glow = kBodyPattern + 5 + 10 * type;  // the level pictures, column 2
    const int32_t body = kBodyPattern + 4 + 10 * type;
    if (n >= 40 && n <= 120) {
        const int32_t k = 120 - n;
        draw->PutPerspectiveRop(x / 100, y / 100 - k / 3, glow, 16 + tilt / 8, 256 + k);
        draw->PutPerspective(x / 100, y / 100 - k / 3, body, 256 + k);
    }
    if (n > 120) {
        draw->PutPerspectiveScaledRop(x / 100, y / 100, 256, 256, glow, 16 + tilt / 8, 256);
        draw->PutPerspectiveScaled(x / 100, y / 100, 256, 256, body, 256);
        state = kPlayerNormal;
    }
}

// The state must be entered with stateFrames at 0, as the sounds, the flash and the flying pieces
// belong to n = 0; the ship is dead after the step with n = 80.
void VumiPlayer::ExplodeStep() {
    const int32_t n = stateFrames;
    for (int32_t i = 0; i < n / 8; ++i) {
        const int32_t bar = kPatNoiseBars + RandomBelow(30);
        const int32_t by = RandomBelow(240);
        draw->PutCenteredRop(120, by, bar, 17, 280);
    }
    if (n == 0) {
        sound->PlaySe(kSeNoise, 0);
        sound->PlaySe(kSeExplosion, 0);
        draw->PutCenteredRop(120, 120, kPatShipExplosionField, 20, 512);
        EnemyRecord flash = kFreeRecord;
        flash.x = x;
        flash.y = y;
        flash.type = kObjShipFlash;
        enemy->AddRecord(flash);
        for (int32_t i = 0; i < 40; ++i) {
            // The draws go into locals one by one: C++ leaves the order of argument evaluation
            // open, and a demo replay needs the same random sequence as its recording.
            const int32_t spriteAngle = RandomBelow(256);
            const int32_t piece = RandomBelow(3);
            const int32_t speed = RandomBelow(90) + 10;
            const int32_t direction = RandomBelow(256);
            enemy->AddAccelShot(x, y, 25600, direction, speed, piece, spriteAngle);
        }
    }
    if (n >= 1 && n <= 3) draw->PutCenteredRop(120, 120, kPatShipExplosionField, 20 - 4 * n, 512);
    if (n >= 80) state = kPlayerDead;
    ++stateFrames;
}

void VumiPlayer::AutoPilotStep() {
    // Settles in the box 40 to 60 px from the left, 200 to 220 px from the top.
    if (y > 22000) y -= speedY;
    if (y < 20000) y += speedY;
    if (x > 6000) {
        x -= speedX;
        tilt -= 7;
    }
    if (x < 4000) {
        x += speedX;
        tilt += 7;
    }
    BankAndDraw(false);
}

void VumiPlayer::DrawEnergyGauge() {
    // The gauge dims while the ship is under it.
    const bool under = x < 4000;
    const bool halves = IsVidoz() && !under;
    auto put = [this, under](int32_t px, int32_t py, int32_t pattern, int32_t priority) {
        if (under)
            draw->PutRop(px, py, pattern, 4, priority);
        else
            draw->Put(px, py, pattern, priority);
    };
    // At energy 200 the Vidoz-Oder counts 200 / 20 = 10 steps over 8 cells: cells 0 and 1 are lit
    // and 2 to 7 half-lit. The other ship, or a dimmed gauge, counts 200 / 40 = 5 lit cells.
    for (int32_t i = 0; i < 8; ++i) {
        int32_t cell;
        if (halves)
            cell = i + 8 < energy / 20 ? kPatEnergyCells : i < energy / 20 ? kCellHalf : kCellDark;
        else
            cell = i < energy / 40 ? kPatEnergyCells : kCellDark;
        put(0, 218 - 6 * i, cell, 513);
    }
    const int32_t shown = IsVidoz() ? energy / 2 : energy / 4;
    put(0, 208, kPatEnergyDigits + shown % 10, 512);
}
