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
    VumiEnemy(const VumiPoolServices& services, int32_t capacity);
    virtual ~VumiEnemy();
    VumiEnemy(const VumiEnemy&) = delete;
    VumiEnemy& operator=(const VumiEnemy&) = delete;

    // One frame: every record in index order; the player's position is what the behaviours aim at.
    virtual FrameResult Run(int32_t playerX, int32_t playerY);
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
    friend struct Turn;

    // Every sound the pool makes goes through here: once, looping (unless it already loops), stopped.
    virtual void PlaySe(int32_t effect);
    virtual void LoopSe(int32_t effect);
    virtual void StopSe(int32_t effect);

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
