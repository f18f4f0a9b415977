// The pool's storage and its spawn family: which fields each operation sets, where records go.
#include <functional>

#include "orlix/tables.h"
#include "tests/enemies/pool_fixture.h"

namespace {

using Fields = std::vector<std::pair<int32_t EnemyRecord::*, int32_t>>;

// Builds the full expected record from the few fields a row names. Everything else keeps its
// kFreeRecord value, so a spawn that sets a field its row does not list fails too. Type starts at
// 0 because the free value, -1, would mark the record as unused.
EnemyRecord Expect(const Fields& set) {
    EnemyRecord r = kFreeRecord;
    r.type = 0;
    for (auto& [field, value] : set) r.*field = value;
    return r;
}

// Walks both records as 21 consecutive int32_t values starting at x. This relies on x being the
// first field and on the fields lying next to each other with the same type; a field added to
// EnemyRecord needs the 21 raised, or it goes unchecked. The index in the message is the field's
// position counted from x.
void ExpectRecord(const EnemyRecord& got, const EnemyRecord& want, const std::string& what) {
    const int32_t* g = &got.x;
    const int32_t* w = &want.x;
    for (int i = 0; i < 21; ++i) EXPECT_EQ(g[i], w[i]) << what << ": field " << i;
}

// Runs each spawn call into a prepared pool and compares the whole record. The ref of 3 is there
// for AddBullet, whose row expects it in state although no argument passes it.
TEST_F(PoolTest, EachSpawnOperationSetsItsFields) {
    g_config.ref = 3;
    // Angles have 256 steps to a turn, and the cosine is read from the sine table 64 entries
    // further on. Angle 300 wraps to index 44 for the lookup, while the AddBullet row still
    // expects the unwrapped 300 in the angle field.
    const int32_t c40 = g_sinTable[40 + 64], s40 = g_sinTable[40];
    const int32_t c300 = g_sinTable[(300 & 255) + 64], s300 = g_sinTable[300 & 255];
    // The direction opposite to 40: 40 - 128 is -88, which the mask turns into 168. AddSpark uses
    // it for an acceleration against the launch direction.
    const int32_t cBack = g_sinTable[((40 - 128) & 255) + 64], sBack = g_sinTable[(40 - 128) & 255];
    using R = EnemyRecord;
    struct Case {
        const char* name;
        std::function<void(VumiEnemy&)> spawn;
        Fields want;
        bool counts;
    };
    // The expected values repeat the integer arithmetic in its exact order, multiplying before
    // dividing, because another order would truncate differently. In the AddAccelShot row the
    // heading is 40 but the angle field gets the separate argument 17. AddSpark adds 256 to the
    // sine before scaling, which shifts vy toward positive y. In AddAccelBullet the signed state
    // scales the acceleration, so -2 works against the velocity.
    const Case cases[] = {
        {"AddFlash",
         [](VumiEnemy& p) { p.AddFlash(1, 2, 3, 4); },
         {{&R::x, 1}, {&R::y, 2}, {&R::z, 3}, {&R::type, 263}, {&R::param, 4}},
         true},
        {"AddDrop",
         [](VumiEnemy& p) { p.AddDrop(1, 2, 3, 512, 9); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 3},
          {&R::vy, -100},
          {&R::ay, 5},
          {&R::type, 512},
          {&R::param, 9},
          {&R::hp, 32}},
         true},
        {"AddMover",
         [](VumiEnemy& p) { p.AddMover(1, 2, 10, 20, 3, 4, 5, 77, 6); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 5},
          {&R::vx, 10},
          {&R::vy, 20},
          {&R::ax, 3},
          {&R::ay, 4},
          {&R::type, 77},
          {&R::param, 6},
          {&R::hp, 32}},
         true},
        {"AddStatic",
         [](VumiEnemy& p) { p.AddStatic(1, 2, 3, 255, 256); },
         {{&R::x, 1}, {&R::y, 2}, {&R::z, 3}, {&R::type, 255}, {&R::param, 256}, {&R::hp, 32}},
         true},
        {"AddAccelShot",
         [](VumiEnemy& p) { p.AddAccelShot(1, 2, 3, 40, 90, 2, 17); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 3},
          {&R::vx, 90 * c40 / 256},
          {&R::vy, 90 * s40 / 256},
          {&R::ax, c40 / 64},
          {&R::ay, s40 / 64},
          {&R::angle, 17},
          {&R::type, 260},
          {&R::state, 2},
          {&R::hp, 32}},
         true},
        {"AddBullet",
         [](VumiEnemy& p) { p.AddBullet(1, 2, 3, 300, 150, 256, 5); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 3},
          {&R::vx, 150 * c300 / 256},
          {&R::vy, 150 * s300 / 256},
          {&R::angle, 300},
          {&R::type, 256},
          {&R::param, 5},
          {&R::state, 3},
          {&R::hp, 32}},
         true},
        {"AddBulletEx",
         [](VumiEnemy& p) { p.AddBulletEx(1, 2, 3, 40, 1000, 128, 0, 6); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 3},
          {&R::vx, 1000 * c40 / 256},
          {&R::vy, 1000 * s40 / 256},
          {&R::angle, 40},
          {&R::type, 128},
          {&R::state, 6},
          {&R::hp, 32}},
         true},
        {"AddBulletV",
         [](VumiEnemy& p) { p.AddBulletV(1, 2, 3, 40, -7, 8, 259, 4, 1); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 3},
          {&R::vx, -7},
          {&R::vy, 8},
          {&R::angle, 40},
          {&R::type, 259},
          {&R::param, 4},
          {&R::state, 1},
          {&R::hp, 32}},
         true},
        {"AddBulletVA",
         [](VumiEnemy& p) { p.AddBulletVA(1, 2, 3, 40, -7, 8, 9, -10, 262, 4, 1); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 3},
          {&R::vx, -7},
          {&R::vy, 8},
          {&R::ax, 9},
          {&R::ay, -10},
          {&R::angle, 40},
          {&R::type, 262},
          {&R::param, 4},
          {&R::state, 1},
          {&R::hp, 32}},
         true},
        {"AddSpark",
         [](VumiEnemy& p) { p.AddSpark(1, 2, 3, 40, 120, 1); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 3},
          {&R::vx, 120 * c40 / 128},
          {&R::vy, 120 * (s40 + 256) / 128},
          {&R::ax, cBack / 64},
          {&R::ay, sBack / 64},
          {&R::angle, 40},
          {&R::type, 252},
          {&R::state, 1},
          {&R::hp, 32}},
         true},
        {"AddAccelBullet",
         [](VumiEnemy& p) { p.AddAccelBullet(1, 2, 3, 40, 200, 257, 7, -2); },
         {{&R::x, 1},
          {&R::y, 2},
          {&R::z, 3},
          {&R::vx, 200 * c40 / 256},
          {&R::vy, 200 * s40 / 256},
          {&R::ax, c40 * -2 * 10 / 256},
          {&R::ay, s40 * -2 * 10 / 256},
          {&R::angle, 40},
          {&R::type, 257},
          {&R::param, 7},
          {&R::state, -2},
          {&R::speed, 200},
          {&R::hp, 32}},
         true},
    };
    for (const Case& c : cases) {
        pool.Init();
        // A hole at index 1 of an otherwise used front: the lowest free record is taken.
        pool.AddStatic(0, 0, 0, 600, 0);
        pool.AddStatic(0, 0, 0, 601, 0);
        pool.AddStatic(0, 0, 0, 602, 0);
        // Leaves records 0 and 2 in use and 1 free, so a spawn that merely appended would land on
        // 3 and fail.
        pool.Remove(1);
        const int32_t before = pool.ActiveCount();
        c.spawn(pool);
        ExpectRecord(pool.Record(1), Expect(c.want), c.name);
        EXPECT_EQ(pool.ActiveCount(), before + (c.counts ? 1 : 0)) << c.name;
        // Record 3 is the next free one after the hole; it must stay free, which shows that the
        // call created a single record.
        EXPECT_EQ(pool.Record(3).type, -1) << c.name;
    }
}

// Predicts the random angle by drawing once from a known seed, then seeding again so that
// AddDebris meets the same number. The saved state serves the full-pool half of the test.
TEST_F(PoolTest, DebrisDrawsItsAngleOnlyOnceARecordIsFree) {
    RandomSeed(99);
    const uint64_t seeded = g_randomState;
    const int32_t r = RandomBelow(256);
    RandomSeed(99);
    pool.AddDebris(100, 200, 300, 64, 32, 10, 2);
    const EnemyRecord& d = pool.Record(0);
    EXPECT_EQ(d.type, 513);
    EXPECT_EQ(d.angle, r);
    // The offset of 10 enters only the x terms, so vx and vy come from slightly different angles.
    // The accelerations use the opposite direction, and the speed arguments 64 and 32 are added
    // before the division by 64.
    EXPECT_EQ(d.vx, g_sinTable[((r + 10) & 255) + 64] * 64 / 128);
    EXPECT_EQ(d.vy, g_sinTable[r & 255] * 32 / 128);
    EXPECT_EQ(d.ax, (g_sinTable[((r + 10 - 128) & 255) + 64] + 64) / 64);
    EXPECT_EQ(d.ay, (g_sinTable[(r - 128) & 255] + 32) / 64);
    EXPECT_EQ(d.hp, 0);
    EXPECT_EQ(d.state, 2);

    // A full pool: no record, no draw.
    VumiEnemy tiny(VumiPoolServices{&draw, &hits, nullptr, nullptr, &flags}, 1);
    tiny.AddStatic(0, 0, 0, 600, 0);
    // Puts the generator back to the saved state, so that even one draw by the dropped call would
    // show in the comparison below.
    RandomSeed(99);
    tiny.AddDebris(0, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(g_randomState, seeded);
    EXPECT_EQ(tiny.ActiveCount(), 1);
}

// Tries five different ways in on a pool of two used records. Callers get no sign of the failure,
// so the test looks at the count and at the types of the two records.
TEST_F(PoolTest, AFullPoolDropsEverySpawnSilently) {
    VumiEnemy tiny(VumiPoolServices{&draw, &hits, nullptr, nullptr, &flags}, 2);
    tiny.AddStatic(1, 1, 1, 600, 0);
    tiny.AddStatic(2, 2, 2, 601, 0);
    // Copies, not references: a reference would follow an overwritten record and the comparison
    // would always hold.
    const EnemyRecord r0 = tiny.Record(0), r1 = tiny.Record(1);
    tiny.AddBullet(0, 0, 0, 0, 100, 256, 0);
    tiny.AddBoss(0, 0, 1000, 0);
    tiny.AddRecord(Scheduled(3, 0, 0));
    tiny.AddChild(0, 0, 0, 10, 0, 1011, 0);
    tiny.AddFlash(0, 0, 0, 0);
    EXPECT_EQ(tiny.ActiveCount(), 2);
    EXPECT_EQ(tiny.Record(0).type, r0.type);
    EXPECT_EQ(tiny.Record(1).type, r1.type);
}

// Passes the same position, 3456 and 7890, for each type. The types from 1000 to 1065 ignore it
// and take a fixed start, while 261 keeps it and gets no hp.
TEST_F(PoolTest, BossStartValues) {
    using R = EnemyRecord;
    struct Case {
        int32_t type;
        Fields want;
    };
    // In the rows for 1030, 1045, 1050 and 1065, ax and ay repeat the start position, so for these
    // types they are not accelerations at the start. Where hp is listed, maxHp equals it.
    const Case cases[] = {
        {1000,
         {{&R::x, 12000},
          {&R::y, 0},
          {&R::z, 25000},
          {&R::vy, 750},
          {&R::ay, -50},
          {&R::hp, 6000},
          {&R::maxHp, 6000}}},
        {1010,
         {{&R::x, 12000}, {&R::y, 6000}, {&R::z, 12800}, {&R::vz, 640}, {&R::hp, 7000}, {&R::maxHp, 7000}}},
        {1020, {{&R::x, 12000}, {&R::y, 6000}, {&R::z, 25600}, {&R::hp, 10000}, {&R::maxHp, 10000}}},
        {1030,
         {{&R::x, 12000},
          {&R::y, 6000},
          {&R::z, 25600},
          {&R::ax, 12000},
          {&R::ay, 6000},
          {&R::hp, 15000},
          {&R::maxHp, 15000}}},
        {1045,
         {{&R::x, 12000},
          {&R::y, 7000},
          {&R::z, 25600},
          {&R::ax, 12000},
          {&R::ay, 7000},
          {&R::hp, 20000},
          {&R::maxHp, 20000}}},
        {1050,
         {{&R::x, 12000},
          {&R::y, 12000},
          {&R::z, 25600},
          {&R::ax, 12000},
          {&R::ay, 12000},
          {&R::hp, 30000},
          {&R::maxHp, 30000}}},
        {1065,
         {{&R::x, 12000},
          {&R::y, 7000},
          {&R::z, 25600},
          {&R::ax, 12000},
          {&R::ay, 7000},
          {&R::hp, 20000},
          {&R::maxHp, 20000}}},
        {261, {{&R::x, 3456}, {&R::y, 7890}}},
    };
    for (const Case& c : cases) {
        pool.Init();
        pool.AddBoss(3456, 7890, c.type, 5);
        // Copied because the table is const; type and param are then added here, as they follow
        // the same rule in each row.
        Fields want = c.want;
        want.push_back({&R::type, c.type});
        want.push_back({&R::param, 5});
        ExpectRecord(pool.Record(0), Expect(want), std::to_string(c.type));
        // Holds for 1010 too, although it brings parts with it: those are not counted.
        EXPECT_EQ(pool.ActiveCount(), 1) << c.type;
    }
}

// The static record pushes the boss to index 1. The parts' param of 1 is then clearly the boss's
// index and not a field left at zero. Live counts the static, the boss and eight parts, 10 in all,
// while ActiveCount sees only the first two.
TEST_F(PoolTest, Boss1010BringsEightPartsAndCountsOne) {
    pool.AddStatic(0, 0, 0, 600, 0);
    pool.AddBoss(0, 0, 1010, 0);
    EXPECT_EQ(pool.ActiveCount(), 2);
    EXPECT_EQ(Live(), 10);
    for (int32_t k = 0; k < 8; ++k) {
        const EnemyRecord& part = pool.Record(2 + k);
        EXPECT_EQ(part.type, 1011);
        EXPECT_EQ(part.hp, 1000);
        EXPECT_EQ(part.state, k);
        EXPECT_EQ(part.param, 1);
        // The parts take over the boss's position but not its motion: the boss starts with a vz of
        // 640, the parts with 0.
        EXPECT_EQ(part.x, 12000);
        EXPECT_EQ(part.y, 6000);
        EXPECT_EQ(part.z, 12800);
        EXPECT_EQ(part.vz, 0);
    }
}

// Uses a pool of six with holes at 1 and 4, so the order of the search decides which hole a child
// gets. From parent 2 it passes 3 and takes 4; from parent 5 it goes on to 0 and takes 1.
TEST_F(PoolTest, AddChildSearchesAfterItsParentAndWrapsRound) {
    VumiEnemy small(VumiPoolServices{&draw, &hits, nullptr, nullptr, &flags}, 6);
    for (int i = 0; i < 6; ++i) small.AddStatic(100 * i, 0, 0, 600 + i, 0);
    small.Remove(1);
    small.Remove(4);
    struct Case {
        int32_t parent, want;
    };
    // Parent 2 finds 4 before 1; parent 5 (the last index) wraps round to 1; then nothing is left.
    for (const Case c : {Case{2, 4}, Case{5, 1}}) {
        small.AddChild(7, 7, 7, 50, 3, 1011, c.parent);
        const EnemyRecord& child = small.Record(c.want);
        EXPECT_EQ(child.type, 1011) << c.parent;
        EXPECT_EQ(child.param, c.parent);
        EXPECT_EQ(child.x, 100 * c.parent);  // the parent's position, not the arguments
        EXPECT_EQ(child.state, 3);
        EXPECT_EQ(child.hp, 50);
    }
    EXPECT_EQ(small.ActiveCount(), 4);  // children do not count
    // The pool is full by now, so none of the three calls can place a child. The last two also
    // name parents just outside the valid indices 0 to 5.
    small.AddChild(0, 0, 0, 1, 0, 1011, 0);
    small.AddChild(0, 0, 0, 1, 0, 1011, -1);
    small.AddChild(0, 0, 0, 1, 0, 1011, 6);
    for (int i = 0; i < 6; ++i) EXPECT_NE(small.Record(i).type, -1);
}

// Hands in a maxHp of 1 with an hp of 40 to show that AddRecord replaces maxHp with hp. The
// expected record is the same one with only that field changed.
TEST_F(PoolTest, AddRecordKeepsEveryFieldSetsMaxHpAndCountsTheGroup) {
    EnemyRecord r = Scheduled(3, 100, 200);
    r.hp = 40;
    r.maxHp = 1;
    r.counter = 7;
    r.group = 5;
    pool.AddRecord(r);
    r.maxHp = 40;
    ExpectRecord(pool.Record(0), r, "scheduled");
    EXPECT_EQ(flags.GetCount(5), 1);
    // Records added this way are tallied by group, not in ActiveCount.
    EXPECT_EQ(pool.ActiveCount(), 0);
    pool.AddRecord(r);
    EXPECT_EQ(flags.GetCount(5), 2);
    r.group = 0;
    pool.AddRecord(r);
    // Group 0 stands for no group: GetCount gives -1 here, not a count of 1.
    EXPECT_EQ(flags.GetCount(0), -1);
}

// Cancelling turns types 256, 259 and 262 into 265 in place and leaves 257 and 258 alone. The
// later steps depend on the indices left by the earlier ones, so their order matters.
TEST_F(PoolTest, RemoveCancelAndFindUnaimedLaser) {
    pool.AddBullet(0, 0, 0, 0, 0, 256, 0);
    pool.AddBullet(0, 0, 0, 0, 0, 257, 0);
    pool.AddBullet(0, 0, 0, 0, 0, 258, 0);
    pool.AddBullet(0, 0, 0, 0, 0, 259, 0);
    pool.AddBullet(0, 0, 0, 0, 0, 262, 0);
    // A nonzero age, so that the check for 0 after the cancel proves a reset.
    pool.Record(0).age = 9;
    pool.CancelBullets();
    const int32_t want[] = {265, 257, 258, 265, 265};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pool.Record(i).type, want[i]) << i;
    EXPECT_EQ(pool.Record(0).age, 0);

    pool.Remove(2);
    EXPECT_EQ(pool.ActiveCount(), 4);
    // Removing restores all fields to their free values, not just the type.
    ExpectRecord(pool.Record(2), kFreeRecord, "removed");
    pool.Remove(2);  // already free: nothing to count
    // One below the first index and, with 2048 next, one past the last; both must leave the count
    // at 4.
    pool.Remove(-1);
    pool.Remove(2048);
    EXPECT_EQ(pool.ActiveCount(), 4);

    EnemyRecord laser = kFreeRecord;
    laser.type = 131;
    // Lands in the hole left by Remove(2). With 0 to 4 then in use, the next two go to 5 and 6.
    pool.AddRecord(laser);  // index 2
    laser.state = 4;
    pool.AddRecord(laser);  // index 5, aimed
    laser.state = 0;
    pool.AddRecord(laser);  // index 6
    // The index is both input and output: the search begins at it and leaves the found index
    // there. To go on, a caller must step past the hit, as 3 does after 2. When nothing is found
    // the result is null and the index ends at the capacity, 2048.
    int32_t from = 0;
    EXPECT_EQ(pool.FindUnaimedLaser(&from), &pool.Record(2));
    EXPECT_EQ(from, 2);
    from = 3;
    EXPECT_EQ(pool.FindUnaimedLaser(&from), &pool.Record(6));
    from = 7;
    EXPECT_EQ(pool.FindUnaimedLaser(&from), nullptr);
    EXPECT_EQ(from, 2048);
}

// State holds the number of reflections left, and each one used takes 1 off. Beyond the far edge
// at 24000 the position is set to the edge, so 24150 becomes 24000; below 0 it is mirrored, so
// -150 becomes 150. The vertical edge check uses up its reflection before the horizontal one.
TEST_F(PoolTest, Bounce) {
    struct Case {
        // The first five are the values before the call; the w fields are the same five
        // afterwards.
        int32_t x, y, vx, vy, state;
        int32_t wx, wy, wvx, wvy, wstate;
    };
    const Case cases[] = {
        {100, 24150, 5, 30, 1, 100, 24000, 5, -30, 0},  // far edge: set to the edge
        {100, -150, 5, -30, 1, 100, 150, 5, 30, 0},     // near edge: mirrored
        {24500, 100, 40, 5, 2, 24000, 100, -40, 5, 1}, {-20, 100, -40, 5, 2, 20, 100, 40, 5, 1},
        {-20, 24010, -4, 3, 2, 20, 24000, 4, -3, 0},    // a corner takes two reflections
        {-20, 24010, -4, 3, 1, -20, 24000, -4, -3, 0},  // one left: only the vertical one
        {-20, 24010, -4, 3, 0, -20, 24010, -4, 3, 0},   // none left
        {24000, 0, 4, 3, 1, 24000, 0, 4, 3, 1},         // on the edges is inside
    };
    for (const Case& c : cases) {
        EnemyRecord r = kFreeRecord;
        r.x = c.x, r.y = c.y, r.vx = c.vx, r.vy = c.vy, r.state = c.state;
        pool.Bounce(&r);
        EXPECT_EQ(r.x, c.wx) << c.x << "," << c.y;
        EXPECT_EQ(r.y, c.wy) << c.x << "," << c.y;
        EXPECT_EQ(r.vx, c.wvx) << c.x << "," << c.y;
        EXPECT_EQ(r.vy, c.wvy) << c.x << "," << c.y;
        EXPECT_EQ(r.state, c.wstate) << c.x << "," << c.y;
    }
}

// Fires one bullet under each setting and looks only after both: changing ref to 0 must not reach
// back to the first bullet, which keeps its 2.
TEST_F(PoolTest, BulletCarriesTheReflectionSettingOfTheMomentItWasFired) {
    g_config.ref = 2;
    pool.AddBullet(0, 0, 0, 0, 100, 256, 0);
    g_config.ref = 0;
    pool.AddBullet(0, 0, 0, 0, 100, 256, 0);
    EXPECT_EQ(pool.Record(0).state, 2);
    EXPECT_EQ(pool.Record(1).state, 0);
}

}  // namespace
