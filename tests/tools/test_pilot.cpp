// The runner's automatic pilot in a stage: what it reads from the frame's circles and the keys it
// chooses for them.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/game/player_fixture.h"
#include "tools/pilot.h"

namespace {

using Keys = std::set<std::string>;

class PilotTest : public ShipFixture {
protected:
    void SetUp() override {
        ShipFixture::SetUp();
        Steered(kRazidIvoru, kTracingLaser);
        ship.x = 12000;
        ship.y = 19000;
    }

    // A pool record that registered its circle in the frame just run, as a behaviour's turn does.
    int32_t Registered(bool bullet, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t type) {
        EnemyRecord record{};
        record.x = x;
        record.y = y;
        record.vx = vx;
        record.vy = vy;
        record.type = type;
        pool.AddRecord(record);
        int32_t index = -1;
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == type && pool.Record(i).x == x && pool.Record(i).y == y) index = i;
        EXPECT_GE(index, 0);
        EnemyRecord& r = pool.Record(index);
        r.hitSlot = bullet ? hits.AddBullet(x, y, 400, type, index) : hits.AddEnemy(x, y, 1200, type, index);
        return index;
    }

    // The keys after the frame's tests have emptied the registry, as the pilot finds it.
    Keys Steer(AutoPilot& pilot) {
        hits.TestPlayerHits(0);
        hits.TestShotHits(0, 0);
        return pilot.Steer(ship, pool, hits);
    }

    static bool Moves(const Keys& keys) {
        return keys.count("Left") || keys.count("Right") || keys.count("Up") || keys.count("Down");
    }
};

TEST_F(PilotTest, FiresAlwaysAndRestsAtHomeWithNothingAbout) {
    AutoPilot pilot;
    EXPECT_EQ(Steer(pilot), Keys{"Z"});
    ship.state = kPlayerAppear;
    ship.y = 10000;
    EXPECT_EQ(Steer(pilot), Keys{"Z"}) << "no steering while the ship cannot be steered";
}

TEST_F(PilotTest, ChoosesItsCourseByWhatIsAbout) {
    struct Thing {
        bool bullet;
        int32_t x, y, vx, vy;
        int32_t type = kObjBullet;
    };
    struct Case {
        const char* what;
        int32_t shipX, shipY;
        std::vector<Thing> things;
        std::vector<std::string> wanted;    // every one of these
        std::vector<std::string> unwanted;  // none of these
    };
    const Case cases[] = {
        {"back down to where it likes to fly", 12000, 9000, {}, {"Down"}, {"Up"}},
        {"lines up under an enemy on its left",
         12000,
         19000,
         {{false, 5000, 6000, 0, 0, kObjDrifter}},
         {"Left"},
         {"Right", "Up"}},
        {"an enemy below the ship is not lined up under",
         12000,
         19000,
         {{false, 20000, 22000, 0, 0, kObjDrifter}},
         {},
         {"Right"}},
        {"steps aside from a bullet falling on it", 12000, 19000, {{true, 12000, 16000, 0, 300}}, {}, {}},
        {"steps aside from a bullet coming from the left",
         12000,
         19000,
         {{true, 7000, 19000, 400, 0}},
         {},
         {}},
        {"a cube is no threat",
         12000,
         19000,
         {{true, 12000, 16000, 0, 300, kObjCube}},
         {},
         {"Left", "Right"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool.Init();
        hits.ClearAll();
        ship.x = c.shipX;
        ship.y = c.shipY;
        std::optional<Thing> threat;
        for (const Thing& t : c.things) {
            Registered(t.bullet, t.x, t.y, t.vx, t.vy, t.type);
            if (t.bullet && t.type == kObjBullet) threat = t;
        }
        AutoPilot pilot;
        const Keys keys = Steer(pilot);
        EXPECT_TRUE(keys.count("Z"));
        for (const std::string& k : c.wanted) EXPECT_TRUE(keys.count(k)) << k;
        for (const std::string& k : c.unwanted) EXPECT_FALSE(keys.count(k)) << k;
        if (!threat) continue;
        // Flown for the bullet's whole approach, the chosen course misses it.
        ASSERT_TRUE(Moves(keys));
        const int32_t mx = keys.count("Left") ? -1 : keys.count("Right") ? 1 : 0;
        const int32_t my = keys.count("Up") ? -1 : keys.count("Down") ? 1 : 0;
        int64_t closest = INT64_MAX;
        for (int32_t t = 1; t <= 24; ++t) {
            const int64_t dx = c.shipX + mx * 250 * std::min(t, 8) - (threat->x + threat->vx * t);
            const int64_t dy = c.shipY + my * 250 * std::min(t, 8) - (threat->y + threat->vy * t);
            closest = std::min(closest, dx * dx + dy * dy);
        }
        EXPECT_GT(closest, int64_t{420 + 20} * (420 + 20));
    }
}

TEST_F(PilotTest, OfTwoEnemiesEquallyFarItLinesUpUnderTheOneRegisteredFirst) {
    // The left enemy holds the first pool record either way; only the registry's order changes.
    for (const bool leftFirst : {true, false}) {
        SCOPED_TRACE(leftFirst);
        pool.Init();
        hits.ClearAll();
        for (const int32_t x : {6000, 18000}) {
            EnemyRecord record{};
            record.x = x;
            record.y = 6000;
            record.type = kObjDrifter;
            pool.AddRecord(record);
        }
        for (const int32_t index : leftFirst ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{1, 0}) {
            EnemyRecord& r = pool.Record(index);
            r.hitSlot = hits.AddEnemy(r.x, r.y, 1200, r.type, index);
        }
        AutoPilot pilot;
        const Keys keys = Steer(pilot);
        EXPECT_EQ(keys.count("Left"), leftFirst ? 1u : 0u);
        EXPECT_EQ(keys.count("Right"), leftFirst ? 0u : 1u);
    }
}

TEST_F(PilotTest, StaleCirclesOfAnEarlierFrameAreNotSeen) {
    // A bullet registered in an earlier frame at slot 0 and since moved on: the slot keeps its
    // old numbers, which no longer match the record.
    const int32_t index = Registered(true, 12000, 16000, 0, 300, kObjBullet);
    pool.Record(index).y += 300;
    AutoPilot pilot;
    EXPECT_EQ(Steer(pilot), Keys{"Z"});
}

TEST_F(PilotTest, SpendsAFullLaserChargeInOneBurst) {
    Registered(false, 12000, 6000, 0, 0, kObjDrifter);
    AutoPilot pilot;
    struct Step {
        uint16_t energy;
        bool laser;
    };
    // Not before the charge is full; then until it runs low; then not until it is full again.
    const Step steps[] = {
        {200, false}, {VumiPlayer::kEnergyMax, true}, {120, true}, {39, false}, {200, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.energy);
        ship.energy = s.energy;
        // The registry as the next frame leaves it.
        hits.ClearAll();
        EnemyRecord& r = pool.Record(0);
        r.hitSlot = hits.AddEnemy(r.x, r.y, 1200, r.type, 0);
        EXPECT_EQ(Steer(pilot).count("X") == 1, s.laser);
    }
}

TEST_F(PilotTest, TheTouchGoalFliesIntoTheFinalBossWithoutFiringOnlyWhileItCanBeTouched) {
    EnemyRecord boss{};
    boss.type = kObjFinalBoss;
    boss.x = 6000;
    boss.y = 6000;
    boss.hp = 100;
    pool.AddRecord(boss);
    struct Case {
        PilotGoal goal;
        int32_t counter;  // the boss's phase: its last form spans 30001..40000
        bool touches;
    };
    const Case cases[] = {
        {PilotGoal::Touch, 35000, true},  {PilotGoal::Touch, 40000, true},  {PilotGoal::Touch, 30000, false},
        {PilotGoal::Touch, 40001, false}, {PilotGoal::Shoot, 35000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        pool.Record(0).counter = c.counter;
        AutoPilot pilot(c.goal);
        const Keys keys = Steer(pilot);
        if (c.touches) {
            EXPECT_EQ(keys, (Keys{"Left", "Up"}));
        } else {
            EXPECT_TRUE(keys.count("Z"));
        }
    }
    // Over the boss the ship holds still.
    pool.Record(0).counter = 35000;
    ship.x = 6100;
    ship.y = 5900;
    AutoPilot pilot(PilotGoal::Touch);
    EXPECT_EQ(Steer(pilot), Keys{});
}

}  // namespace
