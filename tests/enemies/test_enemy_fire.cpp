// When each enemy type fires, on easy and on hard, and what: bullet type, count and angles
// relative to its aim; and how many random draws a volley takes.
#include <algorithm>

#include "orlix/tables.h"
#include "tests/enemies/pool_fixture.h"

namespace {

constexpr int32_t kPlayerX = 12000, kPlayerY = 22000;

// Angles count 256 steps to a turn. The mask also folds negative values correctly. For example,
// 200 gives (328 & 255) - 128 = -56, and 128 gives -128, so half a turn has a single form.
int32_t Wrap(int32_t a) {
    return ((a + 128) & 255) - 128;
}

// What one frame fired. The defaulted comparison takes in age, type and the offsets in order, so
// the same angles spawned in another order make unequal volleys.
struct Volley {
    int32_t age;
    int32_t type;
    std::vector<int32_t> offsets;  // in spawn order, each taken into -128 to 127
    bool operator==(const Volley&) const = default;
};

// GoogleTest uses this to print both sides when an EXPECT_EQ on volleys fails.
std::ostream& operator<<(std::ostream& os, const Volley& v) {
    os << "{age " << v.age << " type " << v.type << ":";
    for (int32_t o : v.offsets) os << " " << o;
    return os << "}";
}

// What the angles are measured from: the aim of the turn, the enemy's own angle field after the
// turn (sweeps from a remembered base), or nothing (fixed angles).
enum class Base { kAim, kOwnAngle, kAbsolute };

class EnemyFireTest : public PoolTest {
protected:
    // Runs one enemy alone at index 0 and collects the bullets it fires, frame by frame.
    std::vector<Volley> Capture(const EnemyRecord& spawn, int32_t difficulty, Base base, int32_t frames) {
        // Each call begins with a fresh pool, so the enemy lands at index 0; the loops below rely
        // on that.
        pool.Init();
        g_config.difficult = difficulty;
        pool.AddRecord(spawn);
        std::vector<Volley> out;
        // Stops early once record 0 no longer holds the enemy, so the frame count is an upper
        // limit and not a promise that it lives that long.
        for (int32_t f = 0; f < frames && pool.Record(0).type == spawn.type; ++f) {
            // Copied before Frame, which changes the record in place. The reported age and the aim
            // both belong to the state in which the turn starts.
            const EnemyRecord before = pool.Record(0);
            const int32_t aim = Direction(kPlayerX - before.x, kPlayerY - before.y);
            Frame(kPlayerX, kPlayerY);
            const int32_t from = base == Base::kAim        ? aim
                                 : base == Base::kOwnAngle ? pool.Record(0).angle
                                                           : 0;
            Volley v{before.age, 0, {}};
            for (int32_t i = 1; i < pool.Capacity(); ++i) {
                const EnemyRecord& b = pool.Record(i);
                // An age of 1 after the frame marks a bullet spawned in it, so a bullet is counted
                // once and not again in later frames. Here param is matched with the shooter's
                // type, and the test below lets only the three bullet types through, which keeps
                // out sparks.
                if (b.age != 1 || b.param != spawn.type) continue;
                if (b.type != 256 && b.type != 258 && b.type != 259) continue;
                v.type = b.type;
                v.offsets.push_back(Wrap(b.angle - from));
            }
            // Silent frames leave no entry, so comparing the lists also checks that nothing was
            // fired at other ages.
            if (!v.offsets.empty()) out.push_back(v);
        }
        return out;
    }
};

EnemyRecord Spawn(int32_t type, int32_t x, int32_t y, int32_t vx = 0, int32_t vy = 0, int32_t state = 0) {
    // Starting from kFreeRecord gives the fields not set below, such as ay and angle, the values
    // of a free record.
    EnemyRecord r = kFreeRecord;
    r.type = type;
    r.x = x;
    r.y = y;
    r.z = 25600;
    r.vx = vx;
    r.vy = vy;
    r.state = state;
    r.hp = 10;
    return r;
}

std::vector<Volley> Every(std::initializer_list<int32_t> ages, int32_t type, std::vector<int32_t> offsets) {
    std::vector<Volley> out;
    for (int32_t a : ages) out.push_back(Volley{a, type, offsets});
    return out;
}
std::vector<Volley> Join(std::vector<Volley> a, const std::vector<Volley>& b) {
    a.insert(a.end(), b.begin(), b.end());
    // Only ages are compared and std::sort is not stable, so the two lists must share no age;
    // otherwise the order of the equal ones is left open and the comparison could go either way.
    std::sort(a.begin(), a.end(), [](const Volley& l, const Volley& r) { return l.age < r.age; });
    return a;
}
std::vector<int32_t> Ring(int32_t step) {
    std::vector<int32_t> out;
    // Wrapping turns the second half negative: a step of 32 gives 0, 32, 64, 96, -128, -96, -64,
    // -32.
    for (int32_t a = 0; a < 256; a += step) out.push_back(Wrap(a));
    return out;
}
std::vector<int32_t> Times(int32_t n, int32_t offset) {
    return std::vector<int32_t>(n, offset);
}
std::vector<Volley> Sweep(std::initializer_list<int32_t> ages, std::initializer_list<int32_t> offsets) {
    std::vector<Volley> out;
    auto o = offsets.begin();
    // Ages and offsets are paired by position, one bullet each. There must be at least as many
    // offsets as ages, or the iterator runs past the end.
    for (int32_t a : ages) out.push_back(Volley{a, 256, {*o++}});
    return out;
}

TEST_F(EnemyFireTest, AgesCountsTypesAndAnglesOnEasyAndHard) {
    const std::vector<int32_t> fan3{-16, 0, 16};
    std::vector<Volley> col51e, col51h;
    // Three volleys open each 60-frame cycle, at offsets 60, 0 and -60. The last cycle starts at
    // 240, and its third volley would fall at 260, one past the last age Capture sees, so it is
    // skipped. Hard differs only in firing five bullets at the same angle instead of three.
    for (int32_t cycle = 0; cycle < 260; cycle += 60) {
        for (int32_t phase : {0, 10, 20}) {
            if (cycle + phase >= 260) continue;
            col51e.push_back(Volley{cycle + phase, 256, Times(3, (10 - phase) * 6)});
            col51h.push_back(Volley{cycle + phase, 256, Times(5, (10 - phase) * 6)});
        }
    }
    std::vector<Volley> sweep52;
    // The offset steps down by 20 per shot and starts over every 100 frames: 40, 20, 0, -20, -40,
    // then 40 again at age 100.
    for (int32_t t = 0; t < 260; t += 20) sweep52.push_back(Volley{t, 256, {40 - t % 100}});
    std::vector<Volley> spiral33;
    // One bullet a frame for 32 frames makes a full turn backwards: age 168 gives 256, wrapped to
    // 0, age 169 gives -8, and age 199 ends at 8.
    for (int32_t age = 168; age < 200; ++age) spiral33.push_back(Volley{age, 256, {Wrap(8 * (200 - age))}});
    // The shots are 120 frames apart, and 128 for the list below. A fifth would come at 535 or
    // 576, within the 600 frames run, so the short lists also check that firing has ended by then.
    const auto orbit8 = Every({55, 175, 295, 415}, 256, {0});
    const auto orbit26 = Every({64, 192, 320, 448}, 256, {0});
    const auto sweepOut = Sweep({60, 64, 68, 72, 76}, {-40, -24, -8, 8, 24});
    const auto sweepBack = Sweep({92, 96, 100, 104, 108}, {32, 16, 0, -16, -32});
    // Six volleys of n bullets, each volley at a single angle. The offset swings from -20 to 20,
    // then from 10 back to -30; hard only raises n from 1 to 3.
    auto col32 = [](int32_t n) {
        return Join(Every({60}, 256, Times(n, -20)),
                    Join(Every({70}, 256, Times(n, 0)),
                         Join(Every({80}, 256, Times(n, 20)),
                              Join(Every({95}, 256, Times(n, 10)), Join(Every({105}, 256, Times(n, -10)),
                                                                        Every({115}, 256, Times(n, -30)))))));
    };

    struct Case {
        const char* name;
        EnemyRecord spawn;
        Base base;
        int32_t frames;
        std::vector<Volley> easy, hard;
    };
    const auto type3 =
        Every({40, 41, 42, 43, 100, 101, 102, 103, 160, 161, 162, 163, 220, 221, 222, 223}, 259, fan3);
    // Types 8, 9, 12 and 13 must stay silent on easy, and 10 and 28 on both settings. Hard raises
    // the bullet count for 22, 32, 51 and 53, and gives 23 an extra pair at age 50.
    const Case cases[] = {
        {"3", Spawn(3, 12000, 2000, 10), Base::kAim, 260, type3, type3},
        {"5", Spawn(5, 12000, 2000), Base::kAim, 260, Every({20, 220}, 256, Ring(32)),
         Every({20, 220}, 256, Ring(32))},
        {"6", Spawn(6, 12000, 20000), Base::kAbsolute, 260, Every({20}, 258, {-64, -96, -32}),
         Every({20}, 258, {-64, -96, -32})},
        {"8", Spawn(8, 0, 0), Base::kAim, 600, {}, orbit8},
        {"9", Spawn(9, 0, 0, 0, 0, 64), Base::kAim, 600, {}, orbit8},
        {"12", Spawn(12, 0, 0), Base::kAim, 600, {}, orbit8},
        {"13", Spawn(13, 0, 0, 0, 0, 200), Base::kAim, 600, {}, orbit8},
        {"10", Spawn(10, 12000, 2000, 0, 50, 4), Base::kAim, 260, {}, {}},
        {"22", Spawn(22, 12000, 2000), Base::kAim, 260, Every({20, 220}, 256, Ring(32)),
         Every({20, 220}, 256, Ring(16))},
        {"23", Spawn(23, 12000, 2000), Base::kAim, 260, Join(Every({40}, 256, fan3), Every({80}, 256, fan3)),
         Join(Every({40}, 256, fan3), Join(Every({50}, 256, {-16, 16}), Every({80}, 256, fan3)))},
        {"24", Spawn(24, 12000, 20000, 0, -100), Base::kOwnAngle, 260, Join(sweepOut, sweepBack),
         Join(sweepOut, sweepBack)},
        {"25", Spawn(25, 12000, 2000, 0, 40), Base::kAim, 260,
         Sweep({80, 84, 88, 92, 96}, {-40, -24, -8, 8, 24}),
         Sweep({80, 84, 88, 92, 96}, {-40, -24, -8, 8, 24})},
        {"26", Spawn(26, 0, 0), Base::kAim, 600, orbit26, orbit26},
        {"27", Spawn(27, 0, 0, 0, 0, 100), Base::kAim, 600, orbit26, orbit26},
        {"28", Spawn(28, 12000, 2000, 0, 50), Base::kAim, 260, {}, {}},
        {"31", Spawn(31, 12000, 2000, 0, 100), Base::kAim, 260, Join(sweepOut, sweepBack),
         Join(sweepOut, sweepBack)},
        {"32", Spawn(32, 12000, 2000), Base::kAim, 260, col32(1), col32(3)},
        {"33", Spawn(33, 0, 0, 12000, 8000), Base::kAbsolute, 260, spiral33, spiral33},
        {"51", Spawn(51, 12000, 2000, 0, 50), Base::kAim, 260, col51e, col51h},
        {"52", Spawn(52, 12000, 2000), Base::kOwnAngle, 260, sweep52, sweep52},
        {"53", Spawn(53, 12000, 2000, 0, 40), Base::kAim, 260, Every({80, 88, 96}, 256, Ring(64)),
         Every({80, 88, 96}, 256, Ring(32))},
    };
    for (const Case& c : cases) {
        for (int32_t difficulty : {0, 1, 2, 4}) {
            // Difficulties 0 and 1 share the easy list, 2 and 4 the hard one, so the values on
            // both sides of the boundary are covered.
            const auto& want = difficulty < 2 ? c.easy : c.hard;
            EXPECT_EQ(Capture(c.spawn, difficulty, c.base, c.frames), want)
                << "type " << c.name << " difficulty " << difficulty;
        }
    }
}

// The number of wide draws between two states of the random source.
int32_t DrawsBetween(uint64_t from, uint64_t to) {
    // Steps the generator from the first state until it meets the second. Unsigned overflow gives
    // the reduction modulo 2 to the 64th. Equal states return 0.
    for (int32_t n = 0; n < 1000; ++n) {
        if (from == to) return n;
        from = from * 0x0000015A00004E35ull + 1;
    }
    // No match within 1000 steps. As expected counts are not negative, this makes the caller's
    // comparison fail.
    return -1;
}

TEST_F(EnemyFireTest, RandomVolleysTheirSpreadAndTheDrawsTheyTake) {
    struct Case {
        EnemyRecord spawn;
        std::vector<int32_t> ages;
        int32_t count;
        int32_t lo, hi;  // offsets from the aim
        int32_t drawsPerVolley;
    };
    const Case cases[] = {
        {Spawn(4, 2000, 2000, 40), {20, 80, 140, 200}, 4, -16, 15, 8},
        {Spawn(11, 12000, 0, 0, 0), {75, 85}, 1, -3, 3, 1},
        {Spawn(21, 12000, 2000, 0, 200), {40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240}, 1, -8, 23, 2},
    };
    for (const Case& c : cases) {
        EnemyRecord spawn = c.spawn;
        if (spawn.type == 21) spawn.ay = -5;  // slows to 80 at age 24, then fires every 20 turns
        if (spawn.type == 11) spawn.ay = 5;
        // One easy and one hard value against the same expectations: these volleys must not depend
        // on difficulty.
        for (int32_t difficulty : {1, 3}) {
            pool.Init();
            g_config.difficult = difficulty;
            pool.AddRecord(spawn);
            std::vector<int32_t> ages;
            for (int32_t f = 0; f < 260 && pool.Record(0).type == spawn.type; ++f) {
                const EnemyRecord before = pool.Record(0);
                const int32_t aim = Direction(kPlayerX - before.x, kPlayerY - before.y);
                // Taken right before the frame so that the draws counted are those of this frame
                // alone.
                const uint64_t state = g_randomState;
                Frame(kPlayerX, kPlayerY);
                int32_t n = 0;
                for (int32_t i = 1; i < pool.Capacity(); ++i) {
                    const EnemyRecord& b = pool.Record(i);
                    if (b.type != 256 || b.age != 1) continue;
                    ++n;
                    // The difference is not wrapped, so the bullet's angle must be stored as aim
                    // plus offset, without reduction to 0 to 255.
                    EXPECT_GE(b.angle - aim, c.lo) << spawn.type;
                    EXPECT_LE(b.angle - aim, c.hi) << spawn.type;
                }
                // Also requires that a frame without a shot draws nothing. For type 4, four
                // bullets at two draws each make 8.
                EXPECT_EQ(DrawsBetween(state, g_randomState), n ? c.drawsPerVolley : 0)
                    << spawn.type << " age " << before.age;
                if (n) {
                    EXPECT_EQ(n, c.count) << spawn.type;
                    ages.push_back(before.age);
                }
            }
            EXPECT_EQ(ages, c.ages) << spawn.type;
        }
    }
}

TEST_F(EnemyFireTest, Type4TakesSpeedThenAngleForEachBullet) {
    pool.AddRecord(Spawn(4, 2000, 2000, 40));
    // Twenty frames cover ages 0 to 19, so the next one is the first volley, at age 20.
    for (int i = 0; i < 20; ++i) Frame(kPlayerX, kPlayerY);
    const EnemyRecord before = pool.Record(0);
    const int32_t aim = Direction(kPlayerX - before.x, kPlayerY - before.y);
    const uint64_t state = g_randomState;
    Frame(kPlayerX, kPlayerY);
    // Rewinds the source so that the loop below draws the same numbers the volley used. Swapping
    // its two draws would give other values, which is how the order is checked.
    g_randomState = state;
    std::vector<std::pair<int32_t, int32_t>> want;
    for (int n = 0; n < 4; ++n) {
        const int32_t speed = 100 + RandomBelow(80);
        const int32_t angle = aim + RandomBelow(32) - 16;
        // Adding 64, a quarter turn, to a sine index reads the cosine, hence vx. The index reaches
        // 319, so the table must extend beyond one turn. Multiplying before dividing keeps the
        // precision.
        want.push_back({angle, speed * g_sinTable[(angle & 255) + 64] / 256});
    }
    std::vector<std::pair<int32_t, int32_t>> got;
    for (int32_t i = 1; i < pool.Capacity(); ++i) {
        const EnemyRecord& b = pool.Record(i);
        // No age test is needed, since this is the first volley. Index order stands for spawn
        // order.
        if (b.type == 256) got.push_back({b.angle, b.vx});
    }
    EXPECT_EQ(got, want);
}

TEST_F(EnemyFireTest, SparkEmittersTakeOneDrawPerSpark) {
    struct Case {
        EnemyRecord spawn;
        int32_t sparks;
    };
    for (const Case& c : {Case{Spawn(24, 12000, 20000, 0, -100), 8}, Case{Spawn(26, 0, 0), 6}}) {
        pool.Init();
        pool.AddRecord(c.spawn);
        const uint64_t state = g_randomState;
        Frame(kPlayerX, kPlayerY);
        EXPECT_EQ(CountType(39), 1) << c.spawn.type;  // the first spark, at age 0
        // Starts at 1 because one frame has already run, 40 in all. That ends before the first
        // bullets of types 24 and 26, at ages 60 and 64, so only sparks can account for the draws.
        for (int i = 1; i < 40; ++i) Frame(kPlayerX, kPlayerY);
        EXPECT_EQ(DrawsBetween(state, g_randomState), c.sparks) << c.spawn.type;
    }
}

}  // namespace
