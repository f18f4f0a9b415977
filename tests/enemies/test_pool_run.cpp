// The run frame: turn order, counts, the one fire sound, and where records go by type.
#include "tests/enemies/pool_fixture.h"

namespace {

TEST_F(PoolTest, EmptyPoolFrame) {
    const FrameResult r = Frame();
    EXPECT_EQ(r.kills, 0);
    EXPECT_EQ(r.timeDelta, -25);
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.pressure, 0);
    EXPECT_EQ(r.multiplier, 0);
    EXPECT_TRUE(pool.sounds.empty());
    EXPECT_TRUE(draw.calls.empty());
}

TEST_F(PoolTest, ThreeEnemiesFiringInOneFrameMakeOneSound) {
    for (int i = 0; i < 3; ++i) pool.AddRecord(Scheduled(5, 4000 + 4000 * i, 2000));
    for (int f = 0; f < 20; ++f) Frame();
    EXPECT_TRUE(pool.sounds.empty());
    const FrameResult r = Frame();  // age 20: each fires a ring of 8
    EXPECT_EQ(pool.sounds, std::vector<int32_t>{12});
    EXPECT_EQ(r.pressure, 3);
    EXPECT_EQ(r.multiplier, 3 + 24);  // the new bullets ran in the same pass and count as targets
}

TEST_F(PoolTest, CountsOfEnemiesBulletsAndEffects) {
    pool.AddRecord(Scheduled(5, 4000, 2000));         // enemy: 1 pressure, 1 target
    pool.AddBullet(5000, 5000, 25600, 0, 0, 256, 0);  // bullet: 1 target (its flare counts nothing)
    pool.AddRecord(Scheduled(1, 5000, 5000));         // effect: nothing
    pool.AddRecord(Scheduled(5, 40000, 2000));        // outside: freed before it counts
    const FrameResult r = Frame();
    EXPECT_EQ(r.pressure, 1);
    EXPECT_EQ(r.multiplier, 2);
    EXPECT_EQ(CountType(5), 1);
}

TEST_F(PoolTest, RecordsSpawnedAboveTheRunningIndexMoveInTheSamePass) {
    EnemyRecord inert = kFreeRecord;
    inert.type = 130;
    EnemyRecord shooter = Scheduled(5, 12000, 2000);
    shooter.age = 20;  // fires its ring this turn
    struct Case {
        int32_t shooterAt, freeAt, wantAge;
    };
    // Above the shooter the bullet takes its first turn at once; below it, next frame.
    for (const Case c : {Case{10, 11, 1}, Case{12, 3, 0}}) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) pool.Record(i) = inert;
        pool.Record(c.shooterAt) = shooter;
        pool.Record(c.freeAt) = kFreeRecord;
        Frame();
        EXPECT_EQ(pool.Record(c.freeAt).type, 256) << c.freeAt;
        EXPECT_EQ(pool.Record(c.freeAt).age, c.wantAge) << c.freeAt;
    }
}

TEST_F(PoolTest, TypesWithoutABehaviourOnlyAge) {
    const int32_t types[] = {130, 133, 7, 1054, 1167, 2047, 4000};
    for (const int32_t type : types) {
        EXPECT_EQ(BehaviourOf(type), nullptr) << type;
        pool.AddStatic(100, 100, 0, type, 0);
    }
    for (int f = 0; f < 3; ++f) {
        const FrameResult r = Frame();
        EXPECT_EQ(r.pressure, 0);
        EXPECT_EQ(r.multiplier, 0);
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pool.Record(i).age, 3) << i;
        EXPECT_EQ(pool.Record(i).counter, 3) << i;
    }
    EXPECT_EQ(pool.Record(0).x, 100);  // only aged
    EXPECT_TRUE(draw.calls.empty());
    EXPECT_TRUE(pool.sounds.empty());
}

TEST_F(PoolTest, TheAimIsTakenBeforeTheRecordMoves) {
    // Type 53 draws itself turned toward the aim of the start of its turn.
    EnemyRecord r = Scheduled(53, 12000, 2000);
    r.vx = 3000;  // a large step: the aim after moving would differ
    r.vy = 40;
    pool.AddRecord(r);
    Frame(12000, 22000);
    ASSERT_FALSE(draw.calls.empty());
    EXPECT_EQ(draw.calls[0].op, "PutRotatePerspective");
    EXPECT_EQ(draw.calls[0].angle, Direction(0, 20000) + 64);
}

}  // namespace
