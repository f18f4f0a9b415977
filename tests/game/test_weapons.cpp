/*
 * Flies a ship one frame at a time with chosen buttons held and checks the shots, energy and
 * aiming cursor that result. Steered sets up the ship type and weapon, Frame advances the game
 * with a set of button bits, and CountType and FirstOfType then search the shared record pool.
 * Ship and pool keep their state between frames, so tests that run several cases reset the pool
 * and set energy or counters before the first frame of a case. Expected frame numbers count from
 * 1, the first frame with the button down.
 */
#include "tests/game/player_fixture.h"

namespace {

using WeaponTest = ShipFixture;

TEST_F(WeaponTest, VolleysEveryFourthHeldFrame) {
    Steered(kRazidIvoru, 5);  // no tracing weapon: the energy stays as set
    ship.energy = 0;
    std::vector<int> volleyFrames;
    int before = 0;
    for (int f = 1; f <= 12; ++f) {
        Frame(kZ);
        // A changed count marks a volley, which works because the earlier shots are still in the
        // pool over these 12 frames.
        if (CountType(128) != before) volleyFrames.push_back(f);
        before = CountType(128);
    }
    EXPECT_EQ(volleyFrames, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(CountType(263), 6);  // two muzzle flashes a volley

    // Letting go for one frame restarts the count: tapping fires on every press.
    Frame(0);
    EXPECT_EQ(ship.shotFrames, 0);
    Frame(kZ);
    // At energy 0 a volley is four shots: the three volleys left 12, and this press makes it 16
    // without waiting for a fourth frame.
    EXPECT_EQ(CountType(128), before + 4);
}

// Compares each volley with its rows in pool order, so both the shots and the order in which they
// are added matter. For kRazidIvoru the step from energy 10 to 11 adds two shots to the four.
TEST_F(WeaponTest, VolleyRowsByShipAndEnergy) {
    // Offsets from the ship's position, and the state the shot is given.
    struct Row {
        int32_t dx, dy, state;
    };
    struct Case {
        uint8_t type;
        uint16_t energy;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases = {
        {kRazidIvoru, 10, {{0, 0, 2}, {-400, 0, 0}, {400, 0, 4}, {0, 0, 6}}},
        {kRazidIvoru, 11, {{0, 0, 2}, {-400, 0, 0}, {400, 0, 4}, {0, 0, 6}, {0, 0, 7}, {0, 0, 3}}},
        {kVidozOder,
         11,
         {{-200, 0, 0}, {200, 0, 4}, {-800, 200, 0}, {800, 200, 4}, {-1000, 500, 1}, {1000, 500, 5}}},
    };
    for (const Case& c : cases) {
        // An emptied pool keeps the previous case's shots out of the scan below, which pairs shot
        // i with row i.
        pool.Reset();
        Steered(c.type, 5);  // no tracing weapon: the energy stays as set
        ship.energy = c.energy;
        ship.shotFrames = 0;  // Reset keeps the count of the previous case
        Frame(kZ);
        const int32_t shotType = c.type == kVidozOder ? 129 : 128;
        std::vector<const EnemyRecord*> shots;
        for (int i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == shotType) shots.push_back(&pool.Record(i));
        // Stops the test on a mismatch, since the loop below indexes the rows by shot number.
        ASSERT_EQ(shots.size(), c.rows.size()) << c.energy;
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i]->x - ship.x, c.rows[i].dx);
            EXPECT_EQ(shots[i]->y - ship.y, c.rows[i].dy);
            EXPECT_EQ(shots[i]->state, c.rows[i].state);
            EXPECT_EQ(shots[i]->z, 256);
            EXPECT_LT(shots[i]->vy, 0);  // all fly upward
        }
        const EnemyRecord* flash = FirstOfType(263);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->y - ship.y, c.type == kVidozOder ? -1000 : -600);
        EXPECT_EQ(flash->z, 26100);
    }
}

// A laser costs this ship 40, so 320 pays for eight. They leave every 6 frames: 1, 7 and so on up
// to 1 + 7 * 6 = 43. Frame 49 would be the next launch, but the gauge is empty and starts to
// refill instead.
TEST_F(WeaponTest, LaserTimingCostAndRefill) {
    Steered(kRazidIvoru, kTracingLaser);
    ship.energy = 320;
    std::vector<int> launches;
    int before = 0;
    int refillFrame = 0;
    for (int f = 1; f <= 200; ++f) {
        const uint16_t energyBefore = ship.energy;
        Frame(kX);
        if (CountType(131) != before) launches.push_back(f);
        before = CountType(131);
        // Only the first rise is kept; launches lower the gauge, so a rise means the refill has
        // begun.
        if (!refillFrame && ship.energy > energyBefore) {
            refillFrame = f;
            EXPECT_EQ(ship.energy - energyBefore, 3);  // Z is up
        }
        if (launches.size() == 9) break;
    }
    ASSERT_EQ(launches.size(), 9u);
    EXPECT_EQ(launches[0], 1);
    EXPECT_EQ(launches[7], 43);
    EXPECT_EQ(refillFrame, 49);
    // The ninth follows on the first frame with 40 again: 14 frames of 3 reach 42.
    EXPECT_EQ(launches[8], 49 + 14);

    const EnemyRecord* laserShot = FirstOfType(131);
    ASSERT_NE(laserShot, nullptr);
    EXPECT_EQ(laserShot->y, 20000 + 800);
    EXPECT_EQ(laserShot->z, 25600);
    EXPECT_EQ(laserShot->speed, 100);
    EXPECT_GE(laserShot->angle, 32);
    EXPECT_LT(laserShot->angle, 96);
    // 0 stands for no target; the enemy list is empty here.
    EXPECT_EQ(laserShot->state, 0);  // no enemy within reach

    // Vidoz-Oder: 16 lasers from a full gauge.
    pool.Reset();
    Steered(kVidozOder, kTracingLaser);
    ship.energy = 320;
    // Each laser costs 320 / 16 = 20 here. The last leaves on frame 1 + 15 * 6 = 91, and stopping
    // at 96 ends the run just before the next launch slot, so the gauge still reads 0.
    for (int f = 0; f < 6 * 16; ++f) Frame(kX);
    EXPECT_EQ(CountType(131), 16);
    EXPECT_EQ(ship.energy, 0);
}

TEST_F(WeaponTest, LaserTakesTheNearestEnemyAndReaims) {
    Steered(kRazidIvoru, kTracingLaser);
    ship.energy = 320;
    hits.enemyList->Add(12000, 10000, 800, 40, 7);
    Frame(kX);
    ASSERT_NE(FirstOfType(131), nullptr);
    // The state holds the last argument of Add plus one, 7 + 1 here and 41 + 1 below, which leaves
    // 0 free for no target.
    EXPECT_EQ(FirstOfType(131)->state, 8);

    // A laser whose target was dropped takes the enemy nearest to where it is now.
    EnemyRecord stray = kFreeRecord;
    stray.type = 131;
    stray.x = 1000;
    stray.y = 1000;
    pool.AddRecord(stray);
    hits.enemyList->Clear();
    hits.enemyList->Add(2000, 2000, 800, 40, 41);
    // No button is held, so no new laser joins the two in the pool.
    Frame(0);
    int aimed = 0;
    for (int i = 0; i < pool.Capacity(); ++i)
        if (pool.Record(i).type == 131 && pool.Record(i).state == 42) ++aimed;
    EXPECT_EQ(aimed, 1);  // the first keeps its own target
}

// Steered leaves the gauge at 0. With no button it gains 3 a frame: 106 frames give 318, and the
// next stops at 320 instead of 321. With Z held it gains 1 a frame and needs all 320 frames.
TEST_F(WeaponTest, RefillFromEmpty) {
    Steered(kRazidIvoru, kTracingLaser);
    for (int f = 1; f <= 106; ++f) Frame(0);
    EXPECT_EQ(ship.energy, 318);
    Frame(0);
    EXPECT_EQ(ship.energy, 320);

    Steered(kRazidIvoru, kTracingLaser);
    for (int f = 1; f <= 319; ++f) Frame(kZ);
    EXPECT_EQ(ship.energy, 319);
    Frame(kZ);
    EXPECT_EQ(ship.energy, 320);
}

// Holding X charges the bomb from the gauge, and letting go releases one burst at the cursor.
// Charging stops with some energy left, 24 or 12 by ship.
TEST_F(WeaponTest, OrodChargeAndBurst) {
    struct Case {
        uint8_t type;
        int chargingFrames;
        int32_t power;
        uint16_t energyLeft;
        int32_t burst;
    };
    const Case cases[] = {{kRazidIvoru, 17, 158, 24, 156}, {kVidozOder, 37, 328, 12, 328}};
    for (const Case& c : cases) {
        pool.Reset();
        Steered(c.type, kVovizerOrod);
        ship.energy = 320;
        int charging = 0;
        // 60 frames outlast both charges, so the count shows that the power stops growing while X
        // is still down.
        for (int f = 0; f < 60; ++f) {
            const int32_t p = ship.bombPower;
            Frame(kX);
            if (ship.bombPower != p) ++charging;
        }
        EXPECT_EQ(charging, c.chargingFrames);
        EXPECT_EQ(ship.bombPower, c.power);
        EXPECT_EQ(ship.energy, c.energyLeft);
        EXPECT_EQ(CountType(134), 0);

        // Taken before the release frame, because the burst must appear where the cursor was while
        // aiming.
        const int32_t cx = ship.cursorX, cy = ship.cursorY;
        Frame(0);
        const EnemyRecord* burst = FirstOfType(134);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->state, c.burst);
        EXPECT_EQ(burst->x, cx);
        EXPECT_EQ(burst->y, cy);
        EXPECT_EQ(burst->z, 0);
        EXPECT_EQ(ship.bombPower, 0);
        // A second frame with the button up must not add another burst.
        Frame(0);
        EXPECT_EQ(CountType(134), 1);
    }
}

TEST_F(WeaponTest, OrodWithoutEnergyNeverBursts) {
    Steered(kRazidIvoru, kVovizerOrod);
    ship.energy = 39;
    for (int f = 0; f < 10; ++f) Frame(kX);
    EXPECT_EQ(ship.energy, 39);  // no refill while aiming
    Frame(0);
    EXPECT_EQ(CountType(134), 0);
    EXPECT_EQ(ship.energy, 42);  // the refill resumes on the release frame
}

TEST_F(WeaponTest, OrodAimingSlowsTheShipAndKeepsTheCursorInside) {
    Steered(kVidozOder, kVovizerOrod);
    ship.energy = 320;
    Frame(kX | kLeft | kUp);
    // The first held frame moves at full step; the weapon halves it for the next.
    EXPECT_EQ(ship.x, 12000 - 320);
    EXPECT_EQ(ship.y, 20000 - 320);
    Frame(kX | kLeft | kUp);
    EXPECT_EQ(ship.x, 12000 - 320 - 160);
    EXPECT_EQ(ship.y, 20000 - 320);
    // The limit is checked on every frame, so an overshoot corrected a frame later would still
    // fail.
    for (int f = 0; f < 100; ++f) {
        Frame(kX | kLeft | kUp);
        EXPECT_GE(ship.cursorX, 1000);
        EXPECT_GE(ship.cursorY, 1000);
    }
    EXPECT_EQ(ship.cursorX, 1000);
    EXPECT_EQ(ship.cursorY, 1000);
    // The cursor is shown with its corner marks closed in on it.
    const auto marks = draw.WithPattern(735);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0][0], 10);
    EXPECT_EQ(draw.WithPattern(736).at(0)[0], 10);

    // After the release the cursor stays for 30 idle frames, then follows the ship, unseen.
    Frame(0);
    // With the release frame this makes 30, the last on which the cursor is drawn. The next hides
    // it but leaves it in place, and the one after moves it to 6400 above the ship.
    for (int f = 0; f < 29; ++f) Frame(0);
    EXPECT_EQ(draw.WithPattern(735).size(), 1u);
    Frame(0);
    EXPECT_EQ(ship.cursorX, 1000);
    EXPECT_TRUE(draw.WithPattern(735).empty());
    Frame(0);
    EXPECT_EQ(ship.cursorX, ship.x);
    EXPECT_EQ(ship.cursorY, ship.y - 6400);
}

// The call gets only the control, so the previous buttons must come from there. The first 0 gives
// false because nothing was held before it, and the second 0 in a row gives false because the
// release was already reported.
TEST_F(WeaponTest, WeaponButtonReleasedOnlyOnTheFirstFrameUp) {
    std::vector<bool> seen;
    for (uint16_t bits : std::vector<uint16_t>{0, kX, kX, 0, 0, kX, 0}) {
        control.SetButtons(bits);
        seen.push_back(VumiPlayer::WeaponButtonReleased(&control));
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, false, false, true}));
}

}  // namespace
