// Origin's timeline: its events on their frames, the schedule's range, the digest check and the boss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/services/backgrounds.h"
#include "game/services/flag_class.h"
#include "game/services/logo.h"
#include "game/services/ranking.h"
#include "orlix/input.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "tests/game/stage_fixture.h"

namespace {

using Origin = StageFixture;

std::filesystem::path SourceDir() {
    // The source tree from the runner's environment, or from where this file lies.
    const char* env = std::getenv("VUMI_SOURCE_DIR");
    return env ? std::filesystem::path(env)
               : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

TEST_F(Origin, FrameZeroSetsUpTheStage) {
    NewStage(kCodeOrigin);
    context->tunnel->Reset();
    // Counters and flag are made dirty first, so that the values below can only come from frame 0
    // resetting them.
    stage->kills = 5;
    stage->cubes = 6;
    context->flags->Increment(4);
    EXPECT_EQ(Frame(), kStageGoesOn);
    EXPECT_EQ(stage->kills, 0);
    EXPECT_EQ(stage->cubes, 0);
    EXPECT_EQ(context->flags->GetCount(4), -1);
    EXPECT_EQ(context->tunnel->pattern, 1270);
    EXPECT_EQ(context->tunnel->mode, 0);
    EXPECT_EQ(ConsoleLines(),
              (std::vector<std::string>{"Transferring...", "....", "....", " Warning!", " Warning!",
                                        "  ROBOTS is approaching.", "  Hacking Start."}));
    // The stage advances its counter at the end of a call, so after frame 0 it reads 1.
    EXPECT_EQ(stage->frame, 1);
}

TEST_F(Origin, TunnelSlowsOverFrames50To119) {
    NewStage(kCodeOrigin);
    context->tunnel->Reset();
    // Stays 0 if the branch for frame 50 is never reached, which then fails the check after the
    // loop.
    int32_t atFifty = 0;
    while (stage->frame < 130) {
        // Read before the call, because Frame moves the counter on and the checks are about the
        // frame just played.
        const int32_t f = stage->frame;
        ASSERT_EQ(Frame(), kStageGoesOn);
        if (f == 49) {
            EXPECT_EQ(context->tunnel->velY, 100);
        } else if (f == 50) {
            atFifty = context->tunnel->velY;
            EXPECT_EQ(context->logo->state, kLogoBannerOrigin);
        } else if (f == 119) {
            EXPECT_EQ(context->tunnel->velY, -320);
        }
    }
    // Each frame takes 6 off the speed, starting with 100 - 6 = 94 on frame 50. Frames 50 to 119
    // are 70 steps, and 100 - 70 * 6 = -320, which then holds.
    EXPECT_EQ(atFifty, 94);
    EXPECT_EQ(context->tunnel->velY, -320);
    EXPECT_EQ(context->tunnel->accY, 0);
}

TEST_F(Origin, ScheduleRunsFromFrame1To2199AndTheBossComesOn2400) {
    // Every line asks for one enemy of type 5, so the count tells which lines were used. Those at
    // 0, 2200 and 2400 lie outside the range and must add nothing.
    WriteFile("data/Stage0.ves",
              "T0,12000,2000,25600,0,0,0,0,0,0,5,10,0,1,0\n"
              "T1,12000,2000,25600,0,0,0,0,0,0,5,10,0,2,0\n"
              "T2199,12000,2000,25600,0,0,0,0,0,0,5,10,0,3,0\n"
              "T2200,12000,2000,25600,0,0,0,0,0,0,5,10,0,4,0\n"
              "T2400,12000,2000,25600,0,0,0,0,0,0,5,10,0,5,0\n");
    NewStage(kCodeOrigin);
    Frame();
    EXPECT_EQ(CountType(5), 0);
    Frame();
    EXPECT_EQ(CountType(5), 1);
    // Empties the field, so that the single enemy counted after frame 2199 is the one from that
    // line.
    context->enemy->Init();
    stage->frame = 2199;
    Frame();
    EXPECT_EQ(CountType(5), 1);
    // Drops the earlier console text, leaving the twelve lines of the warning alone to be counted.
    g_console.Clear();
    Frame();  // frame 2200: the warning
    EXPECT_EQ(CountType(5), 1);
    EXPECT_EQ(context->logo->state, kLogoBossWarning);
    const std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "% /bin/sh Analyzer");
    EXPECT_EQ(lines[6], "  Codename      :Celtic Moon");
    EXPECT_EQ(lines.back(), "  Keep it cool.");
    stage->frame = 2399;
    Frame();
    EXPECT_EQ(CountType(1000), 0);
    Frame();
    EXPECT_EQ(CountType(1000), 1);
    EXPECT_EQ(CountType(5), 1);
    // One frame past the arrival, to show that the boss is added once and not on each frame from
    // 2400 on.
    Frame();
    EXPECT_EQ(CountType(1000), 1);
}

TEST_F(Origin, TheDigestOfTheShippedScheduleIsAccepted) {
    // The source tree from the runner's environment, or from where this file lies.
    const char* env = std::getenv("VUMI_SOURCE_DIR");
    const std::filesystem::path source =
        env ? std::filesystem::path(env)
            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::filesystem::copy_file(source / "assets/stages/Stage0.ves", "data/Stage0.ves");
    NewStage(kCodeOrigin);
    Frame();
    EXPECT_EQ(context->ranking->digestOk, 1);
    // Shows that the file was really read and parsed, beyond the digest matching.
    EXPECT_GT(stage->schedule->spawnCount, 50);

    // A well-formed but different schedule: the stage still runs, and just the digest flag drops
    // to 0.
    WriteFile("data/Stage0.ves", "T5,1\n");
    NewStage(kCodeOrigin);
    Frame();
    EXPECT_EQ(context->ranking->digestOk, 0);
}

TEST_F(Origin, AMissingScheduleStillBringsTheBoss) {
    NewStage(kCodeOrigin);
    Frame();
    EXPECT_EQ(stage->schedule->lineCount, 0);
    EXPECT_EQ(context->ranking->digestOk, 0);  // compared as zeros
    // The boss comes from the stage's own timeline and not from a schedule line, so it appears
    // even with no lines loaded.
    stage->frame = 2400;
    Frame();
    EXPECT_EQ(CountType(1000), 1);
}

TEST_F(Origin, TheBossRecordEndsTheStageUnlessTheTimeRunsOut) {
    for (const bool timeOut : {false, true}) {
        NewStage(kCodeOrigin);
        Frame();
        // A record of type 1100 at age 260 is what the stage takes as the boss's end. It is added
        // by hand, so no fight has to be played.
        EnemyRecord end{};
        end.type = 1100;
        end.age = 260;
        context->enemy->AddRecord(end);
        // With both conditions true in one frame the time limit wins: the stage goes on, keeps its
        // code and marks itself timed out.
        if (timeOut) context->timeLeft = 0;
        const int32_t r = Frame();
        if (timeOut) {
            EXPECT_EQ(r, kStageGoesOn);  // the disconnection sequence has begun
            EXPECT_TRUE(stage->timedOut);
            EXPECT_EQ(stage->stageCode, kCodeOrigin);
        } else {
            EXPECT_EQ(r, kStageToOriginResult);
            EXPECT_EQ(stage->stageCode, kCodeOriginResult);
            EXPECT_EQ(context->logo->state, kLogoBossDestroyed);
            EXPECT_EQ(static_cast<VumiNetworkConnection*>(stage->network)->mode, 1);
        }
    }
}

TEST_F(Origin, PressureAndTheWaveGoToTheGauge) {
    NewStage(kCodeOrigin);
    Frame();
    for (int k = 0; k < 4; ++k) {
        EnemyRecord e{};
        e.x = 3000 + 5000 * k;
        e.y = 3000;
        e.z = 25600;
        e.vx = 1;
        e.type = 5;
        e.hp = 100;
        context->enemy->AddRecord(e);
    }
    // Cleared after the setup frame, so the gauge shows what the four enemies add: one point each
    // in a frame.
    context->gauge = 0;
    Ship().state = kPlayerNormal;
    Frame();
    EXPECT_EQ(context->gauge, 4);
    Ship().state = kPlayerMaltheningWave;
    Ship().waveFrames = 30;
    const int32_t time = context->timeLeft;
    // The second step adds another 4 for the same enemies, plus the configured amount for the
    // running wave, and takes 100 off the time. Reading the amount from g_config keeps the check
    // valid when the setting changes.
    stage->RunOrigin(nullptr);
    EXPECT_EQ(context->gauge, 4 + 4 + g_config.malthenWave);
    EXPECT_EQ(context->timeLeft, time - 100);
}

// The shipped first stage played through the device's keys as a player would: the shot held, the
// ship sweeping left and right along the bottom, until the guardian arrives.
TEST_F(Origin, TheShippedStagePlaysFromAScriptedPadToTheBoss) {
    std::filesystem::copy_file(SourceDir() / "assets/stages/Stage0.ves", "data/Stage0.ves");
    // The game's bindings: bit n of the device is binding 3n.
    ASSERT_TRUE(SetKey(g_input.number, 6, plat::vk::Left));
    ASSERT_TRUE(SetKey(g_input.number, 9, plat::vk::Right));
    ASSERT_TRUE(SetKey(g_input.number, 12, 'Z'));
    plat::headless::SetTime(1000);
    // The key event is scheduled for the very time the clock was set to, so it is due at once and
    // takes effect before the next frame.
    auto hold = [](int key, bool down) {
        plat::headless::ScheduleKey(1000, key, down);
        plat::headless::RunDueScript();
    };
    hold('Z', true);
    NewStage(kCodeOrigin);
    int32_t most = 0;
    int32_t spawned = 0;
    for (int32_t f = 0; f <= 2400; ++f) {
        // Sweep: 90 frames to the left, 90 to the right, from the middle.
        const int32_t phase = (f / 90) % 2;
        hold(plat::vk::Left, phase == 0);
        hold(plat::vk::Right, phase == 1);
        const int32_t before = context->enemy->ActiveCount();
        ASSERT_EQ(Frame(), kStageGoesOn) << "frame " << f;
        spawned += context->enemy->ActiveCount() > before;
        // Just types 1 to 127 count as living enemies here; the boss, type 1000, is left out, as
        // are free records of type 0.
        int32_t living = 0;
        for (int32_t i = 0; i < context->enemy->Capacity(); ++i) {
            const int32_t t = context->enemy->Record(i).type;
            living += t >= 1 && t <= 127;
        }
        most = std::max(most, living);
        if (f == 2200) {
            EXPECT_EQ(living, 0) << "the warning comes on a clear field";
        }
    }
    hold('Z', false);
    hold(plat::vk::Left, false);
    hold(plat::vk::Right, false);
    // The loop includes frame 2400, so the counter stands one past it.
    EXPECT_EQ(stage->frame, 2401);
    EXPECT_EQ(CountType(1000), 1);
    EXPECT_NE(Ship().state, kPlayerDead);
    // The bounds are loose on purpose of range: they hold for any reasonable run, while the exact
    // figures go to the test properties and the printed line.
    EXPECT_GT(stage->kills, 20);
    EXPECT_LT(most, 40) << "the boss's end signal needs a field far from 200 enemies";
    EXPECT_GT(context->score, 0);
    RecordProperty("kills", stage->kills);
    RecordProperty("gauge", context->gauge);
    RecordProperty("mostLiving", most);
    std::printf("kills %d of %d, gauge %d, most living %d, score %lld\n", stage->kills,
                stage->schedule->spawnCount, context->gauge, most, static_cast<long long>(context->score));
}

}  // namespace
