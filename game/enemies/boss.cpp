// The pieces all bosses share.
#include "game/enemies/boss.h"

#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/console.h"
#include "game/services/draw.h"
#include "game/services/hits.h"
#include "game/services/random.h"

// Scales the hit points to 200 steps and adds one column, so a boss with 1 of 1000 points still
// shows one, and 500 of 1000 give 101.
int32_t BossGaugeColumns(int32_t hp, int32_t maxHp) {
    // A record that never had hit points still shows its one column.
    if (maxHp <= 0) return 1;
    // The product is formed in 64 bits because hp * 200 can exceed 32 bits with large hit points.
    return static_cast<int32_t>(int64_t{hp} * 200 / maxHp) + 1;
}

// Registers the circle at the record's present position, so call it after the frame's movement.
// The slot is kept in the record.
void Turn::Circle(int32_t radius) const {
    r.hitSlot = hits->AddEnemy(r.x, r.y, radius, r.type, index);
}

void Turn::CountAndPlate(int32_t plate) const {
    CountPart();
    Plate(plate);
}

// A full gauge runs from x 20 to 220, centred on the plate at 120. Negative hit points can bring
// the count to zero or below, and then no column is drawn.
void Turn::Plate(int32_t plate) const {
    draw->PutCentered(120, 20, plate, 511);
    const int32_t n = BossGaugeColumns(r.hp, r.maxHp);
    for (int32_t k = 0; k < n; ++k) draw->PutCenteredRop(20 + k, 20, kPatBossGaugeColumn, 17, 512);
}

// Alternates two effects within each period: with a period of 8, explosions come at ages 0, 8, 16
// and spinning blasts with a sound at 5, 13, 21. The period must be above 5 or the second kind
// never appears.
void Turn::ExplosionScatter(int32_t period, int32_t reach) const {
    if (r.age % period == 0) {
        // The draws go into named locals, y before x, because C++ leaves the order of evaluation
        // of call arguments open; inline calls could change the random sequence.
        const int32_t oy = RandomBelow(2 * reach);
        const int32_t ox = RandomBelow(2 * reach);
        pool.AddStatic(ClampToInt32(int64_t{r.x} + ox - reach), ClampToInt32(int64_t{r.y} + oy - reach), r.z,
                       kObjExplosion, 0);
    } else if (r.age % period == 5) {
        const int32_t p = RandomBelow(2);
        const int32_t oy = RandomBelow(2 * reach);
        const int32_t ox = RandomBelow(2 * reach);
        pool.AddStatic(ClampToInt32(int64_t{r.x} + ox - reach), ClampToInt32(int64_t{r.y} + oy - reach), r.z,
                       kObjSpinningBlast, p);
        const int32_t s = RandomBelow(2);
        PlaySe(s);
    }
}

void Turn::BossBurst() const {
    EnemyRecord burst{};
    burst.x = r.x;
    burst.y = r.y;
    burst.z = r.z;
    burst.type = kObjBossBurst;
    pool.AddRecord(burst);
}

void Turn::ConsoleReport(std::span<const ConsoleText> lines) const {
    g_console.AddLines(lines);
}

void Turn::DeletionReport(const char* transfer, const char* nextTarget) const {
    const ConsoleText lines[] = {
        {"Deamon deleted.", 40},
        {transfer, 40},
        {"........", 0},
        {" Analyze Tracelog", 0},
        {"  in oder to know ZIV-MALTHEN.", 40},
        {nextTarget, 80},
    };
    ConsoleReport(lines);
}

// Takes the boss out of the pool, so callers make it their last step. The pressure is assigned,
// which replaces whatever CountPart added earlier in the frame.
void Turn::EndFight(int32_t pressure) const {
    pool.Remove(index);
    frame->pressure = pressure;
}

void Turn::LoopSe(int32_t effect) const {
    pool.LoopSe(effect);
}

void Turn::StopSe(int32_t effect) const {
    pool.StopSe(effect);
}

// The record's param holds the parent's pool index. An index out of range or a slot of type -1
// gives null.
EnemyRecord* Turn::Parent() const {
    if (!pool.Valid(r.param)) return nullptr;
    EnemyRecord& p = pool.Record(r.param);
    return p.type == -1 ? nullptr : &p;
}

// A missing parent counts as 0 hit points, so parts that test for less than 1 also die when the
// parent is gone.
int32_t Turn::ParentHp() const {
    const EnemyRecord* p = Parent();
    return p ? p->hp : 0;
}

void Turn::CountPart() const {
    frame->pressure += 1;
    frame->multiplier += 1;
}

void Turn::RandomDebris(int32_t x, int32_t y, int32_t base) const {
    const int32_t offset = RandomBelow(256);
    const int32_t sy = RandomBelow(100) + base;
    const int32_t sx = RandomBelow(100) + base;
    pool.AddDebris(x, y, r.z, sx, sy, offset, 0);
}

void Turn::DebrisBurst() const {
    for (int32_t n = 0; n < 32; ++n) RandomDebris(r.x, r.y, 50);
}

void Turn::LightBeam(int32_t scaleX, int32_t scaleY, int32_t rop) const {
    draw->PutCenteredScaledRop(r.x / 100, 120, scaleX, scaleY, kPatLightBeam, rop, 256);
}

// The pieces grow with i: sy starts from 30 for the first piece and from 268 for the last, since 3
// * 159 / 2 is 238.
void Turn::GreatBurst(int32_t x, int32_t y, int32_t offset, bool sound) const {
    for (int32_t i = 0; i < 160; ++i) {
        const int32_t sy = RandomBelow(50) + 3 * i / 2 + 30;
        const int32_t sx = RandomBelow(75) + 3 * i / 2 + 60;
        pool.AddDebris(x, y, r.z, sx, sy, offset, 0);
        if (sound) PlaySe(5);
    }
}

void Turn::GreatBurstPairs(int32_t x, int32_t y, int32_t count) const {
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t n = 0; n < 2; ++n) {
            const int32_t sy = RandomBelow(100) + 2 * i + 55;
            const int32_t sx = RandomBelow(100) + 2 * i + 55;
            pool.AddDebris(x, y, r.z, sx, sy, 0, 0);
        }
    }
}

void Turn::ConvergingGlow(int32_t x, int32_t y, int32_t tx, int32_t ty) const {
    EnemyRecord glow{};
    glow.x = x;
    glow.y = y;
    glow.z = RandomBelow(51200) + 12800;
    glow.ax = tx;
    glow.ay = ty;
    glow.az = 25600;
    glow.state = -1;
    glow.type = kObjConvergingGlow;
    pool.AddRecord(glow);
}

// Counts from 1, so no blast sits on the origin itself. The first one gets 8 added to its state:
// at clock 21 it has 13 and the others 5.
void Turn::BlastChain(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t count, int32_t stepX,
                      int32_t stepY, int32_t clock) const {
    for (int32_t k = 1; k <= count; ++k) {
        EnemyRecord blast{};
        blast.x = x + stepX * k;
        blast.y = y + stepY * k;
        blast.z = z;
        blast.angle = angle;
        blast.type = 258;
        blast.state = clock % 8 + (k == 1 ? 8 : 0);
        pool.AddRecord(blast);
    }
}

// Fires on two frames out of three on hard and two out of four otherwise.
void Turn::Fountain(int32_t aim) const {
    if (r.age % (enemy::IsHard() ? 3 : 4) < 2) FallingBullet(aim);
}

void Turn::FallingBullet(int32_t aim) const {
    const int32_t ay = RandomBelow(10) + 5;
    const int32_t vy = -RandomBelow(200);
    const int32_t vx = RandomBelow(300) - 150;
    pool.AddBulletVA(r.x, r.y, r.z, aim, vx, vy, 0, ay, 262, r.type, 0);
    *fired = true;
}
