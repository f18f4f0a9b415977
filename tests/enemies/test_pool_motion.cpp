// Trajectories, hit circles and targets over a record's life, as the numbers of each type say.
#include "orlix/tables.h"
#include "tests/enemies/pool_fixture.h"

namespace {

class MotionTest : public PoolTest {
protected:
    const EnemyRecord& R(int32_t i = 0) { return pool.Record(i); }
    static EnemyRecord Make(int32_t type, int32_t x, int32_t y, int32_t z = 25600) {
        EnemyRecord r = kFreeRecord;
        r.type = type;
        r.x = x;
        r.y = y;
        r.z = z;
        r.hp = 10;
        return r;
    }
    bool HasEnemyCircle(int32_t owner) {
        for (int32_t i = 0; i < hits.enemyList->count; ++i)
            if (hits.enemyList->owner[i] == owner && hits.enemyList->kind[i] != 0) return true;
        return false;
    }
    int32_t BulletCircleRadius(int32_t owner) {
        for (int32_t i = 0; i < hits.bulletList->count; ++i)
            if (hits.bulletList->owner[i] == owner && hits.bulletList->kind[i] != 0)
                return hits.bulletList->radius[i];
        return -1;
    }
};

TEST_F(MotionTest, Type11DropsInWaitsAndFalls) {
    EnemyRecord r = Make(11, 12000, 0);
    r.ay = 5;
    pool.AddRecord(r);
    Frame();
    EXPECT_EQ(R().y, -1400);
    for (int32_t age = 1; age <= 79; ++age) Frame();
    EXPECT_EQ(R().y, 4999);
    for (int32_t age = 80; age <= 89; ++age) {
        Frame();
        EXPECT_EQ(R().y, 4999) << age;
    }
    Frame();
    EXPECT_EQ(R().y, 5004);
}

TEST_F(MotionTest, Type33ConvergesRestsAndRushesOut) {
    for (int32_t corner = 0; corner < 4; ++corner) {
        pool.Init();
        EnemyRecord r = Make(33, 0, 0);
        r.vx = 12000;
        r.vy = 8000;
        r.state = corner;
        pool.AddRecord(r);
        Frame();
        const int32_t sx = corner == 0 || corner == 3 ? 1 : -1;
        const int32_t sy = corner < 2 ? 1 : -1;
        EXPECT_EQ(R().x, 12000 + sx * 20000) << corner;
        EXPECT_EQ(R().y, 8000 + sy * 20000) << corner;
        EXPECT_TRUE(HasEnemyCircle(0));  // off the field and off the plane, it can be hit
    }
    for (int32_t age = 1; age < 200; ++age) {
        Frame();
        if (age >= 100) {
            EXPECT_EQ(R().x, 12000) << age;
            EXPECT_EQ(R().y, 8000) << age;
        }
    }
    for (int32_t age = 200; age < 218; ++age) {
        Frame();
        EXPECT_FALSE(HasEnemyCircle(0)) << age;
        EXPECT_EQ(draw.calls.front().rop, 9 + (217 - age) / 2);
    }
    const FrameResult last = Frame();
    EXPECT_EQ(R().type, -1);
    EXPECT_EQ(last.pressure, 0);
}

TEST_F(MotionTest, OrbitersArriveCircleAndLeave) {
    EnemyRecord r = Make(12, 0, 0, 30000);
    r.vz = -100;
    pool.AddRecord(r);
    int32_t turnsToPlane = 0;
    while (R().z != 25600) {
        Frame();
        ++turnsToPlane;
    }
    EXPECT_EQ(turnsToPlane, 44);
    while (R().age < 512) {
        Frame();
        ASSERT_EQ(R().z, 25600) << R().age;
    }
    Frame();  // age 512: turns away
    EXPECT_EQ(R().vz, -800);
    int32_t more = 0;
    while (R().type == 12) {
        Frame();
        ++more;
        if (R().type == 12) {
            EXPECT_GE(R().z, 8000);
        }
    }
    EXPECT_EQ(more, 23);  // 25600 - 800 * 23 = 7200: the turn it drops below 8000

    // Opposite phases stay on opposite sides of the centre.
    pool.Init();
    EnemyRecord a = Make(8, 0, 0);
    EnemyRecord b = a;
    b.state = 128;
    pool.AddRecord(a);
    pool.AddRecord(b);
    for (int f = 0; f < 300; ++f) {
        Frame();
        EXPECT_EQ(R(0).x - 12000, -(R(1).x - 12000)) << f;
        EXPECT_EQ(R(0).y - 12000, -(R(1).y - 12000)) << f;
        EXPECT_EQ(HasEnemyCircle(0), true);
    }
}

TEST_F(MotionTest, Type3StallsStopsFiringAndFalls) {
    EnemyRecord r = Make(3, 12000, 2000);
    r.vx = 2;
    r.ax = -1;
    r.age = 37;  // close to the first volley
    pool.AddRecord(r);
    Frame();  // vx 1
    Frame();  // vx 0: stalls at age 38, and its braking halves away
    EXPECT_EQ(R().vx, 0);
    EXPECT_EQ(R().ax, 0);
    EXPECT_EQ(R().ay, 10);
    for (int f = 0; f < 6; ++f) Frame();
    EXPECT_EQ(CountType(259), 0);  // the volley at ages 40-43 never came
    EXPECT_GT(R().vy, 0);
}

TEST_F(MotionTest, Type28LeavesPast26000) {
    EnemyRecord r = Make(28, 25900, 12000);
    r.vx = 100;
    pool.AddRecord(r);
    Frame();
    EXPECT_EQ(R().x, 26000);
    Frame();
    EXPECT_EQ(R().type, -1);
}

TEST_F(MotionTest, HomingShotSteersSpeedsUpAndEnds) {
    EnemyRecord target = Make(5, 12000, 2000);
    pool.AddRecord(target);  // index 0
    EnemyRecord shot = Make(131, 12000, 12000);
    shot.angle = 192;  // straight up, at the target
    shot.speed = 100;
    shot.state = 1;
    pool.AddRecord(shot);  // index 1
    Frame();
    EXPECT_EQ(R(1).angle, 187);  // pointing straight at it: turns by -5
    EXPECT_EQ(CountType(269), 1);
    EXPECT_EQ(CountType(132), 1);
    for (int32_t age = 1; age <= 23; ++age) {
        Frame();
        EXPECT_EQ(CountType(269), age < 17 ? 1 : 0);  // the launch ring only once
    }
    EXPECT_EQ(R(1).speed, 420);
    Frame();
    EXPECT_EQ(R(1).speed, 420);

    // The target's record becomes a bullet: the shot loses it and keeps its heading.
    pool.Record(0).type = 256;
    const int32_t heading = R(1).angle;
    Frame();
    EXPECT_EQ(R(1).state, 0);
    EXPECT_EQ(R(1).angle, heading);

    // A target with no hit points left is lost as well; a target index off the pool is no target.
    pool.Record(0).type = 5;
    pool.Record(0).hp = 0;
    pool.Record(1).state = 1;
    Frame();
    EXPECT_EQ(R(1).state, 0);
    pool.Record(1).state = 5000;
    Frame();
    EXPECT_EQ(R(1).state, 0);

    // Removed at age 400 before it moves.
    pool.Record(1).age = 400;
    pool.Record(1).x = 12000;
    Frame();
    EXPECT_EQ(R(1).type, -1);
}

TEST_F(MotionTest, StraightShotEdges) {
    struct Case {
        int32_t y;
        bool stays;
    };
    for (const Case c : {Case{-101, false}, Case{-100, true}, Case{25000, true}, Case{25001, false}}) {
        pool.Init();
        pool.AddBulletEx(12000, c.y, 256, 192, 0, 128, 0, 3);
        Frame();
        EXPECT_EQ(R().type == 128, c.stays) << c.y;
        EXPECT_EQ(hits.shotList->count, 1);  // registered in its last frame too
        EXPECT_EQ(draw.calls.at(0).pattern, 555);
    }
}

TEST_F(MotionTest, CommonBulletReflectsAndChangesLook) {
    g_config.ref = 2;
    pool.AddBullet(23900, 12000, 25600, 0, 256, 256, 0);  // flies right at 256 a frame
    std::vector<int32_t> looks;
    for (int f = 0; f < 200 && R().type == 256; ++f) {
        Frame();
        for (const RecordedDraw& c : draw.calls)
            if (c.op == "PutPerspective") looks.push_back(c.pattern < 1095 ? 0 : 1);
    }
    // Reflects off the right edge, then the left edge, then leaves.
    ASSERT_GE(looks.size(), 3u);
    EXPECT_EQ(looks.front(), 1);
    EXPECT_EQ(looks.back(), 0);

    // Without reflections left it stays at 25000 and goes at 25001.
    for (const int32_t x : {25001, 25000}) {
        pool.Init();
        pool.AddBulletV(x, 12000, 25600, 0, 0, 0, 256, 0, 0);
        Frame();
        EXPECT_EQ(R().type == 256, x == 25000) << x;
    }
    EXPECT_EQ(BulletCircleRadius(0), 400);
    g_config.bulletHitRadius = 650;  // read each frame
    Frame();
    EXPECT_EQ(BulletCircleRadius(0), 650);
}

TEST_F(MotionTest, FallingBulletReachesTerminalSpeed) {
    pool.AddBulletVA(12000, 1000, 25600, 64, 0, -100, 0, 5, 262, 0, 0);
    int32_t f = 0;
    while (R().vy < 350 && f++ < 200) Frame();
    EXPECT_EQ(R().vy, 350);
    Frame();  // 355 would pass the limit: held at 350 with the acceleration gone
    EXPECT_EQ(R().vy, 350);
    EXPECT_EQ(R().ay, 0);
    Frame();
    EXPECT_EQ(R().vy, 350);
}

TEST_F(MotionTest, ChargingOrbSitsStillAndCannotHit) {
    EnemyRecord orb = Make(267, 12000, 12000);
    orb.vx = 300;
    pool.AddRecord(orb);
    for (int32_t age = 0; age < 80; ++age) {
        Frame();
        EXPECT_EQ(R().x, 12000) << age;
        EXPECT_EQ(BulletCircleRadius(0), -1) << age;
    }
    Frame();
    EXPECT_EQ(R().x, 12300);
    EXPECT_EQ(BulletCircleRadius(0), 4000);
}

TEST_F(MotionTest, BeamHasOneHittingSegment) {
    // A beam running right: each segment places the next one a velocity step ahead at age 1.
    pool.AddAccelBullet(2000, 12000, 25600, 0, 600, 257, 0, 0);
    int32_t hitting = 0;
    for (int f = 0; f < 30; ++f) {
        Frame();
        hitting += hits.bulletList->count;
    }
    EXPECT_EQ(hitting, 11);  // the first segment, for each of its 11 frames
    EXPECT_GT(CountType(257), 0);
}

TEST_F(MotionTest, BlastRegistersOnlyInsideTheOpenField) {
    for (const int32_t x : {0, 1, 23999, 24000}) {
        pool.Init();
        pool.AddStatic(x, 12000, 25600, 258, 0);
        const FrameResult r = Frame();
        EXPECT_EQ(BulletCircleRadius(0) == 1200, x > 0 && x < 24000) << x;
        EXPECT_EQ(r.multiplier, 1);
        Frame();
        EXPECT_EQ(R().type, -1);
    }
}

TEST_F(MotionTest, SparksSlowDownAndEndWhenAVelocityReachesZero) {
    EnemyRecord s = Make(252, 12000, 12000);
    s.vx = 5;
    s.vy = 1000;
    pool.AddRecord(s);
    Frame();
    EXPECT_EQ(R().vx, 4);
    Frame();
    EXPECT_EQ(R().vx, 3);
    Frame();
    Frame();
    EXPECT_EQ(R().vx, 1);
    Frame();
    EXPECT_EQ(R().type, -1);
}

TEST_F(MotionTest, CubesRiseFallAndAreCollectable) {
    pool.AddDrop(12000, 12000, 25600, 516, 0);
    // Up for 20 turns (the last at speed 0), falling from the 21st.
    int32_t turns = 0;
    while (true) {
        const int32_t y = R().y;
        Frame();
        ++turns;
        if (R().y > y) break;
    }
    EXPECT_EQ(turns, 21);
    while (R().vy < 300) Frame();
    Frame();
    EXPECT_EQ(R().vy, 300);
    EXPECT_EQ(R().ay, 0);
    EXPECT_EQ(hits.bulletList->kind[0], 516);
    EXPECT_EQ(hits.bulletList->radius[0], 1600);
    for (const int32_t y : {24000, 24001}) {
        pool.Init();
        pool.AddMover(12000, y, 0, 0, 0, 0, 25600, 512, 0);
        Frame();
        EXPECT_EQ(R().type == 512, y == 24000) << y;
        EXPECT_EQ(hits.bulletList->kind[0], 512);
    }
}

TEST_F(MotionTest, Type25InStateZeroEmitsNoParticles) {
    for (const int32_t state : {0, 1}) {
        pool.Init();
        EnemyRecord r = Make(25, 12000, 2000, 25000);
        r.vy = 40;
        r.state = state;
        pool.AddRecord(r);
        int32_t particles = 0;
        for (int f = 0; f < 100; ++f) {
            Frame();
            particles = std::max(particles, CountType(38));
        }
        EXPECT_EQ(particles > 0, state == 1) << state;
    }
}

}  // namespace
