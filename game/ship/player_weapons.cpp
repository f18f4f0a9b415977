/*
 * Fires the ship's shots and its two tracing weapons and keeps the energy they share. In a
 * steering frame FireShots runs while the shot button is held, then WeaponStep hands over to the
 * laser or the Orod step, which spends energy to act and calls Refill when idle. Shots, lasers and
 * bursts are handed to enemy as objects of their own, and ReaimLasers goes on finding targets for
 * lasers already in flight.
 */
#include <algorithm>

#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/hits.h"
#include "game/services/random.h"
#include "game/services/sound.h"
#include "game/ship/player.h"

namespace {

constexpr int32_t kSeShot = 4;
constexpr int32_t kSeLaser = 11;
constexpr int32_t kSeBurst = 21;

constexpr int32_t kXButton = 5;  // repeat counter of the weapon button

// Offsets are in 1/100 px and angles in 256ths of a turn, with 64 down and 192 up: 183 leans 9
// steps to the left.
struct VolleyRow {
    int32_t dx, dy, angle, variant;
};
// The last two rows of each ship fire only while the energy is above kFullVolleyAbove.
constexpr VolleyRow kRazidVolley[6] = {{0, 0, 183, 2}, {-400, 0, 192, 0}, {400, 0, 192, 4},
                                       {0, 0, 201, 6}, {0, 0, 210, 7},    {0, 0, 174, 3}};
constexpr VolleyRow kVidozVolley[6] = {{-200, 0, 192, 0},  {200, 0, 192, 4},     {-800, 200, 192, 0},
                                       {800, 200, 192, 4}, {-1000, 500, 187, 1}, {1000, 500, 197, 5}};

}  // namespace

VumiTracingLaser::VumiTracingLaser(VumiDraw* draw, VumiHits* hits, VumiControl* control, VumiEnemy* enemy,
                                   VumiSound* sound, int32_t capacity)
    : slots(static_cast<size_t>(std::max(capacity, 0)) * kSlotBytes),
      capacity(capacity),
      draw(draw),
      hits(hits),
      control(control),
      enemy(enemy),
      sound(sound) {}

void VumiTracingLaser::Fire(int32_t x, int32_t y) {
    if (count == capacity) return;
    const int32_t target = hits->FindNearestTarget(x, y + 800);
    EnemyRecord r = kFreeRecord;
    r.x = x;
    r.y = y + 800;
    r.z = 25600;
    r.angle = 32 + RandomBelow(64);  // between down-right and down-left
    r.type = kObjHomingShot;
    r.state = target;
    r.speed = 100;
    enemy->AddRecord(r);
}

bool VumiPlayer::WeaponButtonReleased(const VumiControl* pad) {
    return (pad->previous & VumiControl::kButtonB) && pad->repeat[kXButton] == 30;
}

void VumiPlayer::FireShots() {
    ++shotFrames;
    // SteeringBlock zeroes shotFrames on release, so a new press fires in its first frame, then on
    // 5, 9 and so on.
    if (shotFrames % 4 != 1) return;
    const VolleyRow* rows = IsVidoz() ? kVidozVolley : kRazidVolley;
    const int32_t shotType = IsVidoz() ? kObjVidozShot : kObjRazidShot;
    const int32_t speed = IsVidoz() ? 2000 : 1000;
    const int32_t n = energy > kFullVolleyAbove ? 6 : 4;
    for (int32_t i = 0; i < n; ++i)
        enemy->AddBulletEx(x + rows[i].dx, y + rows[i].dy, 256, rows[i].angle, speed, shotType, 0,
                           rows[i].variant);
    sound->PlaySe(kSeShot, 0);
    const int32_t flashY = y + (IsVidoz() ? -1000 : -600);
    enemy->AddFlash(x + 400, flashY, 26100, 0);
    enemy->AddFlash(x - 400, flashY, 26100, 0);
}

void VumiPlayer::Refill() {
    if (energy < kEnergyMax) ++energy;
    // Energy grows by 3 a frame with the shot button up and by 1 while it is held. 318 becomes 319
    // and then 321, which the last line cuts to 320.
    if (shotFrames == 0 && energy < kEnergyMax) energy += 2;
    energy = std::min<uint16_t>(energy, kEnergyMax);
}

void VumiPlayer::WeaponStep() {
    if (weapon == kTracingLaser)
        LaserStep();
    else if (weapon == kVovizerOrod)
        OrodStep();
}

void VumiPlayer::LaserStep() {
    // After a launch five frames pass here without fire or refill, so a held button launches at
    // most one laser in six frames.
    if (weaponCooldown > 0) {
        --weaponCooldown;
        return;
    }
    const int32_t cost = WeaponCost();
    if (energy >= cost && (control->current & VumiControl::kButtonB)) {
        laser->Fire(x, y);
        weaponCooldown = 5;
        energy -= cost;
        sound->PlaySe(kSeLaser, 0);
    } else {
        Refill();
    }
}

void VumiPlayer::OrodStep() {
    const uint16_t bits = control->current;
    bool idle = false;
    if (weaponCooldown > 0) {
        --weaponCooldown;
        idle = true;
    } else if (bits & VumiControl::kButtonB) {
        // Aiming: the corner marks close in, the cursor moves, the charge grows, the ship slows.
        if (aimFrames > 10) aimFrames = 10;
        // From rest at 30 the count drops to 10 and then falls by 1 a frame, so the marks meet
        // after ten held frames.
        if (aimFrames > 0) --aimFrames;
        if (bits & VumiControl::kUp) cursorY -= 600;
        if (bits & VumiControl::kDown) cursorY += 600;
        if (bits & VumiControl::kLeft) cursorX -= 600;
        if (bits & VumiControl::kRight) cursorX += 600;
        cursorX = std::clamp(cursorX, kFieldMin, kFieldMax);
        cursorY = std::clamp(cursorY, kFieldMin, kFieldMax);
        const int32_t cost = WeaponCost();
        // Each later step takes less than cost (8 under 20, 16 under 40), so the unsigned energy
        // cannot wrap below zero. The Razid ship at 320 pays 40 for 30 power, then 16 for 8 more
        // sixteen times, ending at 24 energy and 158 power.
        if (energy >= cost) {
            if (bombPower == 0) {
                bombPower = IsVidoz() ? 40 : 30;
                energy -= cost;
            } else {
                bombPower += 8;
                energy -= IsVidoz() ? 8 : 16;
            }
        }
        // SteeringBlock has already moved the ship this frame; these speeds act in the next one,
        // where up and down then move the cursor alone.
        speedX /= 2;
        speedY = 0;
    } else if (WeaponButtonReleased(control) && bombPower > 0) {
        EnemyRecord burst = kFreeRecord;
        burst.x = cursorX;
        burst.y = cursorY;
        burst.z = 0;
        burst.type = kObjBurst;
        // Rounded down to a multiple of 4: 158 becomes 156.
        burst.state = bombPower / 4 * 4;
        enemy->AddRecord(burst);
        bombPower = 0;
        sound->PlaySe(kSeBurst, 0);
    } else {
        idle = true;
        if (weaponCooldown == 0) Refill();
    }

    if (idle) {
        // For thirty idle frames the cursor stays where it was; after that it rides 64 px above
        // the ship and is no longer drawn.
        if (aimFrames < 30) {
            ++aimFrames;
        } else {
            cursorX = x;
            cursorY = y - 6400;
        }
    }
    // Needed again because the cursor may just have followed the ship: y = 5000 would put it at
    // -1400.
    cursorX = std::clamp(cursorX, kFieldMin, kFieldMax);
    cursorY = std::clamp(cursorY, kFieldMin, kFieldMax);
    if (aimFrames < 30) {
        const int32_t k = std::clamp(aimFrames, 0, 8);
        // The marks stand k * k / 4 px off the centre: 16 at k = 8, 4 at k = 4, 0 when fully
        // aimed.
        const int32_t o = k * k / 4;
        const int32_t cx = cursorX / 100;
        const int32_t cy = cursorY / 100;
        draw->PutCentered(cx + o, cy + o, kPatCursorLowerRight, 258);
        draw->PutCentered(cx - o, cy - o, kPatCursorUpperLeft, 258);
        draw->PutCentered(cx, cy, kPatCursorCentre, 258);
    }
}

void VumiPlayer::ReaimLasers() {
    // Lasers without a target take the enemy nearest to where they are now.
    int32_t i = 0;
    while (EnemyRecord* laserRecord = enemy->FindUnaimedLaser(&i)) {
        laserRecord->state = hits->FindNearestTarget(laserRecord->x, laserRecord->y);
        // Moving on even when no target was found keeps the search from returning the same laser
        // again.
        ++i;
    }
}
