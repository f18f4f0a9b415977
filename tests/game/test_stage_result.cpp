// The result screen: the bonus conversion, the achievements, its pictures and its last frame.
#include <gtest/gtest.h>

#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/logo.h"
#include "game/services/ranking.h"
#include "tests/game/stage_fixture.h"

namespace {

// Plays the result screen that follows a stage and checks the counters, the shared context and the
// recorded draws it leaves. Start makes a new stage and must put in kills, spawn count and cubes
// before the first frame, since that frame turns them into the percentage and the cube step. Later
// frames convert both into time and score, and frame 520 hands over to the next stage. RunToEnd
// plays this whole length and gathers the draws in allDraws, which grows across runs until a test
// clears it.
class StageResultScreen : public StageFixture {
protected:
    void Start(int32_t code, int32_t kills, int32_t spawns, int32_t cubes) {
        NewStage(code);
        stage->kills = kills;
        stage->schedule->spawnCount = spawns;
        stage->cubes = cubes;
        // Several tests compare the whole achievement set, so bits from an earlier case must not
        // remain.
        context->ranking->achievements = 0;
    }
    // Runs the screen to its end; the result of the last frame.
    int32_t RunToEnd() {
        int32_t r = kStageGoesOn;
        for (int i = 0; i <= 520; ++i) {
            r = Frame();
            allDraws.insert(allDraws.end(), recorded.calls.begin(), recorded.calls.end());
            // An end before frame 520 comes back as the negated frame index, so a failed
            // comparison shows where the screen stopped: -519 means one frame too soon.
            if (i < 520 && r != kStageGoesOn) return -i;
        }
        return r;
    }
    std::vector<RecordedDraw> allDraws;
};

TEST_F(StageResultScreen, FirstFrameSetsTheScene) {
    Start(kCodeOriginResult, 5, 10, 0);
    Frame();
    EXPECT_EQ(stage->killPercent, 50);
    // The steps expected in these tests fit cubes / 100 + 1: 0 cubes give 1, 250 give 3, 10000 and
    // 10099 give 101. The step is at least 1 even without cubes.
    EXPECT_EQ(stage->cubeStep, 1);
    EXPECT_EQ(Ship().state, kPlayerAutoPilot);
    EXPECT_EQ(context->logo->state, kLogoBossDestroyed);
    EXPECT_EQ(static_cast<VumiNetworkConnection*>(stage->network)->mode, 1);
    EXPECT_EQ(static_cast<VumiBGScroll*>(stage->scroll)->fadeLength, 80);
    EXPECT_EQ(context->ranking->achievements, 1u);
}

TEST_F(StageResultScreen, AchievementsByScreenAndPercentage) {
    struct Case {
        int32_t code;
        int32_t kills;
        int32_t spawns;
        uint64_t bits;
    };
    // Bits 0 to 3 mark the screen itself. A higher bit is added for exactly 100 % (bit 12 on
    // Origin) or exactly 0 % (bit 8 on Origin, bit 9 on Chaos); 50 % and 200 % add none.
    const Case cases[] = {
        {kCodeOriginResult, 10, 10, 1u | 1u << 12},
        {kCodeChaosResult, 0, 10, 2u | 1u << 9},
        {kCodeMirageResult, 5, 10, 4u},
        {kCodeMebiusResult, 20, 10, 8u},          // above 100 % is no full clear
        {kCodeOriginResult, 3, 0, 1u | 1u << 8},  // a schedule without spawn lines shows 0 %
    };
    for (const Case& c : cases) {
        Start(c.code, c.kills, c.spawns, 0);
        Frame();
        EXPECT_EQ(context->ranking->achievements, c.bits) << c.code << " " << c.kills << "/" << c.spawns;
    }
}

TEST_F(StageResultScreen, KillsAndCubesBecomeTimeAndScore) {
    g_config.difficult = 1;
    Start(kCodeOriginResult, 10, 10, 250);
    const int32_t time = context->timeLeft;
    EXPECT_EQ(RunToEnd(), kStageToChaos);
    // The conversion uses killPercent up as it goes, so after the run it holds what was left over,
    // not the 100 the screen began with.
    EXPECT_EQ(stage->killPercent, 0);
    EXPECT_EQ(stage->cubes, 0);
    EXPECT_EQ(context->timeLeft, time + 100 * 2000);
    // 100 conversions of 1000, 83 steps of 3 cubes and the last cube.
    EXPECT_EQ(context->score, 100 * 1000 + 2490 + 10);
    EXPECT_EQ(Ship().state, kPlayerNormal);
    EXPECT_EQ(static_cast<VumiNetworkConnection*>(stage->network)->mode, 2);
}

TEST_F(StageResultScreen, TimeBonusByScreenAndDifficulty) {
    struct Case {
        int32_t code;
        int32_t difficulty;
        int32_t perPercent;
    };
    const Case cases[] = {{kCodeOriginResult, 0, 2000},
                          {kCodeChaosResult, 2, 1500},
                          {kCodeMirageResult, 1, 2400},
                          {kCodeMirageResult, 5, 1800},
                          {kCodeMebiusResult, 4, 1500}};
    for (const Case& c : cases) {
        g_config.difficult = c.difficulty;
        // One kill of 100 spawns is 1 %, so the time gained is exactly the rate for one percent.
        Start(c.code, 1, 100, 0);
        const int32_t time = context->timeLeft;
        for (int i = 0; i <= 200; ++i) Frame();
        EXPECT_EQ(context->timeLeft, time + c.perPercent) << c.code << " " << c.difficulty;
    }
}

TEST_F(StageResultScreen, OnlyTheFirst120PercentAreConverted) {
    Start(kCodeChaosResult, 30, 10, 0);
    EXPECT_EQ(RunToEnd(), kStageToMirage);
    EXPECT_EQ(context->score, 120 * 1000);
    // 30 kills of 10 spawns make 300 %. After 120 conversions the other 180 stay in the counter
    // and bring no score.
    EXPECT_EQ(stage->killPercent, 180);
}

TEST_F(StageResultScreen, CubeRemaindersBelowTheStep) {
    // Step 101: 99 steps leave 1, which goes as 10 points; 10099 leaves 100, which stays.
    Start(kCodeOriginResult, 0, 10, 10000);
    // No kills means no percentage score, so the score here comes from cubes alone. 320 frames are
    // enough for the 99 steps and still lie before the end on frame 520.
    for (int i = 0; i < 320; ++i) Frame();
    EXPECT_EQ(stage->cubes, 0);
    EXPECT_EQ(context->score, 9999 * 10 + 10);
    Start(kCodeOriginResult, 0, 10, 10099);
    for (int i = 0; i < 320; ++i) Frame();
    EXPECT_EQ(stage->cubes, 100);
    // The points of the first run are not in this sum: each Start has to begin with a score of
    // zero.
    EXPECT_EQ(context->score, 9999 * 10);
}

TEST_F(StageResultScreen, EndsOnFrame520AndAdvancesTheCode) {
    Start(kCodeMirageResult, 0, 10, 0);
    EXPECT_EQ(RunToEnd(), kStageToMebius);
    // The stage moves its own code on and sets its frame back to 0, so the same object can go on
    // as the next stage.
    EXPECT_EQ(stage->stageCode, 6);
    EXPECT_EQ(stage->frame, 0);
}

TEST_F(StageResultScreen, NoPictureIsDrawnWithoutABlendTable) {
    for (int32_t code : {kCodeOriginResult, kCodeChaosResult, kCodeMirageResult, kCodeMebiusResult}) {
        allDraws.clear();
        Start(code, 1, 10, 3);
        RunToEnd();
        for (const RecordedDraw& d : allDraws) {
            // The two draw calls order their values differently: the plain one has the pattern at
            // 2 and the ROP index at 3, the scaled one has them at 4 and 5, after two sizes that
            // must be above zero.
            if (d.op == "PutCenteredRop") {
                EXPECT_GE(d[3], 0) << code;
            } else if (d.op == "PutCenteredScaledRop") {
                EXPECT_GE(d[5], 0) << code << " pattern " << d[4];
                EXPECT_GT(d[2], 0) << code << " pattern " << d[4];
                EXPECT_GT(d[3], 0) << code << " pattern " << d[4];
            }
        }
    }
}

TEST_F(StageResultScreen, PicturesOfEachScreen) {
    struct Case {
        int32_t code;
        std::vector<int32_t> pictures;
    };
    const Case cases[] = {{kCodeOriginResult, {1271, 1272, 1273}},
                          {kCodeChaosResult, {1271, 1272, 1273}},
                          {kCodeMirageResult, {1272, 1273}},
                          {kCodeMebiusResult, {1273, 1277}}};
    for (const Case& c : cases) {
        // RunToEnd appends, so pictures of the previous screen would otherwise count as drawn
        // here.
        allDraws.clear();
        Start(c.code, 0, 10, 0);
        RunToEnd();
        for (int32_t p = 1271; p <= 1277; ++p) {
            // Patterns 1274 to 1276 are left out of the check, whether drawn or not.
            if (p >= 1274 && p <= 1276) continue;
            bool drawn = false;
            for (const RecordedDraw& d : allDraws)
                drawn |=
                    (d.op == "PutCenteredScaledRop" && d[4] == p) || (d.op == "PutCenteredRop" && d[2] == p);
            const bool wanted = std::find(c.pictures.begin(), c.pictures.end(), p) != c.pictures.end();
            // Compares both ways: a listed picture must appear at least once in the run, and an
            // unlisted one must not appear at all.
            EXPECT_EQ(drawn, wanted) << c.code << " pattern " << p;
        }
    }
}

}  // namespace
