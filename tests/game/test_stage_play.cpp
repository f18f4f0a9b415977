// The play frame's collision pass: shot damage by kind, score times the multiplier, cubes, bullet
// hits with the damage line and the shield crush, and the drain.
#include <gtest/gtest.h>

#include "game/services/hits.h"
#include "game/services/ranking.h"
#include "tests/game/stage_fixture.h"

namespace {

// Resolves one staged contact at a time through the stage's PlayFrame. A test puts a record in the
// enemy pool, then registers a contact with the hit service at chosen coordinates, passing the
// record's index so that the outcome can reach that record. A call of PlayFrame turns the contact
// into changes of gauge, score, counters, ship state and console lines, which the test reads back
// from the context and the stage. Setup spends the stage's first frame beforehand, so records
// placed later are not swept away by it.
class PlayFrame : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        NewStage(0);
        Frame();  // the stage's first frame empties the pool and loads its (missing) schedule
        Ship().state = kPlayerNormal;
        // Some tests compare the whole console, so lines left by the setup frame must not remain.
        g_console.Clear();
    }

    // A record of the given type placed in the pool; returns its index.
    int32_t Place(int32_t type, int32_t hp, int32_t x = 12000, int32_t y = 5000) {
        EnemyRecord r{};
        r.x = x;
        r.y = y;
        r.z = 25600;
        r.type = type;
        r.hp = hp;
        context->enemy->AddRecord(r);
        // The index is found by searching down from the top slot for type and x alone. Two records
        // sharing both would be confused, whatever their y, so keep one of the values distinct.
        for (int32_t i = context->enemy->Capacity() - 1; i >= 0; --i)
            if (context->enemy->Record(i).type == type && context->enemy->Record(i).x == x) return i;
        return -1;
    }

    // A shot of the kind touching an enemy of 1000 hit points; returns the hit points it took.
    int32_t ShotDamage(int32_t kind) {
        // The 1000 hit points lie far above the largest expected damage, 46, so the target
        // survives and the difference is the full damage.
        const int32_t target = Place(7, 1000);
        const int32_t shot = Place(kind, 32, 12001);
        context->hits->AddEnemy(12000, 5000, 800, 7, target);
        context->hits->AddShot(12000, 5000, 600, kind, shot);
        stage->PlayFrame(nullptr);
        const int32_t taken = 1000 - context->enemy->Record(target).hp;
        // Without this, the next call's search for type 7 at the same x could return the old,
        // already damaged target.
        context->enemy->Init();
        return taken;
    }
};

TEST_F(PlayFrame, ShotDamageByKindShipAndDifficulty) {
    struct Case {
        int32_t kind;
        uint8_t ship;
        int32_t difficulty;
        int32_t damage;
    };
    // Kind 131 depends on both ship and difficulty: 23 at DIFFICULT 1 and 20 at 2, doubled to 46
    // and 40 for kVidozOder. DIFFICULT 5 gives the same 40 as 2.
    const Case cases[] = {
        {128, kRazidIvoru, 2, 4}, {129, kRazidIvoru, 2, 2},  {131, kRazidIvoru, 1, 23},
        {131, kVidozOder, 1, 46}, {131, kRazidIvoru, 2, 20}, {131, kVidozOder, 2, 40},
        {132, kRazidIvoru, 2, 1}, {134, kRazidIvoru, 2, 2},  {130, kRazidIvoru, 2, 2},
        {131, kVidozOder, 5, 40},
    };
    for (const Case& c : cases) {
        Ship().type = c.ship;
        g_config.difficult = c.difficulty;
        EXPECT_EQ(ShotDamage(c.kind), c.damage)
            << c.kind << " ship " << int{c.ship} << " DIFFICULT " << c.difficulty;
    }
}

TEST_F(PlayFrame, ShotScoreIsPoolScoreTimesMultiplierAndKillsFeedTheReserve) {
    const int32_t weak = Place(7, 4);
    const int32_t shot = Place(128, 32, 12001);
    context->hits->AddEnemy(12000, 5000, 800, 7, weak);
    context->hits->AddShot(12000, 5000, 600, 128, shot);
    // The pass reads the multiplier from the stage's frameResult, so it is set by hand before the
    // call.
    stage->frameResult.multiplier = 3;
    stage->frameResult.timeDelta = 0;
    const int32_t reserve = context->timeReserve;
    stage->PlayFrame(nullptr);
    // 10 for the hit and 10 times the maximum hit points for the kill, times 3.
    EXPECT_EQ(context->score, (10 + 40) * 3);
    EXPECT_EQ(stage->kills, 1);
    EXPECT_EQ(context->timeReserve, reserve + g_config.netDown);
    EXPECT_EQ(context->enemy->Record(shot).type, -1);
}

TEST_F(PlayFrame, CubesLowerTheGaugeAndTheExcessBecomesScore) {
    g_config.cube = 50000;
    struct Case {
        int32_t kind;
        int32_t gaugeBefore;
        int32_t gaugeAfter;
        int64_t score;
    };
    // With CUBE at 50000, kind 512 lowers the gauge by the full amount and kind 516 by only 390.
    // At gauge 0 nothing can be lowered, so all 50000 go to the score.
    const Case cases[] = {{512, 100000, 50000, 0}, {516, 100000, 100000 - 390, 0}, {512, 0, 0, 50000}};
    for (const Case& c : cases) {
        context->gauge = c.gaugeBefore;
        context->score = 0;
        const int32_t cubesBefore = stage->cubes;
        const uint64_t total = context->ranking->totalCubes;
        const int32_t item = Place(c.kind, 1);
        // Cubes enter through the same call as bullets and are told apart by their kind; the
        // ship's own position guarantees the touch.
        context->hits->AddBullet(Ship().x, Ship().y, 300, c.kind, item);
        stage->PlayFrame(nullptr);
        EXPECT_EQ(context->gauge, c.gaugeAfter) << c.kind;
        EXPECT_EQ(context->score, c.score) << c.kind;
        EXPECT_EQ(stage->cubes, cubesBefore + 1);
        EXPECT_EQ(context->ranking->totalCubes, total + 1);
        EXPECT_EQ(context->enemy->Record(item).type, -1);
    }
}

TEST_F(PlayFrame, BulletHitShowsTheDamageAndTurnsTheShipInvulnerable) {
    g_config.damage = 100000;
    // 300000 plus the 100000 of damage makes 400000, which is 40% of the full 1000000 and gives
    // the number in the console line.
    context->gauge = 300000;
    const int32_t bullet = Place(256, 32);
    context->hits->AddBullet(Ship().x, Ship().y, 300, 256, bullet);
    stage->PlayFrame(nullptr);
    EXPECT_EQ(context->gauge, 400000);
    EXPECT_EQ(Ship().state, kPlayerInvulnerable);
    ASSERT_EQ(ConsoleLines().size(), 1u);
    EXPECT_EQ(ConsoleLines()[0], " Phychological Damage 40%");
    EXPECT_EQ(g_console.queue[0].holdFrames, -1);
}

TEST_F(PlayFrame, AFullGaugeCrushesTheShield) {
    // Exactly one hit below the limit, so this checks that reaching 1000000 is already enough to
    // crush the shield.
    context->gauge = 1000000 - g_config.damage;
    // Starts away from 0, so the 0 expected below must have been written during the call.
    g_config.continueStage = 3;
    stage->stageCode = 0;
    // This queued line must be gone afterwards: the crush message replaces what was waiting, and
    // no damage percentage appears beside it.
    g_console.AddLine("waiting", 0);
    const int32_t bullet = Place(256, 32);
    context->hits->AddBullet(Ship().x, Ship().y, 300, 256, bullet);
    stage->PlayFrame(nullptr);
    EXPECT_EQ(context->gauge, 1000000);
    EXPECT_EQ(Ship().state, kPlayerExploding);
    EXPECT_EQ(Ship().stateFrames, 0);
    EXPECT_EQ(g_config.continueStage, 0);
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{" Phychological Shield Crushed."});
}

TEST_F(PlayFrame, TheWaveOnAFullGaugeDestroysTheShip) {
    // No bullet is registered here; the full gauge during the wave is enough to bring the ship
    // down.
    context->gauge = 1000000;
    Ship().state = kPlayerMaltheningWave;
    Ship().waveFrames = 10;
    stage->PlayFrame(nullptr);
    EXPECT_EQ(Ship().state, kPlayerExploding);
}

TEST_F(PlayFrame, TheRingDestroysBulletsForTenPoints) {
    const int32_t bullet = Place(256, 32);
    context->hits->AddPlayerCircle(12000, 5000, 3000, VumiHits::kShipRing, 1);
    context->hits->AddBullet(12000, 5000, 300, 256, bullet);
    stage->PlayFrame(nullptr);
    EXPECT_EQ(context->score, 10);
    // Only the loss of type 256 is required, not that the slot is freed.
    EXPECT_NE(context->enemy->Record(bullet).type, 256);
}

TEST_F(PlayFrame, TheDrainStopsAtFrame39470) {
    stage->frameResult.timeDelta = -25;
    // The first call ends on frame 39469 and still takes 25 from the time, 1000 to 975; the second
    // ends on 39470 and takes nothing.
    stage->frame = 39468;
    context->timeLeft = 1000;
    stage->PlayFrame(nullptr);
    EXPECT_EQ(context->timeLeft, 975);
    stage->PlayFrame(nullptr);
    EXPECT_EQ(context->timeLeft, 975);
    EXPECT_EQ(stage->frame, 39470);
}

}  // namespace
