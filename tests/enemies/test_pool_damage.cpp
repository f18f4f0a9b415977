// Hits, deaths and scoring: what every type leaves behind when it is destroyed.
#include <cstring>

#include "orlix/tables.h"
#include "tests/enemies/pool_fixture.h"

namespace {

// Compares only the first pending entries, so text left in the queue beyond that count is not
// taken for a queued line.
bool KeyEnemyLineQueued() {
    for (int32_t i = 0; i < g_console.pending; ++i) {
        if (std::strcmp(g_console.queue[i].text, "- Info : KeyEnemy Cleared. -") == 0) return true;
    }
    return false;
}

TEST_F(PoolTest, DestroyFateOfEveryKindOfType) {
    struct Case {
        int32_t type;
        int32_t group;     // the group's count is 1 before the death
        int32_t wantType;  // -1: freed
        int32_t score, kills, time;
        bool sound;
        int32_t popup;  // pop-up type, 0: none
        bool keyLine;
        int32_t sparks;
        bool cancels;
    };
    // Types 1041 and 1025 belong to a group as 127 does, yet expect no key line: their records
    // stay in use under a new type instead of being freed.
    const Case cases[] = {
        {3, 0, -1, 500, 1, 250, true, 898, false, 0, false},
        {127, 7, -1, 500, 1, 250, true, 898, true, 0, false},
        {256, 0, -1, 10, 0, 0, false, 0, false, 3, false},
        {257, 0, -1, 10, 0, 0, false, 0, false, 3, false},
        {259, 0, -1, 10, 0, 0, false, 0, false, 3, false},
        {258, 0, -1, 0, 0, 0, false, 0, false, 0, false},
        {262, 0, -1, 0, 0, 0, false, 0, false, 0, false},
        {128, 0, -1, 0, 0, 0, false, 0, false, 2, false},
        {131, 0, -1, 0, 0, 0, false, 0, false, 2, false},
        {132, 0, -1, 0, 0, 0, false, 0, false, 0, false},
        {134, 0, 134, 0, 0, 0, false, 0, false, 0, false},
        {267, 0, 267, 0, 0, 0, false, 0, false, 0, false},
        {512, 0, -1, 0, 0, 0, false, 0, false, 0, false},
        {1000, 0, 1100, 500, 0, 0, false, 897, false, 0, true},
        {1050, 0, 1150, 500, 0, 0, false, 897, false, 0, true},
        {1036, 0, 1136, 500, 0, 0, false, 897, false, 0, false},
        {1051, 0, 1151, 500, 0, 0, false, 897, false, 0, false},
        {1041, 9, 1141, 500, 0, 250, true, 897, false, 0, true},
        {1025, 9, 1125, 0, 1, 250, true, 0, false, 0, true},
        {1035, 0, 1135, 0, 1, 250, true, 0, false, 0, true},
        {1021, 0, -1, 0, 0, 0, true, 0, false, 0, false},
        {1011, 0, -1, 0, 0, 0, false, 0, false, 0, false},
        {1100, 0, 1100, 0, 0, 0, false, 0, false, 0, false},
        {1165, 0, 1165, 0, 0, 0, false, 0, false, 0, false},
        {1111, 0, -1, 0, 0, 0, false, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        // Pool, flags, console and sound list are shared by all the cases. Without clearing them,
        // a line or sound from one row would still be there when the next is checked.
        pool.Init();
        flags.Reset();
        g_console.Clear();
        pool.sounds.clear();
        // Type 262 serves as the witness for cancelling: a row with cancels set expects exactly
        // this one bullet to have become type 265.
        pool.AddBullet(500, 500, 25600, 0, 0, 262, 0);  // index 0: a bullet in flight
        EnemyRecord r = Scheduled(c.type, 6000, 7000);
        r.hp = 50;
        // A non-zero state makes the later check meaningful: a record that stays in use must be
        // back at 0, except type 134, which keeps the 3.
        r.state = 3;
        r.group = c.group;
        pool.AddRecord(r);  // index 1
        const int32_t liveBefore = pool.ActiveCount();
        const FrameResult got = pool.Destroy(1, 1, 3, 4);
        const std::string what = std::to_string(c.type);
        EXPECT_EQ(got.score, c.score) << what;
        EXPECT_EQ(got.kills, c.kills) << what;
        EXPECT_EQ(got.timeDelta, c.time) << what;
        EXPECT_EQ(got.pressure, 0) << what;
        EXPECT_EQ(got.multiplier, 0) << what;
        EXPECT_EQ(pool.Record(1).type, c.wantType) << what;
        if (c.wantType == 134) {
            EXPECT_EQ(pool.Record(1).state, 3) << what;  // left exactly as it was
        } else if (c.wantType != -1) {
            EXPECT_EQ(pool.Record(1).state, 0) << what;
        } else {
            // Freed, with its sparks or cube counted in; pop-ups do not count.
            EXPECT_EQ(pool.ActiveCount(), liveBefore - 1 + c.sparks + (c.type <= 127 ? 1 : 0)) << what;
        }
        // The whole list is compared, so a true entry demands exactly one sound, number 1; a
        // second sound would fail it.
        EXPECT_EQ(pool.sounds == std::vector<int32_t>{1}, c.sound) << what;
        EXPECT_EQ(KeyEnemyLineQueued(), c.keyLine) << what;
        EXPECT_EQ(CountType(252), c.sparks) << what;
        EXPECT_EQ(CountType(265) == 1, c.cancels) << what;
        const int32_t popupAt = c.popup ? FindType(c.popup) : -1;
        EXPECT_EQ(popupAt != -1, c.popup != 0) << what;
        if (popupAt != -1) {
            const EnemyRecord& p = pool.Record(popupAt);
            // The pop-up carries the last argument given to Destroy, 4 here. The boss test at the
            // end passes 2 and expects 2.
            EXPECT_EQ(p.popup, 4) << what;
            EXPECT_EQ(p.group, -1) << what;
            EXPECT_EQ(p.x, 6000) << what;
            EXPECT_EQ(p.age, 0) << what;
        }
        // Enemies drop a cube that remembers them.
        const int32_t cube = FindType(512);
        EXPECT_EQ(cube != -1 && c.type != 512, c.type >= 1 && c.type <= 127) << what;
        if (cube != -1 && c.type <= 127) {
            // The cube's param is 1, the index the dead enemy held.
            EXPECT_EQ(pool.Record(cube).param, 1) << what;
        }
    }
}

TEST_F(PoolTest, DamageDestroysOnTheHitThatEmptiesTheHitPoints) {
    EnemyRecord r = Scheduled(3, 6000, 7000);
    r.hp = 5;
    pool.AddRecord(r);
    // A surviving hit takes its damage from the hit points, 5 - 2 = 3, and scores a flat 10
    // whatever the damage.
    FrameResult got = pool.Damage(0, 0, 2, 1);
    EXPECT_EQ(got.score, 10);
    EXPECT_EQ(got.kills, 0);
    EXPECT_EQ(pool.Record(0).hp, 3);
    got = pool.Damage(0, 0, 3, 1);
    EXPECT_EQ(got.kills, 1);
    EXPECT_EQ(got.timeDelta, 250);
    // The kill pays ten times the 5 hit points the record was added with, not the 3 that were
    // left, plus 10 for the hit itself: 60. In the table above, 50 hit points give 500 the same
    // way.
    EXPECT_EQ(got.score, 5 * 10 + 10);
    EXPECT_EQ(CountType(251), 1);  // the explosion of the killing hit
    EXPECT_EQ(CountType(3), 0);
}

TEST_F(PoolTest, HitsOnSpentOrFreeRecordsChangeNothing) {
    // A boss whose hit points are already gone keeps scoring 10 a hit without dying twice.
    pool.AddBoss(0, 0, 1000, 0);
    // Already below zero, so the next hit cannot be the one that empties the hit points; a second
    // death would turn type 1000 into 1100.
    pool.Record(0).hp = -3;
    const int32_t live = Live();
    FrameResult got = pool.Damage(0, 0, 4, 1);
    EXPECT_EQ(got.score, 10);
    EXPECT_EQ(got.kills, 0);
    EXPECT_EQ(Live(), live);
    EXPECT_EQ(pool.Record(0).type, 1000);

    // The second report of a shot that touched two enemies names a record already freed.
    const int32_t active = pool.ActiveCount();
    // Index 5 is a free slot and -1 is no slot at all; neither may score or alter the pool.
    for (int32_t index : {5, -1, 2048}) {
        got = pool.Damage(index, 0, 4, 1);
        EXPECT_EQ(got.score, 0);
        got = pool.Destroy(index, 0, 4, 1);
        EXPECT_EQ(got.score, 0);
        // No result is checked here, so a spark spawned by mistake would show only in the counts
        // compared after the loop.
        pool.HitSpark(index, 0);
    }
    EXPECT_EQ(pool.ActiveCount(), active);
    EXPECT_EQ(Live(), live);
    EXPECT_EQ(pool.Record(5).type, -1);
}

TEST_F(PoolTest, KeyEnemyLineOnlyWhenTheLastMemberOfAGroupDies) {
    for (int i = 0; i < 2; ++i) {
        EnemyRecord r = Scheduled(5, 6000, 7000);
        r.group = 7;
        pool.AddRecord(r);
    }
    // The test never sets this count: adding the records raised it to 2, and each Destroy takes
    // one off. The line is queued on reaching 0.
    EXPECT_EQ(flags.GetCount(7), 2);
    pool.Destroy(0, 0, 0, 1);
    EXPECT_EQ(flags.GetCount(7), 1);
    EXPECT_FALSE(KeyEnemyLineQueued());
    pool.Destroy(1, 0, 0, 1);
    EXPECT_EQ(flags.GetCount(7), 0);
    EXPECT_EQ(g_console.pending, 1);
    EXPECT_TRUE(KeyEnemyLineQueued());
    EXPECT_EQ(g_console.queue[0].holdFrames, 20);
}

TEST_F(PoolTest, SparkDrawsAndTheirOrder) {
    // Destroyed bullets: per spark speed first, then angle.
    pool.AddStatic(1000, 2000, 25600, 256, 0);
    // Seeding again with the same number replays the same random sequence, so the test can repeat
    // the draws by hand. An extra, missing or swapped draw in Destroy would shift the values and
    // fail.
    RandomSeed(5);
    pool.Destroy(0, 1, 0, 0);
    RandomSeed(5);
    for (int i = 0; i < 3; ++i) {
        // Speeds run from 50 to 199, and angles from 0 to 255, with 256 steps to a full turn.
        const int32_t speed = RandomBelow(150) + 50;
        const int32_t angle = RandomBelow(256);
        const EnemyRecord& s = pool.Record(i + 1);  // spawned while the bullet still held index 0
        EXPECT_EQ(s.type, 252);
        EXPECT_EQ(s.angle, angle) << i;
        // Adding 64, a quarter turn, reads the cosine from the sine table. The index can reach 255
        // + 64 = 319, so the table must extend past one turn.
        EXPECT_EQ(s.vx, speed * g_sinTable[(angle & 255) + 64] / 128) << i;
        EXPECT_EQ(s.state, 1);
    }

    // HitSpark: state, then a, then b; the spark sits half-way between target and shot.
    pool.Init();
    pool.AddStatic(10000, 10000, 25600, 3, 0);
    pool.AddStatic(11000, 9000, 25000, 128, 0);
    RandomSeed(8);
    pool.HitSpark(0, 1);
    RandomSeed(8);
    const int32_t state = RandomBelow(2) + 1;
    const int32_t a = RandomBelow(256);
    const int32_t b = RandomBelow(256);
    // The direction runs from the target to the shot: 11000 - 10000 and 9000 - 10000.
    const int32_t d = Direction(1000, -1000);
    const EnemyRecord& s = pool.Record(2);
    EXPECT_EQ(s.type, 252);
    EXPECT_EQ(s.x, 10500);
    EXPECT_EQ(s.y, 9500);
    EXPECT_EQ(s.z, 25300);
    EXPECT_EQ(s.state, state);
    // The cosine can be negative, and so can this angle; the mask in the speed check below wraps
    // it into the table, for example -10 to 246.
    EXPECT_EQ(s.angle, b * g_sinTable[(d & 255) + 64] / 256);
    const int32_t speed = a * g_sinTable[d & 255] / 256;
    EXPECT_EQ(s.vx, speed * g_sinTable[(s.angle & 255) + 64] / 128);
}

TEST_F(PoolTest, DestroyingABossCancelsTheBulletsInFlight) {
    pool.AddBullet(0, 0, 0, 0, 0, 256, 0);
    pool.AddBullet(0, 0, 0, 0, 0, 262, 0);
    pool.AddBullet(0, 0, 0, 0, 0, 258, 0);
    pool.AddBoss(0, 0, 1000, 0);
    // The boss sits at index 3, behind the three bullets. Types 256 and 262 are cancelled to 265
    // while 258 is left alone, and the boss's own record lives on as 1000 + 100.
    pool.Destroy(3, 0, 0, 2);
    EXPECT_EQ(pool.Record(0).type, 265);
    EXPECT_EQ(pool.Record(1).type, 265);
    EXPECT_EQ(pool.Record(2).type, 258);
    EXPECT_EQ(pool.Record(3).type, 1100);
    EXPECT_EQ(pool.Record(3).age, 0);
    const int32_t popup = FindType(897);
    // Must stop the test here, since the next line uses the result as an index and -1 names no
    // record.
    ASSERT_NE(popup, -1);
    EXPECT_EQ(pool.Record(popup).popup, 2);
}

}  // namespace
