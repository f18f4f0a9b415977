/*
 * Runs the moving backgrounds frame by frame against a recording display list and checks both
 * their public fields and the exact commands they queue. A test builds an object on the fixture's
 * list, sets fields or a mode directly, calls Run once per frame and then reads the record.
 * Commands pile up across runs, so checks by index or count rely on the list having been cleared
 * at the right moment. The cases cover the tunnel, the clouds, the two particle fields and the
 * stage scroller with its kinds, fades and hand-overs.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/random.h"
#include "tests/enemies/recording_draw.h"

namespace {

struct BackgroundFixture : ::testing::Test {
    RecordingDraw draw;
    // Reseeding before each test body keeps the random values from depending on which tests ran
    // earlier.
    void SetUp() override { RandomSeed(1234); }
};

// --- tunnel ------------------------------------------------------------------------------------

TEST_F(BackgroundFixture, TunnelOffNeitherMovesNorCounts) {
    // The pattern is left as constructed, and that is what keeps the tunnel off: the fade test
    // sets nothing but a pattern and gets a picture from its first run.
    VumiTunnel tunnel(&draw);
    // With a speed set, a posX still at 0 proves that Run did not move the tunnel.
    tunnel.velX = 300;
    tunnel.Run();
    EXPECT_EQ(tunnel.posX, 0);
    EXPECT_EQ(tunnel.tick, 0);
    EXPECT_TRUE(draw.calls.empty());
}

TEST_F(BackgroundFixture, TunnelWrapsOnce) {
    VumiTunnel tunnel(&draw);
    tunnel.pattern = 1442;
    tunnel.posX = 100;
    tunnel.velX = -150;
    tunnel.mode = 1;
    tunnel.Run();
    // 100 - 150 = -50, and adding the span of 24000 gives 23950. The picture is placed at 23950 /
    // 100 = 239, the fraction dropped.
    EXPECT_EQ(tunnel.posX, 23950);
    ASSERT_EQ(draw.calls.size(), 1u);
    EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{239, 0, 1442, 16, 0}));

    tunnel.posY = 23900;
    tunnel.velY = 200;
    tunnel.velX = 0;
    tunnel.Run();
    // The other edge: 23900 + 200 = 24100, less 24000, leaves 100.
    EXPECT_EQ(tunnel.posY, 100);
}

TEST_F(BackgroundFixture, TunnelFadeModes) {
    VumiTunnel tunnel(&draw);
    tunnel.pattern = 1442;
    // Fade in: ROP tick / 30 for 270 runs, then shown plainly in mode 1.
    for (int i = 0; i < 270; ++i) tunnel.Run();
    // The 270 runs used ticks 0 to 269, and 269 / 30 = 8 is the last ROP. The mode changes only in
    // the next run, which already draws plainly.
    EXPECT_EQ(tunnel.mode, 0);
    EXPECT_EQ(draw.Of("PutRasterRop").size(), 270u);
    EXPECT_EQ(draw.calls.back()[3], 8);
    draw.Clear();
    tunnel.Run();
    EXPECT_EQ(tunnel.mode, 1);
    EXPECT_EQ(draw.calls[0].op, "PutRaster");

    // Fade out: 9 down to 1, then nothing.
    tunnel.mode = 2;
    // The fade counts from tick, which assigning the mode does not rewind.
    tunnel.tick = 0;
    draw.Clear();
    for (int i = 0; i < 300; ++i) tunnel.Run();
    // Nine levels of 30 frames make 270 commands; the other 30 runs queue nothing.
    EXPECT_EQ(draw.calls.size(), 270u);
    EXPECT_EQ(draw.calls.front()[3], 9);
    EXPECT_EQ(draw.calls.back()[3], 1);

    // Fade out through table 1: 17 on the first frame, then 16 down to 9.
    tunnel.mode = 5;
    tunnel.tick = 0;
    draw.Clear();
    for (int i = 0; i < 250; ++i) tunnel.Run();
    // The last 10 of the 250 runs queue nothing.
    ASSERT_EQ(draw.calls.size(), 240u);
    EXPECT_EQ(draw.calls[0][3], 17);
    EXPECT_EQ(draw.calls[1][3], 16);
    EXPECT_EQ(draw.calls.back()[3], 9);
    // The table is at index 5 in PutRasterRop, but at index 4 in the plain PutRaster checked
    // below.
    EXPECT_EQ(draw.calls.back()[5], 1);

    tunnel.mode = 4;
    draw.Clear();
    tunnel.Run();
    EXPECT_EQ(draw.calls[0].op, "PutRaster");
    EXPECT_EQ(draw.calls[0][3], 11);
    EXPECT_EQ(draw.calls[0][4], 1);
}

// --- clouds ------------------------------------------------------------------------------------

TEST_F(BackgroundFixture, CloudsOnlyInModeOne) {
    VumiCloudScroll clouds(&draw);
    clouds.Run();
    clouds.mode = 3;
    clouds.Run();
    // Neither the mode the clouds start in nor mode 3 draws or advances the frame count.
    EXPECT_TRUE(draw.calls.empty());
    EXPECT_EQ(clouds.frame, 0);
    EXPECT_EQ(clouds.speed, 240);
}

TEST_F(BackgroundFixture, CloudEmblemTimeline) {
    VumiCloudScroll clouds(&draw);
    clouds.mode = 1;
    std::vector<size_t> emblems;
    for (int t = 0; t < 400; ++t) {
        draw.Clear();
        clouds.Run();
        size_t n = 0;
        for (const auto& c : draw.calls)
            if (c.pattern >= 807 && c.pattern <= 811) ++n;
        emblems.push_back(n);
        if (t == 0) {
            // The far layer twice (wrapping) through ROP 9, and the emblem twice.
            ASSERT_EQ(draw.calls.size(), 4u);
            // The two copies lie 720 apart, so the one above fills the gap as the layer scrolls
            // down.
            EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{0, 3 - 720, 1353, 9, 120}));
            EXPECT_EQ(draw.calls[1].args, (std::vector<int32_t>{0, 3, 1353, 9, 120}));
        }
        if (t == 280) {
            // Near layers plain and through ROP 7; the far layer is gone.
            EXPECT_TRUE(draw.WithPattern(1353).empty());
            EXPECT_EQ(draw.Of("Put").size(), 2u);
        }
    }
    EXPECT_EQ(emblems[0], 2u);
    EXPECT_EQ(emblems[159], 2u);
    EXPECT_EQ(emblems[160], 1u);
    EXPECT_EQ(emblems[279], 1u);
    for (int t = 280; t < 380; ++t) {
        // Two frames on, two off: shown at 280 and 281, hidden at 282 and 283.
        EXPECT_EQ(emblems[t], t % 4 < 2 ? 1u : 0u) << t;
    }
    for (int t = 380; t < 390; ++t) {
        EXPECT_EQ(emblems[t], 1u) << t;
    }
    for (int t = 390; t < 400; ++t) {
        EXPECT_EQ(emblems[t], 0u) << t;
    }
}

// --- particles ---------------------------------------------------------------------------------

TEST_F(BackgroundFixture, LobbyParticlesStartInRangeAndRespawnInFront) {
    VumiNetworkLobby lobby(&draw, 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_GE(lobby.px[i], 0);
        EXPECT_LT(lobby.px[i], 24000);
        EXPECT_LT(lobby.depth[i], 1000);
        // Steps of 40 from 250 up to the limit of 410 admit 250, 290, 330, 370 and 410.
        EXPECT_EQ((lobby.speed[i] - 250) % 40, 0);
        EXPECT_LE(lobby.speed[i], 410);
    }
    // One step takes this particle to 38500 + 250 = 38750, past the far end, so the run must send
    // it back to depth 100.
    lobby.depth[3] = 38500;
    lobby.speed[3] = 250;
    lobby.Run();
    EXPECT_EQ(lobby.depth[3], 100);
    // Two commands for each of 32 particles, which puts the pair of particle 3 at index 3 * 2 = 6.
    EXPECT_EQ(draw.calls.size(), 64u);
    // Drawn at its new place in the same frame, depth 1 and the near ROP.
    EXPECT_EQ(draw.calls[6].args, (std::vector<int32_t>{lobby.px[3] / 100, 120, 256, 1, 487, 11, 1}));
}

TEST_F(BackgroundFixture, ConnectionVortexModes) {
    VumiNetworkConnection net(&draw, 8);
    EXPECT_EQ(net.centreX, 120);
    EXPECT_EQ(net.centreY, 120);
    // 12000 is exactly the centre, 120 pixels in hundredths, and 12001 is one unit beyond it, so
    // the pair tests both sides of the point where the starting angle changes. They must be set
    // before SetMode, which derives the angles from them.
    net.px[0] = 12000;
    net.px[1] = 12001;
    net.SetMode(1);
    EXPECT_EQ(net.angle[0], 0);
    EXPECT_EQ(net.angle[1], 12800);
    for (int i = 0; i < 8; ++i) {
        EXPECT_GE(net.spin[i], 100);
        EXPECT_LT(net.spin[i], 228);
    }

    // A particle that respawns is not drawn on that frame.
    for (int i = 0; i < 8; ++i) net.depth[i] = 1000;
    net.depth[2] = 38590;
    net.Run();
    EXPECT_EQ(net.depth[2], 100);
    // Seven drawn particles with two commands each.
    EXPECT_EQ(draw.calls.size(), 14u);
    EXPECT_EQ(net.age[2], 0);
    EXPECT_EQ(net.age[0], 1);

    // Draining: nothing comes back; once no particle moved, the vortex rests.
    net.SetMode(2);
    int frames = 0;
    // The frame limit turns a vortex that never comes to rest into a failed check below instead of
    // an endless loop.
    while (net.mode == 2 && frames < 1000) {
        net.Run();
        ++frames;
    }
    EXPECT_EQ(net.mode, 3);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(net.spin[i], 0);
    }
    draw.Clear();
    net.Run();
    EXPECT_TRUE(draw.calls.empty());
}

// --- stage background scroller -------------------------------------------------------------------

TEST_F(BackgroundFixture, ScrollKindMinusOneAndSetKind) {
    VumiBGScroll bg(&draw, -1);
    EXPECT_EQ(bg.fade, -1);
    EXPECT_EQ(bg.spinX, 0);
    EXPECT_EQ(bg.fadeLength, 0);
    bg.Run();
    EXPECT_TRUE(draw.calls.empty());
    // The phase counts on even when there is no kind to draw.
    EXPECT_EQ(bg.phase, 1);

    // Leftover values, so that the checks below show SetKind clearing them.
    bg.fade = 5;
    bg.timer = 9;
    bg.SetKind(3);
    EXPECT_EQ(bg.timer, 0);
    EXPECT_EQ(bg.fade, -1);
    EXPECT_EQ(bg.vx, 0);
    EXPECT_EQ(bg.vy, 10);
    bg.SetKind(7);
    EXPECT_EQ(bg.z, 25000);
}

TEST_F(BackgroundFixture, ScrollWaveFadesInAndCreeps) {
    VumiBGScroll bg(&draw, -1);
    bg.SetKind(3);
    std::set<int32_t> rops;
    for (int i = 0; i < 120; ++i) {
        draw.Clear();
        bg.Run();
        ASSERT_EQ(draw.calls.size(), 2u);
        EXPECT_EQ(draw.calls[0].op, "PutWaveVRop");
        rops.insert(draw.calls[0][5]);
    }
    // Ten different values between 9 and 18 mean that every level in the range was used.
    EXPECT_EQ(rops.size(), 10u);
    EXPECT_EQ(*rops.begin(), 9);
    EXPECT_EQ(*rops.rbegin(), 18);
    // One pixel every ten frames: 120 frames of speed 10 moved it 12 pixels.
    EXPECT_EQ(draw.calls[1][1], 12);
    // The second copy sits 502 pixels higher and covers what the first has scrolled away from.
    EXPECT_EQ(draw.calls[0][1], 12 - 502);
    draw.Clear();
    bg.Run();
    EXPECT_EQ(draw.calls[0].op, "PutWaveV");
    EXPECT_EQ(draw.calls[0][3], 64);
}

TEST_F(BackgroundFixture, ScrollFadeOutEndsTheKind) {
    VumiBGScroll bg(&draw, -1);
    bg.SetKind(4);
    for (int i = 0; i < 200; ++i) bg.Run();
    // fade counts down the remaining frames and fadeLength is the whole they are measured against,
    // so a full fade starts with both equal.
    bg.fade = bg.fadeLength = 80;
    std::vector<int32_t> rops;
    for (int i = 0; i < 80; ++i) {
        draw.Clear();
        bg.Run();
        ASSERT_EQ(draw.calls.size(), 2u);
        rops.push_back(draw.calls[0][3]);
    }
    EXPECT_EQ(rops.front(), 8);
    EXPECT_EQ(rops.back(), 0);
    // The 80th run still draws although it brings the fade to 0; the kind is given up in the run
    // after it.
    EXPECT_EQ(bg.fade, 0);
    draw.Clear();
    bg.Run();
    EXPECT_EQ(bg.kind, -1);
    EXPECT_TRUE(draw.calls.empty());
}

TEST_F(BackgroundFixture, ScrollFadeWithoutLengthDividesByNothing) {
    VumiBGScroll bg(&draw, -1);
    for (int kind : {3, 4, 6, 7, 8, 15}) {
        bg.SetKind(kind);
        // Kind 6 ignores a finished fade for its first 160 runs, so 170 runs get past that.
        for (int i = 0; i < 170; ++i) bg.Run();
        // A running fade with a length of 0 must still count down and end the kind without a
        // division by zero.
        bg.fadeLength = 0;
        bg.fade = 10;
        // Ten runs use up the fade and the eleventh drops the kind; the twelfth runs with no kind
        // set.
        for (int i = 0; i < 12; ++i) bg.Run();
        EXPECT_EQ(bg.kind, -1) << kind;
    }
}

TEST_F(BackgroundFixture, ScrollNegativePositionsStillCoverTheScreen) {
    VumiBGScroll bg(&draw, -1);
    bg.SetKind(17);
    bg.vy = -150;
    for (int i = 0; i < 300; ++i) {
        draw.Clear();
        bg.Run();
        ASSERT_EQ(draw.calls.size(), 2u);
        // The upper copy has to start above or at the screen's top edge, but by less than 480, for
        // the second copy 480 below it to complete the cover. A C++ remainder keeps the sign of a
        // negative position, so this range does not follow from a plain modulo in both directions.
        const int32_t top = draw.calls[0][1];
        EXPECT_LE(top, 0);
        EXPECT_GT(top, -480);
        EXPECT_EQ(draw.calls[1][1], top + 480);
    }
    EXPECT_LT(bg.y, 0);
}

TEST_F(BackgroundFixture, ScrollHandOvers) {
    VumiBGScroll bg(&draw, -1);
    // Kind 12 with a fade of 160 becomes kind 13 after 160 frames, with no frame in between.
    bg.SetKind(12);
    bg.fade = 160;
    for (int i = 0; i < 160; ++i) {
        draw.Clear();
        bg.Run();
        EXPECT_EQ(bg.kind, 12);
        EXPECT_EQ(draw.WithPattern(1431).size(), 6u);
        EXPECT_EQ(draw.WithPattern(1429).size(), 1u);
    }
    draw.Clear();
    bg.Run();
    EXPECT_EQ(bg.kind, 13);
    EXPECT_TRUE(draw.WithPattern(1431).empty());
    ASSERT_EQ(draw.WithPattern(1429).size(), 1u);
    // 640 less two spans of 240 gives 160. Going through SetKind would have put the timer back to
    // 0.
    EXPECT_EQ(draw.WithPattern(1429)[0][1], 160 * 4 % 240);  // the timer ran on through kind 12

    // Kind 14 hands over to 11 once its fade runs out.
    bg.SetKind(14);
    bg.fade = 30;
    for (int i = 0; i < 30; ++i) bg.Run();
    EXPECT_EQ(bg.kind, 14);
    bg.Run();
    EXPECT_EQ(bg.kind, 11);

    // Kind 6 ignores a finished fade until its layers have handed over.
    bg.SetKind(6);
    bg.fade = 1;
    bg.fadeLength = 1;
    // The fade of 1 is used up early in these runs, yet the kind holds through the 160th and ends
    // on the 161st.
    for (int i = 0; i < 160; ++i) bg.Run();
    EXPECT_EQ(bg.kind, 6);
    bg.Run();
    EXPECT_EQ(bg.kind, -1);
}

TEST_F(BackgroundFixture, ScrollGridDepthWraps) {
    VumiBGScroll bg(&draw, -1);
    bg.SetKind(7);
    bg.z = 31900;
    bg.vz = 200;
    bg.Run();
    // 31900 + 200 = 32100, which wraps at 32000 to 100.
    EXPECT_EQ(bg.z, 100);
    EXPECT_EQ(bg.timer, 0);  // the grid alone keeps no timer
    // Six layers, each six horizontal and six vertical lines from offset 0.
    EXPECT_EQ(draw.Of("PutPerspectiveRop").size(), 72u);
    for (const auto& c : draw.calls) {
        // Index 3 is r in PutPerspectiveRop, so all the lines share one ROP at this depth.
        EXPECT_EQ(c[3], 13);
    }
    bg.SetKind(8);
    draw.Clear();
    bg.Run();
    // Kind 8 adds a raster picture and, unlike kind 7, counts its timer.
    ASSERT_EQ(draw.Of("PutRasterRop").size(), 1u);
    EXPECT_EQ(draw.calls[0][3], 9);
    EXPECT_EQ(bg.timer, 1);
}

}  // namespace
