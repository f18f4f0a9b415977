// Mebius's timeline: the grid's set-up and its two speed ramps, the dimension picture, the warning,
// the boss and its music, and the boss's end winning over a time-out seen in the same frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/enemies/object_types.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/flag_class.h"
#include "game/services/logo.h"
#include "game/services/sound.h"
#include "orlix/input.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "tests/game/stage_fixture.h"

namespace {

class Mebius : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        g_config.bgm = kBgmOff;
        NewStage(kCodeMebius);
    }
    int32_t At(int32_t f) {
        stage->frame = f;
        return stage->RunMebius(nullptr);
    }
    VumiNetworkConnection& Vortex() { return *static_cast<VumiNetworkConnection*>(stage->network); }
    VumiBGScroll& Back() { return *static_cast<VumiBGScroll*>(stage->scroll); }
};

TEST_F(Mebius, FrameZeroSetsUpTheGrid) {
    EXPECT_EQ(At(0), kScriptGoesOn);
    EXPECT_EQ(Vortex().mode, 2);
    EXPECT_EQ(Back().kind, 7);
    EXPECT_EQ(Back().vx, 160);
    EXPECT_EQ(Back().vy, 80);
    EXPECT_EQ(Back().vz, 0);
    // Kind 7 starts at depth 25000 and has moved once by its velocity.
    EXPECT_EQ(Back().z, 25000);
    EXPECT_EQ(context->sound->current, 9);
}

TEST_F(Mebius, TheGridRushesTwiceAndKeepsItsLastSpeeds) {
    At(0);
    struct Case {
        int32_t frame;
        int32_t vx;
        int32_t vy;
        int32_t vz;
    };
    const Case cases[] = {
        {2199, 160, 80, 0},     {2200, 160, 80, 0},     {2300, 160, 80, 200},   {2399, 160, 80, 398},
        {2400, 160, 80, 398},   {9999, 160, 80, 398},   {10000, 160, 80, 200},  {10100, 260, 180, 400},
        {10199, 359, 279, 598}, {10200, 359, 279, 598}, {10500, 359, 279, 598},
    };
    for (const Case& c : cases) {
        At(c.frame);
        EXPECT_EQ(Back().vx, c.vx) << "frame " << c.frame;
        EXPECT_EQ(Back().vy, c.vy) << "frame " << c.frame;
        EXPECT_EQ(Back().vz, c.vz) << "frame " << c.frame;
    }
}

TEST_F(Mebius, TimelineEventsComeOnTheirFrames) {
    At(0);
    At(40);
    EXPECT_EQ(context->logo->state, kLogoBannerMebius);

    g_console.Clear();
    g_console.AddLine("still waiting", 0);
    At(2400);
    EXPECT_EQ(Back().kind, 8);
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"still waiting", "Image Loading...",
                                                        " - /usr/img/dimension", "Complete."}));

    At(10000);
    EXPECT_EQ(context->logo->state, kLogoBossWarning);
    const std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[6], "  Codename      :H.D.D.");
    EXPECT_EQ(lines[7], "  ProgramType   :Moniter");
    EXPECT_EQ(lines[8], "  ProgramSize   :2862MBytes");
    EXPECT_EQ(lines[9], "  threatening Lv:8");

    At(10179);
    EXPECT_EQ(CountType(1030), 0);
    At(10180);
    EXPECT_EQ(CountType(1030), 1);
    EXPECT_EQ(context->sound->current, 9);
    At(10200);
    EXPECT_EQ(context->sound->current, 8);
}

TEST_F(Mebius, ScheduleRunsFromFrame1To9999) {
    WriteFile("data/Stage3.ves",
              "T9999,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n"
              "T10000,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n");
    At(0);
    At(9999);
    EXPECT_EQ(CountType(5), 1);
    context->enemy->Init();
    At(10000);
    EXPECT_EQ(CountType(5), 0);
}

TEST_F(Mebius, TheBossEndWinsOverTheTimeOut) {
    for (const bool bossEnd : {false, true}) {
        NewStage(kCodeMebius);
        At(0);
        if (bossEnd) {
            EnemyRecord end{};
            end.type = 1100;
            end.age = 260;
            context->enemy->AddRecord(end);
        }
        context->timeLeft = 0;
        EXPECT_EQ(At(10400), bossEnd ? kScriptStageOver : kScriptTimeOut);
        EXPECT_EQ(stage->timedOut, !bossEnd);
    }
}

// The shipped stage's wardens (54) halt in lanes and fire; a lane is sent another warden while the
// first still stands in it. With nothing shot, no warden's centre ever comes onto another's 24 by
// 24 picture, where two would look like one.
TEST_F(Mebius, NoWardenStandsOnAnother) {
    UseShippedSchedule(3);
    g_config.damage = 0;
    NewStage(kCodeMebius);
    constexpr int32_t kHalfPicture = 1200;
    // Lane (x in pixels): the stage frames in which two stood on one another there, as ranges.
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> together;
    int32_t wardens = 0;
    for (int32_t f = 0; f < 2000; ++f) {
        context->timeLeft = VumiManagement::kRunTime;
        Frame();
        std::vector<const EnemyRecord*> seen;
        for (int32_t i = 0; i < context->enemy->Capacity(); ++i) {
            const EnemyRecord& e = context->enemy->Record(i);
            if (e.type != kObjTwinGunPod) continue;
            wardens += e.age == 1;
            for (const EnemyRecord* o : seen) {
                if (std::abs(o->x - e.x) >= kHalfPicture || std::abs(o->y - e.y) >= kHalfPicture) continue;
                auto& frames = together[e.x / 100];
                if (!frames.empty() && frames.back().second >= stage->frame - 1)
                    frames.back().second = stage->frame;
                else
                    frames.emplace_back(stage->frame, stage->frame);
            }
            seen.push_back(&e);
        }
    }
    EXPECT_EQ(wardens, 24) << "every warden of the schedule came";
    for (const auto& [x, frames] : together) {
        for (const auto& [first, last] : frames)
            ADD_FAILURE() << "two wardens stand on one another at x " << x << " in frames " << first << " to "
                          << last;
    }
}

// The shipped stage from its first frame, played through the device's keys: the shot and the
// tracing laser held, the ship sweeping along the bottom and, once the guardian is in, keeping
// under it. The run's clock is kept full and hits cost no shield, so the stage can only end by
// the shots bringing the guardian down; then the result screen and the last stage follow.
TEST_F(Mebius, TheShippedStageEndsByItsBossAndGoesOnThroughTheResultToEschatology) {
    UseShippedSchedule(3);
    HarmlessFireHeld(0);
    NewStage(kCodeMebius);

    int32_t gunBossDown = -1;  // stage frame of 1035's death
    const BossStageRun run =
        PlayToTheNextStage(kObjMebiusBoss, "", [&](const BossStageRun&, const EnemyRecord*) {
            if (gunBossDown < 0 && FirstOf({kObjMebiusGunBossDeath})) gunBossDown = stage->frame;
        });
    ASSERT_TRUE(run.resultEnd);
    // The schedule's guardian went down in its own part of the stage, well before the warning.
    ASSERT_GT(gunBossDown, 5120);
    EXPECT_LT(gunBossDown, 10000);
    EXPECT_EQ(run.bossIn, 10181);
    // The shots took the guardian through its last loop, and its sequence ended the stage 441 frames on.
    EXPECT_LT(run.lowestHp, 4500);
    ASSERT_GT(run.bossDown, run.bossIn);
    EXPECT_EQ(run.stageEnd, run.bossDown + 440);
    // The last stage starts.
    EXPECT_EQ(stage->stageCode, 8);
    Frame();
    EXPECT_EQ(Back().kind, 15);
    EXPECT_EQ(context->sound->current, 10);
    std::printf("1035 down at %d, 1030 in at %d, down at %d, stage end %d\n", gunBossDown, run.bossIn,
                run.bossDown, run.stageEnd);
}

}  // namespace
