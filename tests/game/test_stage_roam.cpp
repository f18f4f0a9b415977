// Roam's timeline: the doubled opening lines, the white fades, the chains of light every 15 frames,
// no time limit, and the end on frame 2280, which the stage turns into the end of the run.
#include <gtest/gtest.h>

#include "game/services/backgrounds.h"
#include "game/services/flag_class.h"
#include "game/services/logo.h"
#include "game/services/sound.h"
#include "tests/game/stage_fixture.h"

namespace {

// Tests Roam's script at single frames of its timeline. At sets the stage's frame counter and
// calls the script directly, so a test can jump to a frame without playing those before it; At(0)
// comes first in these tests because it sets the scene. At also clears the recorded draws, so
// FadeRop sees just the frame in question. The last test instead plays the stage frame by frame
// through Frame.
class Roam : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        g_config.bgm = kBgmOff;
        NewStage(kCodeRoam);
    }
    int32_t At(int32_t f) {
        recorded.Clear();
        stage->frame = f;
        return stage->RunRoam(nullptr);
    }
    // The ROP index of the white fade drawn this frame, or -1.
    int32_t FadeRop() const {
        for (const RecordedDraw& d : recorded.calls) {
            if (d.op == "PutCenteredRop" && d[2] == 1288) return d[3];
        }
        return -1;
    }
};

TEST_F(Roam, FramesZeroAndOneOpenTheLostLink) {
    g_console.AddLine("left over", 0);
    stage->kills = 4;
    EXPECT_EQ(At(0), kScriptGoesOn);
    EXPECT_EQ(context->tunnel->pattern, 1419);
    EXPECT_EQ(context->tunnel->mode, 4);
    EXPECT_EQ(context->sound->current, 6);
    EXPECT_EQ(stage->kills, 0);
    const std::vector<std::string> opening{"....", "....", "hostServer:Connecting lost"};
    EXPECT_EQ(ConsoleLines(), opening);
    stage->kills = 2;
    stage->cubes = 3;
    At(1);
    // Still three lines and not six: frame 1 clears the console before it writes the opening
    // again, and it resets the counters a second time.
    EXPECT_EQ(ConsoleLines(), opening);
    EXPECT_EQ(stage->kills, 0);
    EXPECT_EQ(stage->cubes, 0);
}

TEST_F(Roam, TimelineEventsComeOnTheirFrames) {
    At(0);
    // Without this the opening lines would be counted with the six of frame 40.
    g_console.Clear();
    At(40);
    EXPECT_EQ(context->logo->state, kLogoBannerRoam);
    const std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.front(), "M.L.S.>Connect Malthening-Link System.");
    EXPECT_EQ(lines.back(), " Error:Connection time out.");
    At(1600);
    EXPECT_EQ(context->tunnel->pattern, 1420);
    EXPECT_EQ(context->tunnel->velY, 600);
    At(2000);
    EXPECT_EQ(context->logo->state, kLogoRoamClosing);
    EXPECT_EQ(At(2279), kScriptGoesOn);
    EXPECT_EQ(At(2280), kScriptStageOver);
}

TEST_F(Roam, WhiteFadesAndChainsFollowTheirFrames) {
    At(0);
    struct Case {
        int32_t frame;
        int32_t fade;
        int32_t chains;
    };
    // The first fade fits (80 - frame) / 10, so frame 9 gives 71 / 10 = 7. The second fits (1679 -
    // frame) / 10, so 1665 gives 1. Chains come on multiples of 15, such as 90 and 1605, but not
    // on frame 0.
    const Case cases[] = {
        {0, 8, 0},    {9, 7, 0},    {79, 0, 0},   {80, -1, 0},  {90, -1, 1},   {1599, -1, 0},
        {1600, 7, 0}, {1605, 7, 1}, {1665, 1, 1}, {1679, 0, 0}, {1680, -1, 1}, {2280, -1, 1},
    };
    for (const Case& c : cases) {
        // Empties the enemy records, so that the count covers the chains of this one frame.
        context->enemy->Init();
        At(c.frame);
        EXPECT_EQ(FadeRop(), c.fade) << "frame " << c.frame;
        EXPECT_EQ(CountType(126), c.chains) << "frame " << c.frame;
    }
}

TEST_F(Roam, RunningOutOfTimeChangesNothing) {
    At(0);
    context->timeLeft = 0;
    EXPECT_EQ(At(500), kScriptGoesOn);
    EXPECT_FALSE(stage->timedOut);
}

TEST_F(Roam, ABossEndEndsItEarly) {
    At(0);
    EnemyRecord end{};
    end.type = 1100;
    // A record of type 1100 at this age is enough for the script to end on frame 700, far ahead of
    // 2280.
    end.age = 260;
    context->enemy->AddRecord(end);
    EXPECT_EQ(At(700), kScriptStageOver);
}

TEST_F(Roam, PlaysToItsEndOnFrame2280) {
    g_config.damage = 0;  // the ship stands still and must not be destroyed on the way
    int32_t r = kStageGoesOn;
    while (r == kStageGoesOn && stage->frame <= 2300) r = Frame();
    EXPECT_EQ(r, kStageRoamOver);
    // The counter stays on the frame that ended the stage. The loop's limit of 2300 stops a stage
    // that fails to end.
    EXPECT_EQ(stage->frame, 2280);
}

}  // namespace
