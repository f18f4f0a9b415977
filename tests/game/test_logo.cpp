/*
 * Runs the logo object one frame at a time against a recording draw target and compares the queued
 * sprites, the state left behind and the random numbers used with fixed values. The cases write
 * state and frame directly, so they jump to the frames on either side of a boundary instead of
 * playing up to it. The global random generator is shared state: its value before and after a
 * frame is what the draw counts are worked out from.
 */
#include <gtest/gtest.h>

#include "game/services/logo.h"
#include "game/services/random.h"
#include "tests/enemies/recording_draw.h"

namespace {

// How many wide draws lie between a saved state and the current one.
int WideDrawsSince(uint64_t before) {
    // Rewinds the generator to the earlier state and steps it until it meets the current one, so a
    // frame that drew three times returns at n = 3. It gives -1 when 64 draws do not reach the
    // current state. Either way the generator ends where it was on entry, so measuring does not
    // disturb later frames.
    const uint64_t after = g_randomState;
    g_randomState = before;
    for (int n = 0; n <= 64; ++n) {
        if (g_randomState == after) return n;
        RandomWide();
    }
    // The search has run past the wanted state by now, so it has to be put back by hand.
    g_randomState = after;
    return -1;
}

struct LogoFixture : ::testing::Test {
    RecordingDraw draw;
    VumiLogo logo{&draw};

    // Runs one frame of state s at frame t and returns the number of random draws it took.
    int RunAt(uint8_t s, int32_t t) {
        logo.state = s;
        logo.frame = t;
        draw.Clear();
        // Taken right before Run, so that only the logo's own draws are counted.
        const uint64_t before = g_randomState;
        logo.Run();
        return WideDrawsSince(before);
    }
};

TEST_F(LogoFixture, StateZeroDrawsNothingButCounts) {
    for (int i = 0; i < 5; ++i) logo.Run();
    EXPECT_TRUE(draw.calls.empty());
    EXPECT_EQ(logo.frame, 5);
    EXPECT_EQ(logo.state, kLogoNone);
}

TEST_F(LogoFixture, TitleFirstAndLastFrames) {
    EXPECT_EQ(RunAt(kLogoTitle, 0), 3);
    ASSERT_EQ(draw.calls.size(), 2u);
    EXPECT_EQ(draw.calls[0].op, "PutRotateDepthRop");
    EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{120, 120, 1375, 0, 576, 640}));
    EXPECT_EQ(draw.calls[1].op, "PutCenteredScaledRop");
    // Indexing a recorded call reads one argument; for this op the fifth is the pattern and the
    // seventh the last value.
    EXPECT_EQ(draw.calls[1][4], 496);
    EXPECT_EQ(draw.calls[1][6], 300);

    // 699 is the last frame of the title and 700 the one that ends it.
    EXPECT_EQ(RunAt(kLogoTitle, 699), 0);
    ASSERT_EQ(draw.calls.size(), 9u);  // the picture and its eight lines at full strength
    EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{120, 120, 1288, 18, 256}));
    EXPECT_EQ(logo.state, kLogoTitle);

    RunAt(kLogoTitle, 700);
    ASSERT_EQ(draw.calls.size(), 1u);
    EXPECT_EQ(draw.calls[0].op, "PutCentered");
    EXPECT_EQ(draw.calls[0][2], 1288);
    EXPECT_EQ(logo.state, kLogoNone);
    // The counter was restarted and then still counted by the same call, hence 1 and not 0 or 701.
    EXPECT_EQ(logo.frame, 1);
}

TEST_F(LogoFixture, BannerFramesAndHandOver) {
    // Frame 0: the crossing pairs of 494 and 495 and the two stretched bars.
    RunAt(kLogoBannerMirage, 0);
    ASSERT_EQ(draw.calls.size(), 6u);
    EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{120, 250, 494, 20, 256}));
    EXPECT_EQ(draw.calls[1].args, (std::vector<int32_t>{120, 150, 494, 20, 256}));
    EXPECT_EQ(draw.calls[2].args, (std::vector<int32_t>{250, 120, 495, 20, 256}));
    EXPECT_EQ(draw.calls[4].args, (std::vector<int32_t>{120, 210, 256, 2056, 492, 12, 256}));

    // t = 125: the wave has period 0 and queues nothing, but groups 2 and 3 still draw.
    RunAt(kLogoBannerMirage, 125);
    EXPECT_TRUE(draw.Of("PutWaveHCenteredRop").empty());
    EXPECT_EQ(draw.WithPattern(772 + 6).size(), 1u);
    EXPECT_EQ(draw.WithPattern(491).size(), 1u);

    RunAt(kLogoBannerMirage, 126);
    ASSERT_EQ(draw.Of("PutWaveHCenteredRop").size(), 1u);
    EXPECT_EQ(draw.Of("PutWaveHCenteredRop")[0].args,
              (std::vector<int32_t>{130, 200, 794, 2, 4, 3, 19, 300}));

    // t = 155 ends the banner; groups 2 and 3 of the same call see frame 0.
    RunAt(kLogoBannerMirage, 155);
    EXPECT_EQ(logo.state, kLogoNone);
    EXPECT_EQ(logo.frame, 1);
    EXPECT_EQ(draw.WithPattern(794).size(), 0u);
    ASSERT_EQ(draw.WithPattern(495).size(), 2u);
    EXPECT_EQ(draw.WithPattern(495)[0][0], 250);
    EXPECT_EQ(draw.WithPattern(495)[1][0], 150);
    EXPECT_EQ(draw.WithPattern(492)[0][3], 2056);
    // Two of 495 and at least one of 492 leave room for one more call, so the pair of 494 seen in
    // a real frame 0 is absent here.
    EXPECT_EQ(draw.calls.size(), 4u);
}

TEST_F(LogoFixture, WarningNeverEnds) {
    RunAt(kLogoBossWarning, 0);
    EXPECT_EQ(draw.calls.front().args, (std::vector<int32_t>{210, 130, 56, 656, 784, 12, 300}));
    RunAt(kLogoBossWarning, 219);
    EXPECT_FALSE(draw.calls.empty());
    RunAt(kLogoBossWarning, 220);
    EXPECT_TRUE(draw.calls.empty());
    // Nothing clears the recording between these runs, so an empty list afterwards covers all 1000
    // frames. The state also stays, so leaving the warning is up to whoever set it.
    for (int i = 0; i < 1000; ++i) logo.Run();
    EXPECT_TRUE(draw.calls.empty());
    EXPECT_EQ(logo.state, kLogoBossWarning);
}

TEST_F(LogoFixture, BossDestroyedSwingsThenEnds) {
    RunAt(kLogoBossDestroyed, 0);
    ASSERT_EQ(draw.calls.size(), 2u);
    EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{210, 120, 257, 513, 785, 9, 256}));
    EXPECT_EQ(draw.calls[1].args, (std::vector<int32_t>{210, 120, 2056, 256, 489, 9, 256}));
    RunAt(kLogoBossDestroyed, 199);
    EXPECT_EQ(draw.calls.size(), 2u);
    EXPECT_EQ(logo.state, kLogoBossDestroyed);
    // Frame 199 still queues both bars; frame 200 queues nothing and gives the state up in the
    // same call.
    RunAt(kLogoBossDestroyed, 200);
    EXPECT_TRUE(draw.calls.empty());
    EXPECT_EQ(logo.state, kLogoNone);
}

TEST_F(LogoFixture, ClosingAndLeadInRingsAndEnds) {
    RunAt(kLogoRoamClosing, 0);
    EXPECT_EQ(draw.WithPattern(1289).size(), 40u);
    RunAt(kLogoRoamClosing, 219);
    EXPECT_EQ(draw.WithPattern(1289).size(), 19u);
    RunAt(kLogoRoamClosing, 220);
    EXPECT_TRUE(draw.calls.empty());
    EXPECT_EQ(logo.state, kLogoNone);

    RunAt(kLogoFinalLeadIn, 0);
    EXPECT_EQ(draw.WithPattern(813).size(), 40u);
    EXPECT_EQ(draw.WithPattern(815).size(), 10u);  // four solid cells of the bottom row, six fading
    RunAt(kLogoFinalLeadIn, 288);
    EXPECT_EQ(draw.WithPattern(815).size(), 60u);  // the board stands complete
    for (const auto& c : draw.WithPattern(815)) {
        EXPECT_EQ(c[3], 13);
    }
    RunAt(kLogoFinalLeadIn, 360);
    EXPECT_TRUE(draw.calls.empty());
    EXPECT_EQ(logo.state, kLogoNone);
    EXPECT_EQ(logo.frame, 1);
}

TEST_F(LogoFixture, RandomDrawsPerStateAndFrame) {
    struct Case {
        uint8_t state;
        int32_t t;
        int draws;
    };
    // The frames sit on the edges of the random spans: kLogoBossDestroyed takes 0, 4, 4 and 0
    // draws at 39, 40, 159 and 160. The generator is shared, so one draw more or less here would
    // shift each random value taken after it.
    const Case cases[] = {
        {kLogoTitle, 0, 3},           {kLogoTitle, 319, 3},        {kLogoTitle, 320, 0},
        {kLogoBossDestroyed, 39, 0},  {kLogoBossDestroyed, 40, 4}, {kLogoBossDestroyed, 159, 4},
        {kLogoBossDestroyed, 160, 0}, {kLogoRoamClosing, 40, 8},   {kLogoRoamClosing, 199, 8},
        {kLogoRoamClosing, 200, 0},   {kLogoFinalLeadIn, 40, 8},   {kLogoFinalLeadIn, 319, 8},
        {kLogoFinalLeadIn, 320, 0},   {kLogoBannerOrigin, 50, 0},  {kLogoBossWarning, 10, 0},
    };
    for (const Case& c : cases) {
        // The cast prints the state as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(RunAt(c.state, c.t), c.draws) << int(c.state) << " at " << c.t;
    }
}

}  // namespace
