/*
 * Plays the ship frame by frame with given pad bits and checks its state, position, bank, hit
 * circles, sprites, console lines and debris records. Frame returns the state after the step, and
 * the recordings it leaves are read before the next one. Steered puts the ship under control at
 * 12000, 20000; positions are hundredths of a screen unit, so it is drawn at 120, 200. Cases then
 * overwrite fields such as state and stateFrames to start from the situation they need.
 */
#include "tests/game/player_fixture.h"

namespace {

using PlayerTest = ShipFixture;

TEST_F(PlayerTest, AppearFieldAndEntry) {
    ship.Reset(12000, 20000);
    ASSERT_EQ(ship.state, kPlayerAppear);
    // The entry takes 120 frames and the ship becomes normal in the next. No body circle is queued
    // in any of the 121, so it cannot be hit while entering.
    for (int n = 1; n <= 121; ++n) {
        const uint8_t s = Frame(0);
        EXPECT_EQ(Circles(VumiHits::kShipBody), 0) << n;
        const auto tiles = draw.WithPattern(1348);
        if (n == 20) {
            ASSERT_EQ(tiles.size(), 59u);
            for (const auto& t : tiles) {
                EXPECT_EQ(t[3], 17);
            }
        }
        if (n == 59) {
            int solid = 0, fading = 0;
            for (const auto& t : tiles) {
                // A tile's distance from the centre, counted in whole columns of 41 and rows of
                // 16, times 4. An offset of 82 by 64 gives 4 * (2 + 4) = 24. The field clears from
                // the middle: at frame 59 tiles from 39 up are solid, 23 to 38 are fading, and
                // nearer ones are gone.
                const int d = 4 * (std::abs(t[0] - 120) / 41 + std::abs(t[1] - 120) / 16);
                if (t[3] == 17) {
                    ++solid;
                    EXPECT_GE(d, 39);
                } else {
                    ++fading;
                    EXPECT_GE(d, 23);
                    EXPECT_LT(d, 39);
                }
            }
            EXPECT_GT(solid, 0);
            EXPECT_GT(fading, 0);
        }
        if (n >= 60) {
            EXPECT_TRUE(tiles.empty()) << n;
        }
        if (n == 40) {
            EXPECT_EQ(draw.Of("PutPerspective").at(0).args, (std::vector<int32_t>{120, 200 - 26, 536, 336}));
        }
        EXPECT_EQ(s, n <= 120 ? kPlayerAppear : kPlayerNormal) << n;
    }
    // The recording still holds frame 121, the first normal one.
    EXPECT_EQ(draw.Of("PutPerspectiveScaled").size(), 1u);
}

TEST_F(PlayerTest, SteeringSpeedsAndClamps) {
    struct Case {
        uint8_t type;
        uint16_t bits;
        int32_t dx, dy;
    };
    // The speed applies to each axis by itself: right and down together move 250 on both, with no
    // shortening on the diagonal. Opposite keys cancel.
    const Case cases[] = {
        {kRazidIvoru, kUp, 0, -250},         {kRazidIvoru, kRight | kDown, 250, 250},
        {kVidozOder, kLeft, -320, 0},        {kVidozOder, kUp | kDown, 0, 0},
        {kRazidIvoru, kLeft | kRight, 0, 0},
    };
    for (const Case& c : cases) {
        Steered(c.type, kTracingLaser);
        Frame(c.bits);
        EXPECT_EQ(ship.x - 12000, c.dx) << int(c.type) << " " << c.bits;
        EXPECT_EQ(ship.y - 20000, c.dy) << int(c.type) << " " << c.bits;
    }

    // Pressing into the corner: the ship stays at 1000 while the bank reaches -40 (column 0).
    Steered(kRazidIvoru, kTracingLaser);
    ship.x = 1000;
    ship.y = 1100;
    // A full step from y 1100 would reach 850, so the clamp has to act on the first frame. The
    // bank follows the keys and not the movement, which is why it still builds up against the
    // wall.
    for (int i = 0; i < 20; ++i) Frame(kLeft | kUp);
    EXPECT_EQ(ship.x, 1000);
    EXPECT_EQ(ship.y, 1000);
    EXPECT_EQ(ship.tilt, -40);
    EXPECT_EQ(ship.frameIndex, 0);
    EXPECT_EQ(draw.Of("PutCentered").at(0)[2], 532);
    ship.x = 23000;
    Frame(kRight | kDown);
    EXPECT_EQ(ship.x, 23000);
}

TEST_F(PlayerTest, BankComesToRest) {
    Steered(kRazidIvoru, kTracingLaser);
    ship.tilt = 2;
    Frame(0);
    // The return step carries a bank of 2 past zero to -2, where it stays. Rest is thus a small
    // range and not exactly 0, and column 2 covers it.
    EXPECT_EQ(ship.tilt, -2);
    Frame(0);
    EXPECT_EQ(ship.tilt, -2);
    EXPECT_EQ(ship.frameIndex, 2);

    // Holding right banks by 3 a frame net; columns by bank.
    ship.tilt = 0;
    for (int i = 0; i < 7; ++i) Frame(kRight);
    EXPECT_EQ(ship.tilt, 21);
    EXPECT_EQ(ship.frameIndex, 3);
    // Glow through ROP 17 first, then the body plainly; one body circle of the set radius.
    const auto& glow = draw.calls.at(0);
    EXPECT_EQ(glow.op, "PutCenteredRop");
    EXPECT_EQ(glow.args, (std::vector<int32_t>{ship.x / 100, 200, 539, 17, 260}));
    // Body patterns go in twos from 532: column 3 gives 532 + 2 * 3 = 538, and its glow is the
    // next one, 539. Column 0 gives 532.
    EXPECT_EQ(draw.Of("PutCentered").at(0)[2], 538);
    ASSERT_EQ(hits.playerList->count, 1);
    EXPECT_EQ(hits.playerList->radius[0], 20);
}

TEST_F(PlayerTest, WaveFramesRingsAndNextWave) {
    Steered(kRazidIvoru, kTracingLaser);
    g_console.Clear();
    // Frame N: the wave starts; no body circle in N and N + 1.
    EXPECT_EQ(Frame(kC), kPlayerMaltheningWave);
    EXPECT_EQ(Circles(VumiHits::kShipBody), 0);
    EXPECT_EQ(ship.waveX, 120);
    EXPECT_EQ(ship.waveY, 200);
    EXPECT_EQ(Frame(0), kPlayerMaltheningWave);
    EXPECT_EQ(Circles(VumiHits::kShipBody), 0);
    ASSERT_EQ(Circles(VumiHits::kShipRing), 1);
    EXPECT_EQ(hits.playerList->radius[0], 3200);
    EXPECT_EQ(draw.Of("PutCenteredScaledRop").at(0).args,
              (std::vector<int32_t>{120, 200, 32, 32, 761, 20, 256}));
    EXPECT_EQ(g_console.pending, 0);
    // N + 2: the console line.
    Frame(0);
    EXPECT_EQ(g_console.pending, 1);
    EXPECT_STREQ(g_console.queue[0].text, " running Malthening Wave.");
    EXPECT_EQ(Circles(VumiHits::kShipBody), 1);

    int maxCircles = 0;
    for (int k = 3; k < 60; ++k) {
        ship.x += 0;
        EXPECT_EQ(Frame(kRight), kPlayerMaltheningWave) << k;
        maxCircles = std::max(maxCircles, hits.playerList->count);
        if (k == 12) {
            // The wave counter is 60 after frame N and falls by one a frame, so frame N + 12
            // starts from 49.
            EXPECT_EQ(hits.playerList->count, 3);  // w = 49: body, ring and vortex
        }
    }
    EXPECT_EQ(maxCircles, 3);
    // The wave stayed where it started while the ship moved on.
    EXPECT_EQ(ship.waveX, 120);
    EXPECT_EQ(draw.Of("PutRotateDepthRop").at(0)[0], 120);
    EXPECT_EQ(Frame(0), kPlayerNormal);  // N + 60 with C up

    // With C held throughout, the next wave starts in N + 60, centred where the ship is then.
    Steered(kRazidIvoru, kTracingLaser);
    Frame(kC);
    // Steering right during the wave moves the ship off 120, so the new centre can be told from
    // the old one.
    for (int k = 1; k < 60; ++k) Frame(kC | kRight);
    EXPECT_EQ(Frame(kC), kPlayerMaltheningWave);
    EXPECT_EQ(ship.waveFrames, 60);
    EXPECT_EQ(ship.waveX, ship.x / 100);
    EXPECT_NE(ship.waveX, 120);
}

TEST_F(PlayerTest, InvulnerableBlinksThenNormal) {
    Steered(kRazidIvoru, kTracingLaser);
    ship.state = kPlayerInvulnerable;
    ship.stateFrames = 0;
    std::vector<int32_t> rops;
    // The state lasts 21 frames with no circle queued in any of them. Glow and body share one ROP
    // per frame, 23 on even steps and 22 on odd ones, which makes the blink.
    for (int i = 0; i < 21; ++i) {
        Frame(0);
        EXPECT_EQ(hits.playerList->count, 0);
        rops.push_back(draw.calls.at(0)[3]);
        EXPECT_EQ(draw.calls.at(1)[3], rops.back());
    }
    EXPECT_EQ(ship.state, kPlayerNormal);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(rops[i], i % 2 == 0 ? 23 : 22);
    }

    // C ends the invulnerability: the wave runs and is followed by Normal.
    ship.state = kPlayerInvulnerable;
    ship.stateFrames = 0;
    EXPECT_EQ(Frame(kC), kPlayerMaltheningWave);
    // With the frame above these make 60, and the next one is normal: the wave does not return to
    // the invulnerability it cut short.
    for (int i = 0; i < 59; ++i) Frame(0);
    EXPECT_EQ(Frame(0), kPlayerNormal);
}

TEST_F(PlayerTest, ExplodingOverEightyOneSteps) {
    Steered(kVidozOder, kTracingLaser);
    ship.x = 5000;
    ship.y = 7000;
    ship.state = kPlayerExploding;
    ship.stateFrames = 0;

    // The debris draws come in the order sprite angle, state, speed, direction.
    const uint64_t seed = g_randomState;
    Frame(0);
    EXPECT_EQ(CountType(261), 1);
    EXPECT_EQ(CountType(260), 40);
    EXPECT_EQ(draw.WithPattern(1243).at(0)[3], 20);
    // Rewinds the generator to replay the draws of the first debris piece. The order matters:
    // swapping angle and piece would give other values from the same seed.
    g_randomState = seed;
    const int32_t angle = RandomBelow(256);
    const int32_t piece = RandomBelow(3);
    const EnemyRecord* first = FirstOfType(260);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->angle, angle);
    EXPECT_EQ(first->state, piece);
    EXPECT_EQ(first->x, 5000);
    EXPECT_EQ(first->z, 25600);
    EXPECT_EQ(FirstOfType(261)->y, 7000);

    for (int step = 2; step <= 81; ++step) {
        const uint8_t s = Frame(0);
        // The flash, pattern 1243, uses the same op as the bars and has to be taken off the count.
        const size_t bars = draw.Of("PutCenteredRop").size() - draw.WithPattern(1243).size();
        // A bar is added every eight steps: none up to step 8, one from 9, two from 17, and (81 -
        // 1) / 8 = 10 on the last.
        const size_t expected = step <= 8 ? 0 : step <= 16 ? 1 : static_cast<size_t>((step - 1) / 8);
        EXPECT_EQ(bars, expected) << step;
        EXPECT_TRUE(draw.WithPattern(532 + 10).empty());  // the ship itself is not drawn
        if (step <= 4) {
            // The flash runs through 20, 16, 12 and 8 on steps 1 to 4.
            EXPECT_EQ(draw.WithPattern(1243).at(0)[3], 20 - 4 * (step - 1));
        }
        EXPECT_EQ(s, step == 81 ? kPlayerDead : kPlayerExploding) << step;
    }
    EXPECT_EQ(draw.Of("PutCenteredRop").size() - draw.WithPattern(1243).size(), 10u);

    // Dead draws nothing but the gauge, whatever the pad says.
    Frame(kC | kZ | kLeft);
    EXPECT_EQ(ship.state, kPlayerDead);
    // The nine calls are the eight gauge cells and the digit.
    EXPECT_EQ(draw.calls.size(), 9u);
    EXPECT_EQ(ship.x, 5000);
}

TEST_F(PlayerTest, AutoPilotSettles) {
    Steered(kRazidIvoru, kTracingLaser);
    ship.x = 20000;
    ship.y = 1000;
    ship.energy = 100;
    ship.state = kPlayerAutoPilot;
    // The pad is held throughout to show that it is ignored. The ship settles within 1000 of 5000,
    // 21000, and 200 frames are enough to get there from the far corner.
    for (int i = 0; i < 200; ++i) {
        Frame(kZ | kX | kC | kUp);
        EXPECT_EQ(hits.playerList->count, 0);
    }
    EXPECT_GE(ship.x, 4000);
    EXPECT_LE(ship.x, 6000);
    EXPECT_GE(ship.y, 20000);
    EXPECT_LE(ship.y, 22000);
    EXPECT_EQ(ship.state, kPlayerAutoPilot);
    EXPECT_EQ(ship.energy, 100);  // no refill, no weapons
    EXPECT_EQ(CountType(128), 0);
    EXPECT_EQ(draw.WithPattern(532 + 4).size(), 1u);
}

TEST_F(PlayerTest, GaugeCells) {
    struct Case {
        uint8_t type;
        uint16_t energy;
        int32_t x;
        int lit, half;
        int32_t digit;
        const char* op;
    };
    // For kRazidIvoru a cell stands for 40 energy, rounded down: 80 lights two, 39 none. The digit
    // is 746 plus the last decimal, so 39 shows 755. For kVidozOder at x 12000 the cells first
    // fill by halves: 160 gives eight half cells, and the 146 above that in 306 light seven whole
    // ones. Ships at x 3000 and 3999 get the gauge through PutRop, at 12000 through Put.
    const Case cases[] = {
        {kRazidIvoru, 80, 12000, 2, 0, 746, "Put"},   {kRazidIvoru, 320, 12000, 8, 0, 746, "Put"},
        {kRazidIvoru, 39, 3000, 0, 0, 755, "PutRop"}, {kVidozOder, 160, 12000, 0, 8, 746, "Put"},
        {kVidozOder, 160, 3999, 4, 0, 746, "PutRop"}, {kVidozOder, 306, 12000, 7, 1, 749, "Put"},
    };
    for (const Case& c : cases) {
        Steered(c.type, kTracingLaser);
        // A dead ship draws the gauge alone, so no other sprite can get into the cell count.
        ship.state = kPlayerDead;
        ship.x = c.x;
        ship.energy = c.energy;
        Frame(0);
        const auto cells = draw.Of(c.op);
        ASSERT_EQ(cells.size(), 9u);
        int lit = 0, half = 0;
        for (int i = 0; i < 8; ++i) {
            // Cells are queued from the bottom up, from y 218 to 218 - 6 * 7 = 176, and the digit
            // comes last.
            EXPECT_EQ(cells[i][1], 218 - 6 * i);
            lit += cells[i][2] == 756;
            half += cells[i][2] == 757;
            if (std::string(c.op) == "PutRop") {
                EXPECT_EQ(cells[i][3], 4);
            }
        }
        EXPECT_EQ(lit, c.lit) << c.energy;
        EXPECT_EQ(half, c.half) << c.energy;
        EXPECT_EQ(cells[8][2], c.digit);
        EXPECT_EQ(cells[8][1], 208);
    }
}

}  // namespace
