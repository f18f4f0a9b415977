// Mirage's timeline: its events on their frames, the falling scenery and the burst of leaves, the
// ground's speed ramp, and the boss's end winning over a time-out seen in the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/scenes/management.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/flag_class.h"
#include "game/services/logo.h"
#include "game/services/random.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "orlix/tables.h"
#include "tests/game/stage_fixture.h"

namespace {

// The real pool, except that its frame leaves every record as it was spawned.
class FrozenPool : public VumiEnemy {
public:
    using VumiEnemy::VumiEnemy;
    FrameResult Run(int32_t, int32_t) override { return FrameResult{}; }
};

class Mirage : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        g_config.bgm = kBgmOff;
        NewStage(kCodeMirage);
    }
    int32_t At(int32_t f) {
        stage->frame = f;
        return stage->RunMirage(nullptr);
    }
    VumiNetworkConnection& Vortex() { return *static_cast<VumiNetworkConnection*>(stage->network); }
    VumiBGScroll& Back() { return *static_cast<VumiBGScroll*>(stage->scroll); }
    // From here on, records stay where they were spawned; leaves beyond the right edge would
    // otherwise be freed by their first frame.
    void Freeze() {
        VumiPoolServices services;
        services.draw = context->draw;
        services.hits = context->hits;
        services.flags = context->flags;
        frozen = std::make_unique<FrozenPool>(services, VumiManagement::kPoolRecords);
        stage->enemy = frozen.get();
    }
    void TearDown() override {
        stage.reset();
        frozen.reset();
        StageFixture::TearDown();
    }
    int32_t Count(int32_t type) const {
        int32_t n = 0;
        for (int32_t i = 0; i < stage->enemy->Capacity(); ++i) n += stage->enemy->Record(i).type == type;
        return n;
    }
    std::unique_ptr<FrozenPool> frozen;
};

TEST_F(Mirage, FrameZeroSetsUpTheForest) {
    context->flags->Increment(2);
    EXPECT_EQ(At(0), kScriptGoesOn);
    EXPECT_EQ(Vortex().mode, 2);
    // The vortex stays where it was: at the field centre when the scene begins here.
    EXPECT_EQ(Vortex().centreX, 120);
    EXPECT_EQ(Vortex().centreY, 120);
    EXPECT_EQ(Back().kind, 4);
    EXPECT_EQ(Back().vy, 80);
    EXPECT_EQ(context->flags->GetCount(2), -1);
    EXPECT_EQ(context->sound->current, 7);
    EXPECT_EQ(CountType(60), 1);
}

TEST_F(Mirage, TimelineEventsComeOnTheirFrames) {
    At(0);
    At(40);
    EXPECT_EQ(context->logo->state, kLogoBannerMirage);

    g_console.AddLine("stale", 0);
    At(5600);
    EXPECT_EQ(Back().kind, 6);
    EXPECT_EQ(ConsoleLines(),
              (std::vector<std::string>{"Image Loading...", " - /usr/img/ground", " - /usr/img/tree1",
                                        " - /usr/img/tree2", " - /usr/img/leaves", "Complete..."}));
    At(7000);
    EXPECT_EQ(context->logo->state, kLogoBossWarning);
    const std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[6], "  Codename      :F.D.D.");
    EXPECT_EQ(lines[8], "  ProgramSize   :2662MBytes");
    EXPECT_EQ(lines[9], "  threatening Lv:6");

    EXPECT_EQ(CountType(1020), 0);
    At(7200);
    EXPECT_EQ(CountType(1020), 1);
    EXPECT_EQ(Back().vy, 0);  // the ground stands still as the boss arrives
    EXPECT_EQ(context->sound->current, 7);
    At(7300);
    EXPECT_EQ(context->sound->current, 8);
    EXPECT_EQ(Back().vy, 5 * 7300 - 36000);
    At(7319);
    EXPECT_EQ(Back().vy, 595);
    At(7320);
    At(7900);
    EXPECT_EQ(Back().vy, 595);
}

TEST_F(Mirage, ScheduleRunsOnThroughTheBossFightTo7999) {
    WriteFile("data/Stage2.ves",
              "T7500,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n"
              "T7999,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n"
              "T8000,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n");
    At(0);
    for (int32_t f : {7500, 7999, 8000}) {
        context->enemy->Init();
        At(f);
        EXPECT_EQ(CountType(5), f < 8000 ? 1 : 0) << "frame " << f;
    }
}

TEST_F(Mirage, ScenerySpawnsOnItsFrames) {
    At(0);
    Freeze();
    struct Case {
        int32_t frame;
        int32_t debris;
        int32_t leaves;
    };
    const Case cases[] = {{10, 1, 0},   {15, 0, 0},   {1990, 1, 0}, {2000, 0, 0}, {5595, 0, 0},
                          {5600, 0, 8}, {5601, 0, 0}, {5715, 0, 8}, {5720, 0, 0}};
    for (const Case& c : cases) {
        stage->enemy->Init();
        At(c.frame);
        EXPECT_EQ(Count(60), c.debris) << "frame " << c.frame;
        EXPECT_EQ(Count(62), c.leaves) << "frame " << c.frame;
    }
    int32_t leaves = 0;
    for (int32_t f = 5600; f < 5720; ++f) {
        stage->enemy->Init();
        At(f);
        leaves += Count(62);
    }
    EXPECT_EQ(leaves, 192);
}

TEST_F(Mirage, LeavesTakeTheirValuesInTheDesignedOrder) {
    At(0);
    Freeze();
    RandomSeed(99);
    At(5605);
    RandomSeed(99);
    std::vector<EnemyRecord> want;
    for (int32_t k = 0; k < 8; ++k) {
        EnemyRecord r{};
        r.x = 10000 + 100 * RandomBelow(240);
        r.z = 12000 + 100 * RandomBelow(120);
        const int32_t a = RandomBelow(128);
        r.vx = -3 * g_sinTable[a] - 100;
        const int32_t b = 64 + RandomBelow(64);
        r.vy = 4 * g_sinTable[b] + 100;
        r.state = RandomBelow(3);
        r.angle = RandomBelow(256);
        want.push_back(r);
    }
    std::vector<EnemyRecord> got;
    for (int32_t i = 0; i < stage->enemy->Capacity(); ++i) {
        if (stage->enemy->Record(i).type == 62) got.push_back(stage->enemy->Record(i));
    }
    ASSERT_EQ(got.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(got[k].x, want[k].x) << k;
        EXPECT_EQ(got[k].y, 0) << k;
        EXPECT_EQ(got[k].z, want[k].z) << k;
        EXPECT_EQ(got[k].vx, want[k].vx) << k;
        EXPECT_EQ(got[k].vy, want[k].vy) << k;
        EXPECT_EQ(got[k].vz, 100) << k;
        EXPECT_GE(got[k].vx, -868);
        EXPECT_LE(got[k].vx, -100);
        EXPECT_GE(got[k].vy, 124);
        EXPECT_LE(got[k].vy, 1124);
        EXPECT_EQ(got[k].state, want[k].state) << k;
        EXPECT_EQ(got[k].angle, want[k].angle) << k;
    }
}

TEST_F(Mirage, TheBossEndWinsOverTheTimeOutAndLeavesNoStaleFlag) {
    for (const bool bossEnd : {false, true}) {
        NewStage(kCodeMirage);
        At(0);
        if (bossEnd) {
            EnemyRecord end{};
            end.type = 1100;
            end.age = 260;
            context->enemy->AddRecord(end);
        }
        context->timeLeft = 0;
        const int32_t r = At(7600);
        EXPECT_EQ(r, bossEnd ? kScriptStageOver : kScriptTimeOut);
        EXPECT_EQ(stage->disconnectFrame, 0);
        // A stage that ends here takes no time-out into the next one.
        EXPECT_EQ(stage->timedOut, !bossEnd);
        if (bossEnd) {
            EXPECT_EQ(context->logo->state, kLogoBossDestroyed);
            EXPECT_EQ(Vortex().mode, 1);
        }
    }
}

// The shipped stage from its first frame, the shot and the tracing laser held, the ship sweeping
// the bottom and then keeping under the boss. The clock is kept full and hits cost no shield, so
// only the shots can end the stage: the boss goes into its last phase at a quarter of its hit
// points, falls, its parts burst or fall apart, its sequence reports and ends the fight 260 frames
// on, and the result screen leads to Mebius.
TEST_F(Mirage, TheShippedStageEndsByItsBossAndGoesOnThroughTheResultToMebius) {
    UseShippedSchedule(2);
    HarmlessFireHeld(1);
    NewStage(kCodeMirage);

    int32_t lastPhase = -1;  // the first frame that finds the boss at age 3000 or more
    int32_t fixedFalling = -1;
    const auto watch = [&](const BossStageRun& sofar, const EnemyRecord* boss) {
        if (boss && lastPhase < 0 && boss->age >= 3000) lastPhase = stage->frame;
        if (sofar.bossDown < 0 || fixedFalling >= 0) return;
        if (sofar.bossDown == stage->frame) {
            EXPECT_EQ(CountType(kObjMirageFixedPart), 3) << "they see the death in their next turn";
        }
        if (CountType(kObjMirageFixedPartDeath) == 3) fixedFalling = stage->frame;
    };
    const BossStageRun run = PlayToTheNextStage(kObjMirageBoss, " Next Target -> Mebius Server", watch);
    ASSERT_TRUE(run.resultEnd);
    EXPECT_EQ(run.bossIn, 7201);
    ASSERT_GT(lastPhase, run.bossIn) << "the shots took it to a quarter of its hit points";
    EXPECT_LT(run.lowestHp, 100);
    ASSERT_GT(run.bossDown, lastPhase);
    EXPECT_EQ(fixedFalling, run.bossDown + 1);
    EXPECT_EQ(run.reportAt, run.bossDown + 260);
    EXPECT_EQ(run.stageEnd, run.bossDown + 260);
    EXPECT_GE(run.endPressure, -200);
    EXPECT_LT(run.endPressure, -150);
    // Mebius starts; the parts went before the fight ended.
    EXPECT_EQ(stage->stageCode, 6);
    EXPECT_EQ(FirstOf({kObjMirageDiver, kObjMirageFixedPart, kObjMirageDiverDeath, kObjMirageFixedPartDeath}),
              nullptr);
    Frame();
    EXPECT_EQ(Back().kind, 7);
    EXPECT_EQ(context->sound->current, 9);
    std::printf("1020 in at %d, last phase at %d, down at %d, stage end %d\n", run.bossIn, lastPhase,
                run.bossDown, run.stageEnd);
}

}  // namespace
