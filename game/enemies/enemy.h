#pragma once
// The object pool: every moving thing of a stage but the ship itself, one record per object, each
// run once per frame by the behaviour of its type.
#include <cstdint>
#include <vector>

#include "game/enemies/enemy_record.h"

class VumiDraw;
class VumiHits;
class VumiControl;
class VumiSound;
class VumiFlagClass;
class VumiManagement;

// The shared services the pool works with; the game context owns them and outlives the pool.
struct VumiPoolServices {
    VumiDraw* draw = nullptr;
    VumiHits* hits = nullptr;
    VumiControl* control = nullptr;
    VumiSound* sound = nullptr;
    VumiFlagClass* flags = nullptr;
};

class VumiEnemy {
public:
    // Takes the services out of the context, which must already hold them.
    VumiEnemy(VumiManagement* management, int32_t capacity);
    VumiEnemy(const VumiPoolServices& services, int32_t capacity);
    virtual ~VumiEnemy();
    VumiEnemy(const VumiEnemy&) = delete;
    VumiEnemy& operator=(const VumiEnemy&) = delete;

    // One frame: every record in index order; the player's position is what the behaviours aim at.
    virtual FrameResult Run(int32_t playerX, int32_t playerY);
    // Bosses, boss parts, death sequences and every type without a behaviour of its own: adds what
    // the record contributes into *frame and may set *fired. The returned result is not used.
    virtual FrameResult RunBoss(FrameResult* frame, int32_t playerX, int32_t playerY, int32_t index,
                                bool* fired);

    // Empties the whole pool.
    void Init();
    void Reset() { Init(); }
    // Frees one record (all fields 0, type -1).
    void Remove(int32_t index);
    // Every common, patterned and falling bullet turns into the cancelled-bullet flash.
    void CancelBullets();
    // The first tracing-laser shot without a target at or after *from; null (and *from = capacity) when none.
    EnemyRecord* FindUnaimedLaser(int32_t* from);

    // The spawn family: the lowest free record, nothing at all when the pool is full.
    void AddFlash(int32_t x, int32_t y, int32_t z, int32_t param);
    void AddDrop(int32_t x, int32_t y, int32_t z, int32_t type, int32_t param);
    void AddMover(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t ax, int32_t ay, int32_t z,
                  int32_t type, int32_t param);
    void AddStatic(int32_t x, int32_t y, int32_t z, int32_t type, int32_t param);
    void AddAccelShot(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t speed, int32_t state,
                      int32_t angle);
    void AddBullet(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t speed, int32_t type,
                   int32_t param);
    void AddBulletEx(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t speed, int32_t type,
                     int32_t param, int32_t state);
    void AddBulletV(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t vx, int32_t vy, int32_t type,
                    int32_t param, int32_t state);
    void AddBulletVA(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t vx, int32_t vy, int32_t ax,
                     int32_t ay, int32_t type, int32_t param, int32_t state);
    void AddSpark(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t speed, int32_t state);
    void AddDebris(int32_t x, int32_t y, int32_t z, int32_t scaleX, int32_t scaleY, int32_t offset,
                   int32_t state);
    void AddAccelBullet(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t speed, int32_t type,
                        int32_t param, int32_t accel);
    // A boss with its start values (the caller passes the player's position).
    void AddBoss(int32_t x, int32_t y, int32_t type, int32_t param);
    // A prepared record, as the stage schedule spawns it; counts its group, not the active count.
    void AddRecord(EnemyRecord record);
    // A part of the record at parent, searched for after the parent, wrapping round.
    void AddChild(int32_t x, int32_t y, int32_t z, int32_t hp, int32_t childNo, int32_t type, int32_t parent);

    // Reflection at the field edges while the record has reflections left in state.
    void Bounce(EnemyRecord* record);

    // One hit; destroys the record on the hit that empties its hit points.
    FrameResult Damage(int32_t index, int32_t sparkState, int32_t damage, int32_t multiplier);
    // The death rule of the record's type.
    FrameResult Destroy(int32_t index, int32_t sparkState, int32_t damage, int32_t multiplier);
    // A spark between a struck record and the shot that struck it.
    void HitSpark(int32_t target, int32_t shot);

    int32_t Capacity() const { return capacity; }
    int32_t ActiveCount() const { return activeCount; }
    EnemyRecord& Record(int32_t index) { return records[index]; }
    const EnemyRecord& Record(int32_t index) const { return records[index]; }
    bool Valid(int32_t index) const { return index >= 0 && index < capacity; }

protected:
    friend struct BossTurn;

    // Every sound the pool makes goes through here: once, looping (unless it already loops), stopped.
    virtual void PlaySe(int32_t effect);
    virtual void LoopSe(int32_t effect);
    virtual void StopSe(int32_t effect);

    // What one record's turn knows: the record, its index and the vector to the player before it moved.
    struct Turn {
        EnemyRecord& r;
        int32_t index;
        int32_t dx;
        int32_t dy;
        int32_t Aim() const;
    };

    // Shared steps of the behaviours.
    void EnemyCircle(Turn& t, int32_t radius = 800);
    void BulletCircle(Turn& t, int32_t radius);
    void ShotCircle(Turn& t, int32_t radius);
    void CountEnemy() {
        ++enemyCount;
        ++targetCount;
    }
    void CountTarget() { ++targetCount; }
    // An aimed-fire bullet of the shooter's own type as param, from its position; sets the fire flag.
    void Fire(const Turn& t, int32_t angle, int32_t speed, int32_t type);
    // A ring of 256 / step bullets from base.
    void FireRing(const Turn& t, int32_t base, int32_t step, int32_t speed, int32_t type);
    // An exhaust (38) or spark (39) particle accelerating away along angle.
    void AddParticle(int32_t type, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t state);
    // Freed when outside the field; true when it stays.
    bool FieldTest(Turn& t);

    // Effects 1, 2, 38-41, 48, 49.
    void RunFlash1(Turn& t);
    void RunFlash2(Turn& t);
    void RunExhaust38(Turn& t);
    void RunSpark39(Turn& t);
    void RunWeather40(Turn& t);
    void RunWeather41(Turn& t);
    void RunWeatherFlash(Turn& t);
    // Orbiting enemies 8, 9, 12, 13, 26, 27.
    void RunOrbiter(Turn& t);
    // Drifting and diving enemies.
    void RunType3(Turn& t);
    void RunType4(Turn& t);
    void RunType5(Turn& t);
    void RunType6(Turn& t);
    void RunType10(Turn& t);
    void RunType11(Turn& t);
    void RunType21(Turn& t);
    void RunType22(Turn& t);
    void RunType23(Turn& t);
    void RunType28(Turn& t);
    void RunType51(Turn& t);
    void RunType52(Turn& t);
    void RunType53(Turn& t);
    // Sweeping and converging enemies.
    void RunSweeper(Turn& t);
    void RunType33(Turn& t);
    // The player's weapons.
    void RunStraightShot(Turn& t);
    void RunHomingShot(Turn& t);
    void RunTrail132(Turn& t);
    void RunLaunchRing269(Turn& t);
    void RunBurst134(Turn& t);
    // Enemy bullets.
    void RunBullet256(Turn& t);
    void RunBeam257(Turn& t);
    void RunBlast258(Turn& t);
    void RunBullet259(Turn& t);
    void RunBullet262(Turn& t);
    void RunOrb(Turn& t);
    // Effects 250-255, 260-266.
    void RunEffect(Turn& t);
    void RunGlide266(Turn& t);
    // Items, debris, pop-ups and markers.
    void RunCube(Turn& t);
    void RunDebris513(Turn& t);
    void RunGlow514(Turn& t);
    void RunStretch515(Turn& t);
    void RunGlow517(Turn& t);
    void RunMark800(Turn& t);
    void RunBossPopup897(Turn& t);
    void RunPopup898(Turn& t);
    void RunBurst899(Turn& t);
    void RunMenuSpark900(Turn& t);
    void RunStreak(Turn& t);
    void RunMarker2048(Turn& t);

    // One record's behaviour by type; false for the types that go to RunBoss.
    bool Dispatch(Turn& t);
    // The lowest free record, cleared, or null; counted ones raise the active count.
    EnemyRecord* Take(bool counted);

    int32_t activeCount = 0;
    VumiDraw* draw;
    VumiHits* hits;
    VumiControl* control;
    VumiSound* sound;
    VumiFlagClass* flags;
    int32_t capacity;
    std::vector<EnemyRecord> records;

    // The frame being run.
    FrameResult frame{};
    int32_t enemyCount = 0;
    int32_t targetCount = 0;
    bool fired = false;
};
