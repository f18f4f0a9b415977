#pragma once
// The player's ship: its states, steering, the Malthening Wave, its shots and tracing weapons.
#include <cstdint>
#include <vector>

class VumiDraw;
class VumiControl;
class VumiHits;
class VumiEnemy;
class VumiSound;

enum PlayerState : uint8_t {
    kPlayerNormal = 0,
    kPlayerMaltheningWave = 4,
    kPlayerAppear = 5,
    kPlayerDead = 6,
    kPlayerAutoPilot = 7,
    kPlayerExploding = 16,
    kPlayerInvulnerable = 64,
};

enum PlayerType : uint8_t { kRazidIvoru = 0, kVidozOder = 1 };

enum PlayerWeapon : int32_t { kTracingLaser = 0, kVovizerOrod = 1 };

// Launches the homing laser shots from under the ship.
class VumiTracingLaser {
public:
    static constexpr int32_t kSlotBytes = 32;

    VumiTracingLaser(VumiDraw* draw, VumiHits* hits, VumiControl* control, VumiEnemy* enemy, VumiSound* sound,
                     int32_t capacity);

    // One laser from 8 pixels below (x, y), aimed at the nearest enemy if one is in reach.
    void Fire(int32_t x, int32_t y);

    // A launch table that nothing fills yet; Fire still refuses once count reaches capacity.
    std::vector<uint8_t> slots;
    int32_t capacity;
    int32_t count = 0;
    VumiDraw* draw;
    VumiHits* hits;
    VumiControl* control;
    VumiEnemy* enemy;
    VumiSound* sound;
};

class VumiPlayer {
public:
    static constexpr int32_t kEnergyMax = 320;
    static constexpr int32_t kFieldMin = 1000;  // 1/100 px: the ship and the cursor stay in 10 to 230 px
    static constexpr int32_t kFieldMax = 23000;
    // After a hit the ship blinks without a body until its state's frame count passes this.
    static constexpr int32_t kInvulnerableFrames = 20;
    // The Malthening Wave's frames, and its two circles by the frames w it has left (1/100 px):
    // the ring while w > kWaveRingEnd, the vortex while w < kWaveVortexStart.
    static constexpr int32_t kWaveFrames = 60;
    static constexpr int32_t kWaveRingEnd = 40;
    static constexpr int32_t kWaveVortexStart = 50;
    static constexpr int32_t WaveRingRadius(int32_t w) { return 3200 + 600 * (kWaveFrames - w); }
    static constexpr int32_t WaveVortexRadius(int32_t w) { return 1280 + 320 * (kWaveVortexStart - w); }
    // The volley's last two rows fire only while the energy is above this.
    static constexpr int32_t kFullVolleyAbove = 10;

    VumiPlayer(VumiDraw* draw, VumiControl* control, VumiHits* hits, VumiEnemy* enemy, VumiSound* sound);
    ~VumiPlayer();
    VumiPlayer(const VumiPlayer&) = delete;
    VumiPlayer& operator=(const VumiPlayer&) = delete;

    // Back to the start point in the appearing state, weapons discharged.
    void Reset(int32_t x, int32_t y);
    // The ship as it is made: besides Reset, no shot held, level, no wave, the first ship and weapon.
    void StartAsNew();
    // One frame of the ship; returns the state at the end of the step.
    uint8_t Update();
    // A volley every 4th held frame of the shot button.
    void FireShots();
    // True on exactly the first frame after the weapon button is let go.
    static bool WeaponButtonReleased(const VumiControl* pad);
    // The energy a tracing laser, or the first step of a charge, takes.
    int32_t WeaponCost() const { return IsVidoz() ? 20 : 40; }

    VumiDraw* draw;
    VumiControl* control;
    VumiHits* hits;
    VumiEnemy* enemy;
    VumiSound* sound;
    VumiTracingLaser* laser = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t speedX = 0;
    int32_t speedY = 0;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t waveX = 0;  // whole pixels
    int32_t waveY = 0;
    int32_t shotFrames = 0;
    int32_t tilt = 0;
    int32_t frameIndex = 1;
    uint8_t state = kPlayerAppear;
    uint16_t energy = 0;
    int32_t bombPower = 0;
    int32_t weaponCooldown = 0;
    int32_t aimFrames = 0;
    int32_t waveFrames = 0;
    uint8_t type = kRazidIvoru;
    int32_t stateFrames = 0;
    int32_t weapon = kTracingLaser;
    uint8_t inputEnabled = 1;

private:
    bool IsVidoz() const { return type == kVidozOder; }
    int32_t Step() const;
    void SteeringBlock();
    void BankAndDraw(bool bodyCircle);
    void WaveStep();
    void AppearStep();
    void ExplodeStep();
    void AutoPilotStep();
    void DrawEnergyGauge();
    // Weapon step of the steering block, by weapon.
    void WeaponStep();
    void LaserStep();
    void OrodStep();
    void Refill();
    void ReaimLasers();
};
