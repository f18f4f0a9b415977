// How long each effect, marker and pop-up lives and what it draws over its life.
#include <cstring>

#include "tests/enemies/pool_fixture.h"

namespace {

// Runs a single effect record from its first turn until it is gone, and compares how long that
// took, in how many frames it drew, and what it drew. Run empties the pool, adds the record, steps
// it with Frame and gathers each frame's draw calls and totals into a Life; Effect supplies a
// record in the middle of the field. After Run returns, the pool and the hit lists keep the state
// of that run's last frame, and several tests read them there.
class LifetimeTest : public PoolTest {
protected:
    struct Life {
        int32_t turns = 0;  // frames until the record is free
        int32_t drawn = 0;  // of those, frames in which something was drawn
        int32_t pressure = 0, targets = 0, shotCircles = 0;
        std::vector<std::vector<RecordedDraw>> frames;
    };
    // A life ends when record 0 no longer holds the type it started with, and the turn in which
    // that happens is counted. The limit stops an effect that does not end, which then shows up as
    // 400 turns.
    Life Run(const EnemyRecord& r, int32_t limit = 400) {
        pool.Init();
        pool.AddRecord(r);
        Life life;
        while (pool.Record(0).type == r.type && life.turns < limit) {
            const FrameResult f = Frame();
            life.pressure += f.pressure;
            life.targets += f.multiplier;
            // Summed over the frames, so a single circle that lasts 8 frames counts as 8.
            life.shotCircles += hits.shotList->count;
            ++life.turns;
            if (!draw.calls.empty()) ++life.drawn;
            life.frames.push_back(draw.calls);
        }
        return life;
    }
    static EnemyRecord Effect(int32_t type, int32_t state = 0) {
        EnemyRecord r = kFreeRecord;
        r.type = type;
        r.x = 12000;
        r.y = 12000;
        r.z = 25600;
        r.state = state;
        return r;
    }
};

TEST_F(LifetimeTest, TurnsAndDrawnFramesOfEachEffect) {
    struct Case {
        EnemyRecord r;
        int32_t turns, drawn;
    };
    EnemyRecord spark = Effect(252);
    spark.vx = spark.vy = 5000;
    EnemyRecord marker = Effect(2048);
    marker.popup = 10;
    // Turns usually exceed drawn frames by one, the turn that frees the record without drawing.
    // Type 134 lives by its state: 8 gives 9 turns and 8 drawn, and 0 gives one turn with nothing
    // drawn. The marker with popup 10 has 11 turns without a draw.
    const Case cases[] = {
        {Effect(1), 41, 40},     {Effect(2), 41, 41},     {Effect(38), 20, 19},   {Effect(39), 202, 201},
        {Effect(48), 41, 40},    {Effect(49), 41, 40},    {Effect(132), 20, 19},  {Effect(269), 18, 17},
        {Effect(134, 8), 9, 8},  {Effect(134, 0), 1, 0},  {Effect(134, 3), 4, 3}, {Effect(250), 22, 21},
        {Effect(251), 18, 17},   {spark, 32, 31},         {Effect(253), 13, 12},  {Effect(254), 4, 3},
        {Effect(255), 4, 3},     {Effect(258), 2, 1},     {Effect(260), 82, 81},  {Effect(261), 12, 11},
        {Effect(263), 3, 2},     {Effect(264), 1, 1},     {Effect(265), 5, 5},    {Effect(266, 12), 14, 13},
        {Effect(513), 66, 65},   {Effect(514), 21, 20},   {Effect(515), 34, 33},  {Effect(517), 81, 80},
        {Effect(800), 121, 120}, {Effect(897), 121, 120}, {Effect(898), 61, 60},  {Effect(899), 86, 85},
        {Effect(900), 42, 41},   {marker, 51, 40},
    };
    for (const Case& c : cases) {
        const Life life = Run(c.r);
        EXPECT_EQ(life.turns, c.turns) << "type " << c.r.type << " state " << c.r.state;
        EXPECT_EQ(life.drawn, c.drawn) << "type " << c.r.type << " state " << c.r.state;
        // Effects are neither enemies nor targets; only the blast counts, in its one frame.
        EXPECT_EQ(life.pressure, 0) << "type " << c.r.type;
        EXPECT_EQ(life.targets, c.r.type == 258 ? 1 : 0) << "type " << c.r.type;
        EXPECT_TRUE(pool.sounds.empty()) << "type " << c.r.type;
    }
    // A burst of power 8 is a damaging circle for exactly its 8 frames.
    EXPECT_EQ(Run(Effect(134, 8)).shotCircles, 8);
    EXPECT_EQ(hits.shotList->radius[0], 3200);
}

TEST_F(LifetimeTest, FadesAndScalesOverALife) {
    // The ROP (or scale) of the record's first draw call, frame by frame.
    auto rops = [&](const EnemyRecord& r, size_t call = 0) {
        std::vector<int32_t> out;
        for (const auto& f : Run(r).frames) {
            // Frames without that call are left out, so an index equals the age only while the
            // effect draws in each frame. The empty last turn adds no value.
            if (f.size() > call) out.push_back(f[call].rop);
        }
        return out;
    };
    // One step down every two frames, 17 - age / 2, ending at 14 for age 7.
    EXPECT_EQ(rops(Effect(134, 8)), (std::vector<int32_t>{17, 17, 16, 16, 15, 15, 14, 14}));
    const auto trail = rops(Effect(132));
    ASSERT_EQ(trail.size(), 19u);
    EXPECT_EQ(trail.front(), 18);
    EXPECT_EQ(trail.back(), 9);
    const auto spark39 = rops(Effect(39));
    ASSERT_EQ(spark39.size(), 201u);
    EXPECT_EQ(spark39[119], 8);
    EXPECT_EQ(spark39[121], 7);
    EXPECT_EQ(spark39[200], 0);
    // State 1 makes the glow brighten over its life, state 0 makes it fade.
    const auto glowIn = rops(Effect(514, 1));
    EXPECT_EQ(glowIn.front(), 9);
    EXPECT_EQ(glowIn.back(), 16);
    const auto glowOut = rops(Effect(514, 0));
    EXPECT_EQ(glowOut.front(), 17);
    EXPECT_EQ(glowOut.back(), 10);
    const auto boss = rops(Effect(897));
    EXPECT_EQ(boss.front(), 33);
    EXPECT_EQ(boss[75], 18);
    EXPECT_EQ(boss[76], 17);
    EXPECT_EQ(boss.back(), 17);

    const Life ring = Run(Effect(251));
    EXPECT_EQ(ring.frames.front()[2].op, "DrawCircle");
    EXPECT_EQ(ring.frames.front()[2].pattern, 1);  // radius in pixels
    // Age 16 is the last drawn frame of the ring's 17; a growth of 3 per frame from 1 gives 1 + 3
    // * 16 = 49.
    EXPECT_EQ(ring.frames[16][2].pattern, 49);

    const Life glow = Run(Effect(517));
    EXPECT_EQ(glow.frames[0][0].scaleX, 676);
    // The glow starts enlarged at 676 and has settled at 256 by age 21.
    for (int32_t age = 21; age < 60; ++age) EXPECT_EQ(glow.frames[age][0].scaleX, 256) << age;

    EnemyRecord weather = Effect(41);
    weather.z = 30000;
    weather.vz = 1000;
    weather.x = 90000;  // no test of x and y: only depth ends it
    const Life w = Run(weather);
    EXPECT_EQ(w.frames[0][0].rop, 5);
    // After eight turns z is 38000, still within the limit; the ninth makes it 39000.
    EXPECT_EQ(w.turns, 9);  // z passes 38400 on the ninth turn
}

TEST_F(LifetimeTest, PopupsShowTheMultiplier) {
    EnemyRecord p = Effect(898);
    p.popup = 3;
    const Life life = Run(p);
    ASSERT_FALSE(life.frames.empty());
    EXPECT_EQ(life.frames[0][0].op, "DrawStringRop");
    EXPECT_EQ(life.frames[0][0].text, "x3");
    EXPECT_EQ(life.frames[0][0].pattern, 45);  // font base
    EXPECT_EQ(life.frames[0][0].x, 121);       // drifts right by 100 at age 0
    // The same 61 turns as in the table above, so the multiplier shown does not change how long
    // the pop-up lives.
    EXPECT_EQ(life.turns, 61);
}

TEST_F(LifetimeTest, CancelledBulletLeavesACubeUnlessThePoolIsFull) {
    Run(Effect(265));
    // The bullet's fifth turn is its last, and the cube it leaves is still in the pool when Run
    // returns.
    EXPECT_EQ(CountType(516), 1);

    // With a single record, the bullet itself fills the pool at the moment the cube would be
    // added.
    VumiEnemy tiny(VumiPoolServices{&draw, &hits, nullptr, nullptr, &flags}, 1);
    EnemyRecord r = Effect(265);
    // Age 4 is the last of the bullet's five turns, so one Run is enough to reach its end.
    r.age = 4;
    tiny.AddRecord(r);
    tiny.Run(0, 0);
    // The bullet is freed all the same, and its own record is not reused for the cube.
    EXPECT_EQ(tiny.Record(0).type, -1);
}

}  // namespace
