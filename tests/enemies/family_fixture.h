#pragma once
// One enemy of the later families run alone at a fixed pool index, with every bullet it fires
// collected frame by frame and taken out of the pool again, so that each volley is seen as it
// was spawned.
#include <algorithm>
#include <vector>

#include "game/enemies/enemy_steps.h"
#include "tests/enemies/pool_fixture.h"

struct Shot {
    int32_t index;
    int32_t type;
    int32_t angle;
    int32_t x, y, z;
    int32_t vx, vy, ax, ay;
    int32_t state;
};

struct Volley {
    int32_t age;   // the shooter's age in the frame it fired
    int32_t aim;   // the direction to the player from where the shooter stood at the frame's start
    bool flag;     // the frame played the fire sound
    int32_t x, y;  // where the shooter stood after its turn (0, 0 once it is gone)
    FrameResult result;
    std::vector<Shot> shots;
};

// Whether a bullet's velocity is what (angle, speed) gives.
inline bool HasSpeed(const Shot& s, int32_t speed) {
    return enemy::Scale(speed, enemy::Cos(s.angle), 256) == s.vx &&
           enemy::Scale(speed, enemy::Sin(s.angle), 256) == s.vy;
}

// An angle taken into -128 to 127.
inline int32_t Wrap(int32_t a) {
    return ((a + 128) & 255) - 128;
}

// Ages from..to that are multiples of every, offset by phase.
inline std::vector<int32_t> Window(int32_t from, int32_t to, int32_t every, int32_t phase = 0) {
    std::vector<int32_t> out;
    for (int32_t a = from; a <= to; ++a)
        if (a % every == phase) out.push_back(a);
    return out;
}
inline std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr int32_t kEasy = 1, kHard = 2;

// A record as the schedule spawns it, on the plane with 10 hit points.
inline EnemyRecord Spawn(int32_t type, int32_t x, int32_t y, int32_t vx = 0, int32_t vy = 0,
                         int32_t state = 0) {
    EnemyRecord r = kFreeRecord;
    r.type = type;
    r.x = x;
    r.y = y;
    r.z = 25600;
    r.hp = 10;
    r.vx = vx;
    r.vy = vy;
    r.state = state;
    return r;
}

inline EnemyRecord WithZ(EnemyRecord r, int32_t z, int32_t vz = 0) {
    r.z = z;
    r.vz = vz;
    return r;
}

class FamilyTest : public PoolTest {
protected:
    static constexpr int32_t kSlot = 1000;
    static constexpr int32_t kPlayerX = 12000, kPlayerY = 22000;

    // Empties the pool and places the record at kSlot, so that what it spawns lands below it and
    // has not moved yet when the frame ends.
    void Place(const EnemyRecord& r, int32_t difficulty) {
        pool.Init();
        g_config.difficult = difficulty;
        EnemyRecord filler = kFreeRecord;
        filler.type = 67;
        for (int32_t i = 0; i < kSlot; ++i) pool.AddRecord(filler);
        pool.AddRecord(r);
        for (int32_t i = 0; i < kSlot; ++i) pool.Remove(i);
    }

    static bool IsBullet(int32_t type) { return type == 256 || type == 259 || type == 262; }

    // One frame: the bullets fired by records of shooterType, taken out of the pool.
    Volley Step(int32_t shooterType, int32_t px = kPlayerX, int32_t py = kPlayerY) {
        const EnemyRecord& me = pool.Record(kSlot);
        Volley v{me.age, Direction(px - me.x, py - me.y), false, 0, 0, {}, {}};
        pool.sounds.clear();
        v.result = Frame(px, py);
        v.flag = std::find(pool.sounds.begin(), pool.sounds.end(), 12) != pool.sounds.end();
        v.x = me.x;
        v.y = me.y;
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            const EnemyRecord& b = pool.Record(i);
            if (!IsBullet(b.type) || b.param != shooterType) continue;
            v.shots.push_back(Shot{i, b.type, b.angle, b.x, b.y, b.z, b.vx, b.vy, b.ax, b.ay, b.state});
            pool.Remove(i);
        }
        return v;
    }

    // Runs the placed record for up to frames frames or until it is gone; the frames that fired.
    std::vector<Volley> Capture(const EnemyRecord& spawn, int32_t difficulty, int32_t frames,
                                int32_t px = kPlayerX, int32_t py = kPlayerY) {
        Place(spawn, difficulty);
        std::vector<Volley> out;
        for (int32_t f = 0; f < frames && pool.Record(kSlot).type == spawn.type; ++f) {
            Volley v = Step(spawn.type, px, py);
            if (!v.shots.empty()) out.push_back(std::move(v));
        }
        return out;
    }

    static std::vector<int32_t> Ages(const std::vector<Volley>& vs) {
        std::vector<int32_t> out;
        for (const Volley& v : vs) out.push_back(v.age);
        return out;
    }

    // Frames the record at kSlot lives, up to limit.
    int32_t Lifetime(const EnemyRecord& spawn, int32_t limit, int32_t difficulty = 2) {
        Place(spawn, difficulty);
        int32_t n = 0;
        while (n < limit && pool.Record(kSlot).type == spawn.type) {
            Step(spawn.type);
            ++n;
        }
        return n;
    }

    // The fire table of one type and difficulty: the ages of its volleys, bullets per volley and
    // their type.
    struct FireCase {
        const char* name;
        EnemyRecord spawn;
        int32_t difficulty;
        int32_t frames;
        std::vector<int32_t> ages;
        int32_t perVolley;
        int32_t bulletType;
    };
    void CheckFireCase(const FireCase& c) {
        const std::vector<Volley> vs = Capture(c.spawn, c.difficulty, c.frames);
        EXPECT_EQ(Ages(vs), c.ages) << c.name;
        for (const Volley& v : vs) {
            EXPECT_EQ(static_cast<int32_t>(v.shots.size()), c.perVolley) << c.name << " age " << v.age;
            EXPECT_TRUE(v.flag) << c.name << " age " << v.age;
            for (const Shot& s : v.shots) EXPECT_EQ(s.type, c.bulletType) << c.name;
        }
    }

    int32_t EnemyCircles() const { return hits.enemyList->count; }
    int32_t BulletCircles() const { return hits.bulletList->count; }
};
