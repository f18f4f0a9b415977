// The pool itself: its storage, the spawn family, reflection at the edges and the shared steps.
#include "game/enemies/direction.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/object_types.h"
#include "game/services/draw.h"
#include "game/services/flag_class.h"
#include "game/services/hits.h"
#include "game/services/random.h"
#include "game/services/saturating.h"
#include "game/services/sound.h"
#include "settings/config.h"

using namespace enemy;

namespace enemy {
// AddBullet stores this in a new bullet's state, where Bounce spends it one reflection at a time.
int32_t Reflections() {
    return g_config.ref;
}
int32_t BulletHitRadius() {
    return g_config.bulletHitRadius;
}
int32_t NetDown() {
    return g_config.netDown;
}
bool IsHard() {
    return g_config.difficult >= 2;
}
}  // namespace enemy

// A negative capacity becomes 0, since the cast to size_t in Init would turn it into a huge size.
// The sound and flags services may be null, as their users here test them first.
VumiEnemy::VumiEnemy(const VumiPoolServices& services, int32_t capacity)
    : draw(services.draw),
      hits(services.hits),
      control(services.control),
      sound(services.sound),
      flags(services.flags),
      capacity(capacity < 0 ? 0 : capacity) {
    Init();
}

VumiEnemy::~VumiEnemy() = default;

// The storage gets its full size here and spawning only fills free slots, so references and slot
// numbers held across a spawn stay valid. Calling it again drops every object.
void VumiEnemy::Init() {
    records.assign(static_cast<size_t>(capacity), kFreeRecord);
    activeCount = 0;
}

void VumiEnemy::Remove(int32_t index) {
    // A record already free stays as it is, so a second report cannot miscount.
    if (!Valid(index) || records[index].type == -1) return;
    // The whole record is reset, so a caller still holding a reference sees a free record and must
    // read what it needs beforehand.
    records[index] = kFreeRecord;
    --activeCount;
}

// Bullets are converted in place, keeping slot and position, and the age restarts so that the new
// type begins at its first frame. Only these three types are affected; orbs, beams and glide
// bullets stay.
void VumiEnemy::CancelBullets() {
    for (EnemyRecord& r : records) {
        if (r.type == kObjBullet || r.type == kObjPatternBullet || r.type == kObjFallingBullet) {
            r.type = kObjCancelledBullet;
            r.age = 0;
        }
    }
}

// The cursor is left on the shot found, not after it, so a caller must set that shot's state or
// advance the cursor before searching on. When none is left the cursor equals the capacity.
EnemyRecord* VumiEnemy::FindUnaimedLaser(int32_t* from) {
    for (int32_t i = *from < 0 ? 0 : *from; i < capacity; ++i) {
        if (records[i].type == kObjHomingShot && records[i].state == 0) {
            *from = i;
            return &records[i];
        }
    }
    *from = capacity;
    return nullptr;
}

// Hands out the lowest free slot, or null when the pool is full. The type is still -1 on return,
// so the caller must set it before the next Take, or the same slot is given out twice.
EnemyRecord* VumiEnemy::Take(bool counted) {
    for (EnemyRecord& r : records) {
        if (r.type == -1) {
            r = kFreeRecord;
            if (counted) ++activeCount;
            return &r;
        }
    }
    return nullptr;
}

namespace {
// The fields every spawn operation sets.
void Place(EnemyRecord& r, int32_t x, int32_t y, int32_t z, int32_t type) {
    r.x = x;
    r.y = y;
    r.z = z;
    r.vz = 0;
    r.az = 0;
    r.age = 0;
    r.group = 0;
    r.counter = 0;
    r.type = type;
}
}  // namespace

void VumiEnemy::AddFlash(int32_t x, int32_t y, int32_t z, int32_t param) {
    EnemyRecord* r = Take(true);
    if (!r) return;
    // The number 263 is kObjPlaneFlash.
    Place(*r, x, y, z, 263);
    r->param = param;
}

void VumiEnemy::AddDrop(int32_t x, int32_t y, int32_t z, int32_t type, int32_t param) {
    // Thrown at -100 with 5 added a frame, the drop needs 20 frames to lose its upward speed and
    // then falls.
    AddMover(x, y, 0, -100, 0, 5, z, type, param);
}

void VumiEnemy::AddMover(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t ax, int32_t ay, int32_t z,
                         int32_t type, int32_t param) {
    // Angle and state are passed as 0, so a mover has no reflections to spend in Bounce.
    AddBulletVA(x, y, z, 0, vx, vy, ax, ay, type, param, 0);
}

void VumiEnemy::AddStatic(int32_t x, int32_t y, int32_t z, int32_t type, int32_t param) {
    AddMover(x, y, 0, 0, 0, 0, z, type, param);
}

void VumiEnemy::AddAccelShot(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t speed, int32_t state,
                             int32_t angle) {
    EnemyRecord* r = Take(true);
    if (!r) return;
    const int32_t c = Cos(direction), s = Sin(direction);
    Place(*r, x, y, z, 260);
    r->vx = Scale(speed, c, 256);
    r->vy = Scale(speed, s, 256);
    // The acceleration points the way of flight and depends on the direction alone, not on the
    // speed.
    r->ax = c / 64;
    r->ay = s / 64;
    r->angle = angle;
    r->state = state;
    r->hp = 32;
}

// The bullet calls narrow down in a chain: this one supplies the reflections, AddBulletEx turns
// angle and speed into a velocity, AddBulletV adds zero acceleration, and AddBulletVA fills the
// record.
void VumiEnemy::AddBullet(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t speed, int32_t type,
                          int32_t param) {
    AddBulletEx(x, y, z, angle, speed, type, param, Reflections());
}

void VumiEnemy::AddBulletEx(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t speed, int32_t type,
                            int32_t param, int32_t state) {
    AddBulletV(x, y, z, angle, Scale(speed, Cos(angle), 256), Scale(speed, Sin(angle), 256), type, param,
               state);
}

void VumiEnemy::AddBulletV(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t vx, int32_t vy,
                           int32_t type, int32_t param, int32_t state) {
    AddBulletVA(x, y, z, angle, vx, vy, 0, 0, type, param, state);
}

void VumiEnemy::AddBulletVA(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t vx, int32_t vy,
                            int32_t ax, int32_t ay, int32_t type, int32_t param, int32_t state) {
    EnemyRecord* r = Take(true);
    if (!r) return;
    Place(*r, x, y, z, type);
    r->vx = vx;
    r->vy = vy;
    r->ax = ax;
    r->ay = ay;
    r->angle = angle;
    r->param = param;
    r->state = state;
    r->hp = 32;
}

void VumiEnemy::AddSpark(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t speed, int32_t state) {
    EnemyRecord* r = Take(true);
    if (!r) return;
    Place(*r, x, y, z, 252);
    // Thrown along the angle with a downward bias, braked against it.
    r->vx = Scale(speed, Cos(angle), 128);
    // The added 256 is the bias: at angle 0 the sine is 0, yet a speed of 10 still gives vy = 10 *
    // 256 / 128 = 20.
    r->vy = Scale(speed, Sin(angle) + 256, 128);
    r->ax = Cos(angle - 128) / 64;
    r->ay = Sin(angle - 128) / 64;
    r->angle = angle;
    r->state = state;
    r->hp = 32;
}

void VumiEnemy::AddDebris(int32_t x, int32_t y, int32_t z, int32_t scaleX, int32_t scaleY, int32_t offset,
                          int32_t state) {
    EnemyRecord* r = Take(true);
    if (!r) return;
    const int32_t a = RandomBelow(256);  // drawn only once a record was found
    Place(*r, x, y, z, 513);
    // The offset shifts the x phase against the y phase, and the two scales stretch each axis, so
    // pieces scatter on differing ellipses.
    r->vx = Scale(Cos(a + offset), scaleX, 128);
    r->vy = Scale(Sin(a), scaleY, 128);
    r->ax = (Cos(a + offset - 128) + scaleX) / 64;
    r->ay = (Sin(a - 128) + scaleY) / 64;
    r->angle = a;
    r->state = state;
}

void VumiEnemy::AddAccelBullet(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t speed, int32_t type,
                               int32_t param, int32_t accel) {
    EnemyRecord* r = Take(true);
    if (!r) return;
    const int32_t c = Cos(angle), s = Sin(angle);
    Place(*r, x, y, z, type);
    r->vx = Scale(speed, c, 256);
    r->vy = Scale(speed, s, 256);
    // A cosine of 256 with accel 3 gives 30. The product is widened to 64 bits before the
    // division.
    r->ax = static_cast<int32_t>(int64_t{c} * accel * 10 / 256);
    r->ay = static_cast<int32_t>(int64_t{s} * accel * 10 / 256);
    r->angle = angle;
    r->param = param;
    r->speed = speed;
    // The state holds the acceleration here, so Bounce would take it for a count of reflections.
    r->state = accel;
    r->hp = 32;
}

void VumiEnemy::AddBoss(int32_t x, int32_t y, int32_t type, int32_t param) {
    EnemyRecord* r = Take(true);
    if (!r) return;
    r->type = type;
    r->param = param;
    r->x = x;
    r->y = y;
    auto start = [r](int32_t bx, int32_t by, int32_t bz, int32_t hp) {
        r->x = bx;
        r->y = by;
        r->z = bz;
        r->hp = hp;
        r->maxHp = hp;
    };
    // Bosses that return to a home position keep it in the acceleration fields.
    auto home = [r]() {
        // Must run after start, because it copies the position that start has just set.
        r->ax = r->x;
        r->ay = r->y;
    };
    switch (type) {
        case kObjOriginBoss:
            start(12000, 0, 25000, 6000);
            // The entry speed of 750 is used up by -50 a frame in 15 frames.
            r->vy = 750;
            r->ay = -50;
            break;
        case kObjChaosBoss: {
            start(12000, 6000, 12800, 7000);
            // From 12800 at 640 a frame, the boss needs 20 frames to reach 25600.
            r->vz = 640;
            // The storage is contiguous, so the pointer difference is the slot number. The boss's
            // type is already set, which keeps its slot from being seen as free.
            const int32_t boss = static_cast<int32_t>(r - records.data());
            for (int32_t k = 0; k < 8; ++k) AddChild(0, 0, 0, 1000, k, kObjChaosSatellite, boss);
            break;
        }
        case kObjMirageBoss:
            start(12000, 6000, 25600, 10000);
            break;
        case kObjMebiusBoss:
            start(12000, 6000, 25600, 15000);
            home();
            break;
        case kObjEschatologyBoss:
        case kObjRoamBoss:
            start(12000, 7000, 25600, 20000);
            home();
            break;
        case kObjFinalBoss:
            start(12000, 12000, 25600, 30000);
            home();
            break;
        // Other types keep the caller's x and y and the free record's remaining values.
        default:
            break;
    }
}

void VumiEnemy::AddRecord(EnemyRecord record) {
    EnemyRecord* r = Take(false);
    if (!r) return;
    *r = record;
    // Whatever maxHp the caller filled in is replaced by the starting hp.
    r->maxHp = r->hp;
    // Reached only once a slot was found, so a record dropped by a full pool does not raise its
    // group's count.
    if (r->group > 0 && flags) flags->Increment(r->group);
}

void VumiEnemy::AddChild(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int32_t hp, int32_t childNo,
                         int32_t type, int32_t parent) {
    if (!Valid(parent)) return;
    // The search starts just after the parent and wraps round: with capacity 4 and parent 2 it
    // tries 3, 0 and 1. The child starts at the parent's position, and the coordinates passed in
    // are ignored.
    for (int32_t n = 1; n < capacity; ++n) {
        const int32_t i = (parent + n) % capacity;
        EnemyRecord& c = records[i];
        if (c.type != -1) continue;
        const EnemyRecord& p = records[parent];
        c = kFreeRecord;
        Place(c, p.x, p.y, p.z, type);
        c.hp = hp;
        c.param = parent;
        c.state = childNo;
        return;
    }
}

void VumiEnemy::Bounce(EnemyRecord* r) {
    // Negations saturate: a schedule may give the most negative number.
    if (r->y > 24000 && r->state > 0) {
        // The far edge clamps to 24000 while the near edge mirrors, so -300 becomes 300. Each axis
        // spends its own reflection; in a corner with one left, y takes it and x flies on out.
        r->y = 24000;
        r->vy = SatSub(0, r->vy);
        --r->state;
    } else if (r->y < 0 && r->state > 0) {
        r->y = SatSub(0, r->y);
        r->vy = SatSub(0, r->vy);
        --r->state;
    }
    if (r->x > 24000 && r->state > 0) {
        r->x = 24000;
        r->vx = SatSub(0, r->vx);
        --r->state;
    } else if (r->x < 0 && r->state > 0) {
        r->x = SatSub(0, r->x);
        r->vx = SatSub(0, r->vx);
        --r->state;
    }
}

void VumiEnemy::PlaySe(int32_t effect) {
    // Without a sound service the call does nothing, so the pool also runs silent.
    if (sound) sound->PlaySe(effect, 0);
}

void VumiEnemy::LoopSe(int32_t effect) {
    if (sound) sound->StartSeLoop(effect);
}

void VumiEnemy::StopSe(int32_t effect) {
    if (sound) sound->StopSe(effect);
}
