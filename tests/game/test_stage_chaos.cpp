// Chaos's timeline: its events on their frames, the weather it spawns itself and in which order it
// draws its random numbers, the circling vortex, and the time-out winning over the boss's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/enemies/object_types.h"
#include "game/scenes/management.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/flag_class.h"
#include "game/services/logo.h"
#include "game/services/random.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "tests/game/stage_fixture.h"

namespace {

class Chaos : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        g_config.bgm = kBgmOff;
        NewStage(kCodeChaos);
    }
    // The script alone, on the frame the test chose.
    int32_t At(int32_t f) {
        stage->frame = f;
        return stage->RunChaos(nullptr);
    }
    VumiNetworkConnection& Vortex() { return *static_cast<VumiNetworkConnection*>(stage->network); }
    VumiBGScroll& Back() { return *static_cast<VumiBGScroll*>(stage->scroll); }
};

TEST_F(Chaos, FrameZeroSetsUpTheStormAndItsFirstRain) {
    WriteFile("data/Stage1.ves", "T0,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n");
    stage->kills = 3;
    stage->cubes = 4;
    context->flags->Increment(9);
    EXPECT_EQ(At(0), kScriptGoesOn);
    EXPECT_EQ(stage->kills, 0);
    EXPECT_EQ(stage->cubes, 0);
    EXPECT_EQ(context->flags->GetCount(9), -1);
    EXPECT_EQ(Vortex().mode, 2);
    EXPECT_EQ(Back().kind, 3);
    EXPECT_EQ(Back().vy, 10);
    EXPECT_EQ(context->sound->current, 4);
    EXPECT_EQ(stage->schedule->lineCount, 1);
    EXPECT_EQ(CountType(40), 1);  // frame 0 is a multiple of 20
    EXPECT_EQ(CountType(5), 0);   // frame 0 never spawns from the schedule
}

TEST_F(Chaos, TimelineEventsComeOnTheirFrames) {
    At(0);
    g_console.Clear();
    At(40);
    EXPECT_EQ(context->logo->state, kLogoBannerChaos);

    g_console.AddLine("stale", 0);
    At(1200);
    EXPECT_EQ(stage->cloud->mode, 1);
    EXPECT_EQ(ConsoleLines(),
              (std::vector<std::string>{"Image Loading...", " - /usr/img/cloud1", " - /usr/img/cloud2",
                                        " - /usr/img/thunder", "Complete."}));
    At(3200);
    EXPECT_EQ(Back().vy, 400);
    EXPECT_EQ(stage->cloud->mode, 3);

    At(4760);
    EXPECT_EQ(context->logo->state, kLogoBossWarning);
    const std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[2], ".....");
    EXPECT_EQ(lines[6], "  Codename      :O.E.M.");
    EXPECT_EQ(lines[8], "  ProgramSize   :2452MBytes");
    EXPECT_EQ(lines[9], "  threatening Lv:4");
    EXPECT_EQ(g_console.queue[g_console.pending - 1 - 3].holdFrames, 10);  // the second "....."

    EXPECT_EQ(CountType(1010), 0);
    At(5000);
    EXPECT_EQ(CountType(1010), 1);
    EXPECT_EQ(CountType(1011), 8);
    EXPECT_EQ(context->sound->current, 2);
}

TEST_F(Chaos, ScheduleRunsFromFrame1To4999) {
    WriteFile("data/Stage1.ves",
              "T1,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n"
              "T4999,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n"
              "T5000,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n");
    At(0);
    for (int32_t f : {1, 4999, 5000}) {
        context->enemy->Init();
        At(f);
        EXPECT_EQ(CountType(5), f < 5000 ? 1 : 0) << "frame " << f;
    }
}

TEST_F(Chaos, RainAndGustsFollowTheirFrames) {
    At(0);
    struct Case {
        int32_t frame;
        int32_t rain;
        int32_t gusts;
    };
    const Case cases[] = {{20, 1, 0},   {21, 0, 0},   {2980, 1, 0}, {3000, 1, 1}, {3010, 1, 0},
                          {3015, 0, 0}, {3180, 1, 1}, {3190, 1, 0}, {3200, 0, 0}, {3220, 0, 0}};
    for (const Case& c : cases) {
        context->enemy->Init();
        At(c.frame);
        EXPECT_EQ(CountType(40), c.rain) << "frame " << c.frame;
        EXPECT_EQ(CountType(41), c.gusts) << "frame " << c.frame;
    }
    // Frames 3000 to 3199 in all: 20 squalls of rain and 10 gusts.
    int32_t rain = 0;
    int32_t gusts = 0;
    for (int32_t f = 3000; f < 3200; ++f) {
        context->enemy->Init();
        At(f);
        rain += CountType(40);
        gusts += CountType(41);
    }
    EXPECT_EQ(rain, 20);
    EXPECT_EQ(gusts, 10);
}

TEST_F(Chaos, LightningDrawsEachChanceBeforeItsOwnRecord) {
    At(0);
    int32_t both = 0;
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        // What the draws give in the designed order: chance, record, chance, record.
        RandomSeed(seed);
        int32_t want48 = 0;
        int32_t want49 = 0;
        if (RandomBelow(120) < 5) {
            want48 = 1;
            for (int32_t n : {2000, 28000, 4000, 4}) RandomBelow(n);
        }
        if (RandomBelow(120) < 5) want49 = 1;
        RandomSeed(seed);
        context->enemy->Init();
        At(1501);  // not a multiple of 20: no rain
        ASSERT_EQ(CountType(48), want48) << "seed " << seed;
        ASSERT_EQ(CountType(49), want49) << "seed " << seed;
        both += want48 && want49;
    }
    EXPECT_GT(both, 0);
    context->enemy->Init();
    At(1399);
    At(3000);
    EXPECT_EQ(CountType(48) + CountType(49), 0);
}

TEST_F(Chaos, VortexCirclesTheFieldCentre) {
    At(0);
    struct Case {
        int32_t frame;
        int32_t x;
        int32_t y;
    };
    for (const Case& c : {Case{0, 152, 120}, Case{64, 120, 152}, Case{128, 88, 120}, Case{192, 120, 88},
                          Case{256 + 32, 120 + 181 / 8, 120 + 181 / 8}}) {
        At(c.frame);
        EXPECT_EQ(Vortex().centreX, c.x) << "frame " << c.frame;
        EXPECT_EQ(Vortex().centreY, c.y) << "frame " << c.frame;
    }
}

TEST_F(Chaos, TheTimeOutWinsOverTheBossEnd) {
    for (const bool timeOut : {false, true}) {
        NewStage(kCodeChaos);
        At(0);
        EnemyRecord end{};
        end.type = 1100;
        end.age = 260;
        context->enemy->AddRecord(end);
        context->timeLeft = timeOut ? 0 : 1000;
        const int32_t r = At(4000);
        EXPECT_EQ(r, timeOut ? kScriptTimeOut : kScriptStageOver);
        EXPECT_EQ(stage->timedOut, timeOut);
        // The boss's end is carried out either way.
        EXPECT_EQ(context->logo->state, kLogoBossDestroyed);
        EXPECT_EQ(Vortex().mode, 1);
    }
}

// The shipped stage from its first frame, the shot and the tracing laser held, the ship sweeping
// the bottom and then keeping under the boss. The clock is kept full and hits cost no shield, so
// only the shots can end the stage: the boss falls, its satellites scatter the frame after, its
// sequence reports and ends the fight 260 frames on, and the result screen leads to Mirage.
TEST_F(Chaos, TheShippedStageEndsByItsBossAndGoesOnThroughTheResultToMirage) {
    UseShippedSchedule(1);
    HarmlessFireHeld(1);
    NewStage(kCodeChaos);

    int32_t scattered = -1;  // the first frame that finds all eight satellites in 1111
    const auto watch = [&](const BossStageRun& sofar, const EnemyRecord*) {
        if (sofar.bossDown < 0 || scattered >= 0) return;
        if (sofar.bossDown == stage->frame) {
            EXPECT_EQ(CountType(kObjChaosSatellite), 8) << "they see the death in their next turn";
        }
        if (CountType(kObjChaosSatelliteDeath) == 8) scattered = stage->frame;
    };
    const BossStageRun run = PlayToTheNextStage(kObjChaosBoss, " Next Target -> Mirage Server.", watch);
    ASSERT_TRUE(run.resultEnd);
    EXPECT_EQ(run.bossIn, 5001);
    EXPECT_LT(run.lowestHp, 100) << "the shots took it down";
    ASSERT_GT(run.bossDown, run.bossIn);
    EXPECT_EQ(scattered, run.bossDown + 1);
    EXPECT_EQ(run.reportAt, run.bossDown + 235);
    EXPECT_EQ(run.stageEnd, run.bossDown + 260);
    // -200, plus whatever the pool still counted after the sequence's record in that frame.
    EXPECT_GE(run.endPressure, -200);
    EXPECT_LT(run.endPressure, -150);
    // Mirage starts; the satellites went before the fight ended.
    EXPECT_EQ(stage->stageCode, 4);
    EXPECT_EQ(FirstOf({kObjChaosSatellite, kObjChaosSatelliteDeath}), nullptr);
    Frame();
    EXPECT_EQ(Back().kind, 4);
    EXPECT_EQ(context->sound->current, 7);
    std::printf("1010 in at %d, down at %d, stage end %d\n", run.bossIn, run.bossDown, run.stageEnd);
}

}  // namespace
