#include <gtest/gtest.h>

#include "game/services/hits.h"

namespace {

void ExpectHit(const HitResult& h, int32_t a, int32_t b, int32_t ka, int32_t kb, int32_t oa, int32_t ob) {
    EXPECT_EQ(h.indexA, a);
    EXPECT_EQ(h.indexB, b);
    EXPECT_EQ(h.kindA, ka);
    EXPECT_EQ(h.kindB, kb);
    EXPECT_EQ(h.ownerA, oa);
    EXPECT_EQ(h.ownerB, ob);
}

TEST(HitsRange, AddFillsAndRefusesWhenFull) {
    HitsRange list(3);
    EXPECT_EQ(list.Add(1, 2, 3, 4, 5), 0);
    EXPECT_EQ(list.Add(1, 2, 3, 4, 5), 1);
    EXPECT_EQ(list.Add(1, 2, 3, 4, 5), 2);
    EXPECT_EQ(list.Add(1, 2, 3, 4, 5), -1);
    EXPECT_EQ(list.count, 3);
    list.Remove(1);
    EXPECT_EQ(list.kind[1], 0);
    EXPECT_EQ(list.count, 3);
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.kind[0], 0);
}

TEST(HitsRange, FrameCountIsWhatTheFrameRegisteredBeforeOrAfterItsTests) {
    // Frames in turn: what each registers, whether its tests empty the list, what it then reports.
    struct Frame {
        int32_t added;
        bool tested;
        int32_t frameCount;
    };
    const Frame frames[] = {
        {3, true, 3},   // emptied by the tests: the count they saw
        {1, true, 1},   // fewer than before: the entries beyond are the earlier frame's
        {0, true, 0},   // none at all
        {2, false, 2},  // not tested (a stage's last frame): what it holds
        {1, false, 3},  // still not emptied: the frames' entries follow each other
        {0, true, 3},   // the tests of what it held
    };
    HitsRange list(8);
    int32_t n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(n++);
        for (int32_t i = 0; i < f.added; ++i) list.Add(i, i, 100, 1, i);
        if (f.tested) list.Clear();
        EXPECT_EQ(list.FrameCount(), f.frameCount);
    }
}

TEST(VumiHits, TouchingAtExactlyTheSumOfRadii) {
    struct Case {
        int32_t dx, dy, r1, r2;
        bool hit;
    };
    const Case cases[] = {
        {300, 400, 200, 300, true},   // distance 500 = 200 + 300
        {300, 400, 200, 299, false},  // one short
        {0, 0, 0, 0, true},           // same point, no radius
        {-600, 0, 100, 500, true},
    };
    for (const Case& c : cases) {
        VumiHits hits;
        hits.AddEnemy(1000, 1000, c.r1, 7, 3);
        hits.AddShot(1000 + c.dx, 1000 + c.dy, c.r2, 128, 9);
        const HitResult h = hits.TestShotHits(0, 0);
        EXPECT_EQ(!h.None(), c.hit) << c.dx << "," << c.dy;
    }
}

TEST(VumiHits, DistancesBeyondThirtyOneBitsDoNotWrap) {
    VumiHits hits;
    // Squared distance far above 2^31 (and the coordinate difference itself above 2^31).
    hits.AddPlayerCircle(2'000'000'000, 2'000'000'000, 20, VumiHits::kShipBody, 1);
    hits.AddBullet(-2'000'000'000, -2'000'000'000, 400, 256, 5);
    EXPECT_TRUE(hits.TestPlayerHits(0).None());

    VumiHits near;
    near.AddPlayerCircle(24000, 24000, 20, VumiHits::kShipBody, 1);
    near.AddBullet(-30000, -30000, 400, 256, 5);
    EXPECT_TRUE(near.TestPlayerHits(0).None());
}

TEST(VumiHits, ShotIteratorResumesAndClearsAtTheEnd) {
    VumiHits hits;
    hits.AddEnemy(5000, 5000, 500, 10, 100);  // enemy 0
    hits.AddEnemy(9000, 9000, 500, 0, 101);   // disabled
    hits.AddEnemy(5400, 5000, 500, 11, 102);  // enemy 2, also touched by shot 1
    hits.AddShot(0, 0, 10, 128, 200);         // far away
    hits.AddShot(5200, 5000, 100, 129, 201);  // touches enemies 0 and 2

    HitResult h = hits.TestShotHits(0, 0);
    ExpectHit(h, 1, 0, 129, 10, 201, 100);
    h = hits.TestShotHits(h.indexB, h.indexA + 1);
    ExpectHit(h, 1, 2, 129, 11, 201, 102);
    h = hits.TestShotHits(h.indexB, h.indexA + 1);
    EXPECT_TRUE(h.None());
    EXPECT_EQ(h.kindA, -1);
    EXPECT_EQ(hits.shotList->count, 0);
    EXPECT_EQ(hits.enemyList->count, 0);
    EXPECT_TRUE(hits.TestShotHits(0, 0).None());
}

TEST(VumiHits, StartIndicesAtTheEnd) {
    VumiHits hits;
    hits.AddEnemy(0, 0, 100, 10, 1);
    hits.AddShot(0, 0, 100, 128, 2);
    // A shot start past the list only finishes that enemy entry.
    hits.AddEnemy(0, 0, 100, 10, 3);
    const HitResult h = hits.TestShotHits(0, 2048);
    ExpectHit(h, 0, 1, 128, 10, 2, 3);
    // An enemy start past the list ends the scan and clears.
    EXPECT_TRUE(hits.TestShotHits(2048, 0).None());
    EXPECT_EQ(hits.enemyList->count, 0);
}

TEST(VumiHits, PlayerIteratorReportsEachBulletOnceAndSkipsRingCubes) {
    VumiHits hits;
    hits.AddPlayerCircle(12000, 12000, 3000, VumiHits::kShipRing, 1);  // entry 0: the ring
    hits.AddPlayerCircle(12000, 12000, 20, VumiHits::kShipBody, 1);    // entry 1: the body
    hits.AddBullet(12000, 12000, 100, 512, 40);                        // cube on the ship
    hits.AddBullet(12500, 12000, 100, 516, 41);                        // inside the ring only
    hits.AddBullet(12010, 12000, 100, 256, 42);                        // touches ring and body

    HitResult h = hits.TestPlayerHits(0);
    ExpectHit(h, 1, 0, VumiHits::kShipBody, 512, 1, 40);  // the ring passes a cube to the body
    EXPECT_EQ(hits.bulletList->kind[0], 0);
    h = hits.TestPlayerHits(h.indexB + 1);
    ExpectHit(h, 0, 1, VumiHits::kShipRing, 516, 1, 41);
    h = hits.TestPlayerHits(h.indexB + 1);
    ExpectHit(h, 0, 2, VumiHits::kShipRing, 256, 1, 42);  // first ship circle wins
    EXPECT_TRUE(hits.TestPlayerHits(0).None());
    EXPECT_EQ(hits.bulletList->count, 0);
    EXPECT_EQ(hits.playerList->count, 0);
}

TEST(VumiHits, RingAloneNeverTakesACube) {
    VumiHits hits;
    hits.AddPlayerCircle(12000, 12000, 3000, VumiHits::kShipRing, 1);
    hits.AddBullet(12000, 12000, 100, 512, 40);
    EXPECT_TRUE(hits.TestPlayerHits(0).None());
}

TEST(VumiHits, OnlyTheFirstThreeShipCirclesTakePart) {
    VumiHits hits;
    for (int i = 0; i < 3; ++i) hits.AddPlayerCircle(0, 0, 10, 0, 1);  // disabled
    hits.AddPlayerCircle(5000, 5000, 100, VumiHits::kShipBody, 1);
    hits.AddBullet(5000, 5000, 100, 256, 3);
    EXPECT_TRUE(hits.TestPlayerHits(0).None());
}

TEST(VumiHits, ClearAllKeepsCountsSoAFullListStaysFull) {
    VumiHits hits;
    for (int i = 0; i < VumiHits::kListCapacity; ++i) hits.AddBullet(i, 0, 1, 256, i);
    hits.ClearAll();
    EXPECT_EQ(hits.bulletList->count, VumiHits::kListCapacity);
    EXPECT_EQ(hits.bulletList->kind[5], 0);
    EXPECT_EQ(hits.AddBullet(0, 0, 1, 256, 0), -1);
    hits.AddEnemy(0, 0, 1, 10, 0);
    hits.ClearAll();
    EXPECT_EQ(hits.AddEnemy(0, 0, 1, 10, 0), 1);  // continues at the old count
    hits.TestPlayerHits(0);                       // clears the bullet list
    EXPECT_EQ(hits.AddBullet(0, 0, 1, 256, 0), 0);
}

TEST(VumiHits, NearestTarget) {
    VumiHits none;
    EXPECT_EQ(none.FindNearestTarget(12000, 12000), 0);

    VumiHits hits;
    hits.AddEnemy(12000 + 30000, 12000, 100, 10, 4);  // 300 px
    hits.AddEnemy(12000, 12000 - 30000, 100, 10, 7);  // 300 px too: the later entry wins the tie
    hits.AddEnemy(12000, 12000, 100, 0, 9);           // disabled
    hits.AddEnemy(12000, 12000, 100, -1, 11);         // kind -1 is not a target either
    EXPECT_EQ(hits.FindNearestTarget(12000, 12000), 8);

    VumiHits edge;
    edge.AddEnemy(40000 + 99, 0, 100, 10, 2);  // 400.99 px rounds toward zero to 400: still found
    EXPECT_EQ(edge.FindNearestTarget(0, 0), 3);
    VumiHits beyond;
    beyond.AddEnemy(40100, 0, 100, 10, 2);  // 401 px
    EXPECT_EQ(beyond.FindNearestTarget(0, 0), 0);
}

}  // namespace
