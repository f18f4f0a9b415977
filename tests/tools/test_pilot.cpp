// The runner's automatic pilot in a stage: what it reads from the frame's circles and the keys it
// chooses for them.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/enemies/boss_mebius.h"
#include "game/enemies/boss_mirage.h"
#include "game/enemies/schedule.h"
#include "game/services/flag_class.h"
#include "settings/config.h"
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

    // A boss alone in the pool, by default 60 px from the top, that registered its circle (12 px by
    // default; none for a radius of 0) circleBelow under its place.
    void BossAlone(int32_t type, int32_t x, int32_t counter, int32_t age, int32_t y = 6000,
                   int32_t radius = 1200, int32_t circleBelow = 0) {
        pool.Init();
        hits.ClearAll();
        EnemyRecord boss{};
        boss.x = x;
        boss.y = y;
        boss.type = type;
        boss.counter = counter;
        boss.age = age;
        boss.hp = 1000;
        pool.AddRecord(boss);
        if (radius > 0) pool.Record(0).hitSlot = hits.AddEnemy(x, y + circleBelow, radius, type, 0);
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

TEST_F(PilotTest, SeesOnlyTheCirclesOfTheFrameJustRun) {
    // Two bullets closing on the ship from straight above, registered in one frame; in the next
    // only the first registers again. The second one's entry keeps its numbers and its record
    // stands where it was, but the frame did not register it.
    struct Case {
        const char* what;
        bool secondAgain;  // the second bullet registers in the next frame too
        bool dodges;
    };
    const Case cases[] = {
        {"both registered again", true, true},
        {"only the first registered again", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool.Init();
        hits.ClearAll();
        AutoPilot pilot;
        // The first bullet is a cube, which draws the ship rather than sends it away.
        const int32_t cube = Registered(true, 2000, 2000, 0, 0, kObjCube);
        const int32_t bullet = Registered(true, 12000, 16000, 0, 300, kObjBullet);
        EXPECT_TRUE(Moves(Steer(pilot)));
        EnemyRecord& r = pool.Record(cube);
        r.hitSlot = hits.AddBullet(r.x, r.y, 400, r.type, cube);
        if (c.secondAgain) {
            EnemyRecord& b = pool.Record(bullet);
            b.hitSlot = hits.AddBullet(b.x, b.y, 400, b.type, bullet);
        }
        EXPECT_EQ(Moves(Steer(pilot)), c.dodges);
    }
}

TEST_F(PilotTest, SeesACircleAwayFromItsRecordInTheFirstFrameItLooks) {
    // A bullet whose circle stands right above the ship, far from its record, in the first frame
    // the pilot steers: it is the frame's, and the pilot gets out of its way.
    EnemyRecord record{};
    record.x = 3000;
    record.y = 3000;
    record.vy = 300;
    record.type = kObjBullet;
    pool.AddRecord(record);
    EnemyRecord& r = pool.Record(0);
    r.hitSlot = hits.AddBullet(12000, 16000, 400, r.type, 0);
    AutoPilot pilot;
    EXPECT_TRUE(Moves(Steer(pilot)));
}

TEST_F(PilotTest, UnderBoss1030ItFliesByWhatThePhaseAnswersTo) {
    // The boss (its circle 12 px) stands 60 px from the top. Where a phase sends it off from a ship
    // within 100 px, or fires at one within 63 px, the pilot backs away; where the boss takes the
    // point opposite the ship across the field's centre, the pilot goes to the centre line, away
    // from the boss; where it rounds the centre on a known path, the pilot leads it along that path
    // and stays low where a hit is dear, and follows close under it, settling exactly, down and to
    // the right with it too, its stream weighed less, where a hit is cheap, there waiting under the
    // round's start already while the boss slides to it; where its beam is about to strike its
    // column and a hit costs much, the pilot leaves the column; where the phase answers nothing the
    // ship does, it waits close below where a hit is cheap (the boss's aimed fans weighed less
    // there, and its spiral while the gauge has room; settling exactly in its last loop and, while
    // the gauge has room, in its beam chase) and farther where it is dear; under another boss it
    // closes in under it.
    struct Case {
        const char* what;
        int32_t type;
        int32_t counter;
        int32_t bossX;
        int32_t shipX, shipY;
        const char* wanted;
        const char* unwanted;
        int32_t damage = 10000;                          // what a hit adds to the gauge
        int32_t bulletX = 0, bulletY = 0, bulletVy = 0;  // a bullet falling, if bulletVy is not 0
        int32_t gauge = 0;                               // the damage gauge
        const char* alsoWanted = nullptr;                // a second key wanted, if not null
    };
    // Where it rounds the centre at the lap's start, moving straight down: the point the shots meet
    // it at from 10 px below the place to wait (25 px under it, two frames of flight) and from that
    // place (one frame).
    int32_t settleX = 0, waitX = 0, unused = 0;
    mebius_boss::RoundPoint(mebius_boss::kRoundStart + 258, &settleX, &unused);
    mebius_boss::RoundPoint(mebius_boss::kRoundStart + 257, &waitX, &unused);
    const Case cases[] = {
        {"dodging to the corners", kObjMebiusBoss, 300, 12000, 12000, 14000, "Down", "Up"},
        {"firing at a ship close by", kObjMebiusBoss, 700, 12000, 12000, 12000, "Down", "Up"},
        {"sliding opposite the ship", kObjMebiusBoss, 2200, 18000, 14000, 15000, "Left", "Right"},
        {"the beam chase", kObjMebiusBoss, 1000, 12000, 12000, 14000, "Up", "Down"},
        // 20 frames into the beam of the cycle from 960.
        {"the beam striking, a hit dear", kObjMebiusBoss, 1000, 12000, 12500, 14000, "Right", "Left", 50000},
        {"the beam striking, a hit cheap", kObjMebiusBoss, 1000, 12000, 12500, 14000, "Up", "Right", 10000},
        {"the beam charging, a hit dear", kObjMebiusBoss, 960, 12000, 12500, 16000, "Up", "Right", 50000},
        // At the top of its round, moving right: 11 frames of the shots' flight ahead it is 26 px on.
        {"rounding the centre, led", kObjMebiusBoss, mebius_boss::kRoundStart + 192, 12000, 12000, 17000,
         "Right", "Left"},
        // After its last fans it slides to where its round starts, 100 px right of the centre: where
        // a hit is cheap the ship sets off there before the round starts; where it is dear it waits
        // under the boss's place.
        {"sliding to its round, a hit cheap", kObjMebiusBoss, mebius_boss::kLastAimedEnd + 10, 12000, 12000,
         12000, "Right", "Up", 25000, 0, 0, 0, 0, "Down"},
        {"sliding to its round, a hit dear", kObjMebiusBoss, mebius_boss::kLastAimedEnd + 10, 12000, 12000,
         12000, "Down", "Right", 50000},
        {"rounding the centre, a hit dear, kept low", kObjMebiusBoss, mebius_boss::kRoundStart + 192, 12000,
         14650, 17000, "Down", "Up", 50000},
        {"rounding the centre, a hit cheap, close under it", kObjMebiusBoss, mebius_boss::kRoundStart + 192,
         12000, 14650, 17000, "Up", "Down"},
        // On the upper right quarter of its round it moves down and to the right, 71 px right of the
        // centre: the ship 40 px left of that and above the place to wait moves both ways at once.
        {"rounding the centre, a hit cheap, down and to the right", kObjMebiusBoss,
         mebius_boss::kRoundStart + 224, 12000, 15000, 5500, "Right", "Left", 10000, 0, 0, 0, 0, "Down"},
        {"rounding the centre, a hit cheap, settling", kObjMebiusBoss, mebius_boss::kRoundStart + 256, 12000,
         settleX, 8500, "Up", "Down", 25000},
        // At the place to wait, a bullet falling 2 px beside the ship would strike it in about 13
        // frames: weighed as elsewhere where a hit is cheap, it sends the ship aside (to the left);
        // weighed less while the boss rounds the centre, the ship stays under it.
        {"rounding the centre, a hit cheap, a late hit", kObjMebiusBoss, mebius_boss::kRoundStart + 256,
         12000, waitX, 7500, "Z", "Left", 25000, waitX - 200, 5100, 150},
        // In its figure-eight drift it answers nothing the ship does: 60 px below it, the ship closes
        // in to where the whole volley strikes where a hit is cheap, and backs off to 75 px where
        // it is dear.
        {"answering nothing, a hit cheap", kObjMebiusBoss, 1400, 12000, 12000, 12000, "Up", "Down"},
        {"answering nothing, a hit dear", kObjMebiusBoss, 1400, 12000, 12000, 12000, "Down", "Up", 50000},
        // Waiting there, a bullet falling 2 px beside the ship would strike it in about 18 frames:
        // weighed as elsewhere it sends the ship aside (to the left); where a hit is cheap, the
        // ship stays under the boss for it.
        {"a late hit, a hit cheap", kObjMebiusBoss, 1400, 12000, 12000, 9500, "Z", "Left", 25000, 11800, 6500,
         150},
        // The same bullet, sooner: it sends the ship aside, but not in the drift where the boss's fans
        // come aimed at the ship, nor in its spiral while the gauge has room.
        {"a sooner hit, a hit cheap", kObjMebiusBoss, 1400, 12000, 12000, 9500, "Left", "Right", 25000, 11800,
         7500, 150, 600000},
        {"a sooner hit by its fans, a hit cheap", kObjMebiusBoss, 1800, 12000, 12000, 9500, "Z", "Left",
         25000, 11800, 7500, 150},
        {"a sooner hit by its fans, the gauge high", kObjMebiusBoss, 1800, 12000, 12000, 9500, "Left",
         "Right", 25000, 11800, 7500, 150, 800000},
        {"a sooner hit by its spiral, the gauge low", kObjMebiusBoss, 1400, 12000, 12000, 9500, "Z", "Left",
         25000, 11800, 7500, 150, 300000},
        // 12 px below the place to wait, a long move would overshoot it: in its first loop the ship
        // holds still; in its last loop, where the boss drifts slowly, it settles exactly there.
        {"drifting, first loop", kObjMebiusBoss, 1400, 12000, 12000, 10700, "Z", "Up", 25000},
        {"drifting, last loop", kObjMebiusBoss, mebius_boss::kLastLoopStart + 49, 12000, 12000, 10700, "Up",
         "Down", 25000},
        // In its beam chase, where a hit is cheap, it settles there too while the gauge has room,
        // and holds still once the gauge is high.
        {"the beam chase, the gauge low", kObjMebiusBoss, 1000, 12000, 12000, 10700, "Up", "Down", 25000, 0,
         0, 0, 400000},
        {"the beam chase, the gauge high", kObjMebiusBoss, 1000, 12000, 12000, 10700, "Z", "Up", 25000, 0, 0,
         0, 600000},
        // Where a hit is cheap, in a corner the ship waits 10 px to the side of the field's centre,
        // where one of the pairs 9 steps out strikes too, and settles there; at the top centre it
        // settles, and a bullet that would strike soon does not send it aside while the gauge has
        // room (nor do the fans); sliding opposite the ship, the boss is sent 12 px to the side by a
        // ship that holds a step left of the line.
        {"the corners, beside it, a hit cheap", kObjMebiusBoss, 300, 4000, 4000, 16500, "Right", "Left",
         25000},
        {"the corners, below it, a hit dear", kObjMebiusBoss, 300, 4000, 4000, 16500, "Z", "Right", 50000},
        {"the corners, settling", kObjMebiusBoss, 300, 4000, 5000, 17700, "Up", "Down", 25000},
        {"the top centre, settling", kObjMebiusBoss, 700, 12000, 12000, 14000, "Up", "Down", 25000},
        {"a sooner hit at the top centre, a hit cheap", kObjMebiusBoss, 700, 12000, 12000, 12800, "Z", "Left",
         25000, 11800, 10300, 150},
        {"a sooner hit at the top centre, the gauge high", kObjMebiusBoss, 700, 12000, 12000, 12800, "Left",
         "Right", 25000, 11800, 10300, 150, 800000},
        {"sliding opposite, a step off the line", kObjMebiusBoss, 2200, 18000, 12000, 15000, "Left", "Right",
         25000},
        {"sliding opposite, a hit dear", kObjMebiusBoss, 2200, 18000, 12000, 15000, "Z", "Left", 50000},
        {"another boss", kObjOriginBoss, 300, 12000, 12000, 14000, "Up", "Down"},
    };
    const int savedDamage = g_config.damage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_config.damage = c.damage;
        BossAlone(c.type, c.bossX, c.counter, c.counter);
        if (c.bulletVy != 0) Registered(true, c.bulletX, c.bulletY, 0, c.bulletVy, kObjBullet);
        ship.x = c.shipX;
        ship.y = c.shipY;
        AutoPilot pilot;
        pilot.gauge = c.gauge;
        const Keys keys = Steer(pilot);
        EXPECT_TRUE(keys.count(c.wanted));
        if (c.alsoWanted) {
            EXPECT_TRUE(keys.count(c.alsoWanted));
        }
        EXPECT_FALSE(keys.count(c.unwanted));
    }
    g_config.damage = savedDamage;
}

TEST_F(PilotTest, SettlingItCountsTheMoveStillToCome) {
    // Keys chosen now move the ship only after those chosen a frame ago. Settling beside boss 1030
    // in a corner (the place to wait 105 px below it, 10 px to the right), 5 px below that place,
    // the ship chooses Up; a frame on, 2.5 px below it, the Up still to come brings it there, and
    // another would take it past.
    const int savedDamage = g_config.damage;
    g_config.damage = 25000;
    AutoPilot pilot;
    BossAlone(kObjMebiusBoss, 4000, 300, 300);
    ship.x = 5000;
    ship.y = 17000;
    EXPECT_TRUE(Steer(pilot).count("Up"));
    BossAlone(kObjMebiusBoss, 4000, 300, 300);
    ship.y = 16750;
    const Keys keys = Steer(pilot);
    EXPECT_FALSE(Moves(keys)) << "moved on";
    g_config.damage = savedDamage;
}

TEST_F(PilotTest, UnderMiragesBossesItWaitsAsFarBelowAsThePhaseAllows) {
    // The boss (its circle 12 px) stands 60 px from the top; the usual wait is 57 px below it. Where
    // the boss's bullets leave room the pilot comes closer, as far as the room kept around its body
    // allows; where it aims rings and fans at the ship it stays farther, the farther on the harder
    // difficulty, which fires twice as many. Boss 1025 goes by its counter, boss 1020 by its age,
    // which jumps where its counter does not.
    struct Case {
        const char* what;
        int32_t type;
        int32_t counter;
        int32_t age;
        int32_t shipX, shipY;
        const char* wanted;
        const char* unwanted;
        int32_t difficult = 1;
        int32_t radius = 1200;  // 0: no circle, so no room kept around its body
        // A stream of its bullets falling at this x, 15 px apart, from 20 px under it to the ship's
        // height (0: none).
        int32_t streamX = 0;
    };
    using namespace mirage_boss;
    using namespace mirage_mid_boss;
    const Case cases[] = {
        {"1025 arrived, holding its fire", kObjMirageMidBoss, 90, 90, 12000, 13000, "Up", "Down"},
        {"1025's aimed fans", kObjMirageMidBoss, 200, 200, 12000, 13000, "Down", "Up"},
        {"1025's weave", kObjMirageMidBoss, 600, 600, 12000, 12000, "Up", "Down"},
        {"1025 before its weave", kObjMirageMidBoss, 420, 420, 12000, 9200, "Right", "Left"},
        // In its weave: 20 px under it, between its curtains, with short moves, which a 9 px step
        // aside is worth; on the harder difficulty, where a hit costs more, the usual 32 px.
        {"1025's weave, close under it", kObjMirageMidBoss, 600, 600, 12000, 9200, "Up", "Down", 1, 0},
        {"1025's weave, harder, the usual gap", kObjMirageMidBoss, 600, 600, 12000, 8600, "Down", "Up", 2, 0},
        {"1025's weave, short moves", kObjMirageMidBoss, 600, 600, 12875, 8000, "Left", "Right", 1, 0},
        // Before its weave, where a hit costs little, through the last stream of its fans to the side
        // it sets off to (on VeryEasy, where a hit weighs least, even through this thick one); on the
        // harder difficulty it gives way to them (it only fires).
        {"1025 before its weave, through its fans", kObjMirageMidBoss, 420, 420, 9000, 12000, "Right", "Left",
         0, 0, 11000},
        {"1025 before its weave, harder, giving way to its fans", kObjMirageMidBoss, 420, 420, 9000, 12000,
         "Z", "Right", 2, 0, 11000},
        // In its weave, outside its curtains, level with the gap they leave 8 px below its centre.
        {"1025's weave, outside its curtains", kObjMirageMidBoss, 600, 600, 14500, 9000, "Up", "Down", 1, 0},
        {"1025's aimed rings", kObjMirageMidBoss, 1000, 1000, 12000, 12000, "Up", "Down"},
        {"1025's spirals", kObjMirageMidBoss, 1200, 1200, 12000, 13000, "Down", "Up"},
        {"1020's fountain", kObjMirageBoss, 150, 150, 12000, 12000, "Up", "Down"},
        {"1020's stacked rings", kObjMirageBoss, 800, 800, 12000, 12000, "Up", "Down"},
        {"1020's stacked rings, harder", kObjMirageBoss, 800, 800, 12000, 13000, "Down", "Up", 2},
        {"1020's fast rings", kObjMirageBoss, 1600, 1600, 12000, 12000, "Up", "Down"},
        {"1020's fast rings, harder", kObjMirageBoss, 1600, 1600, 12000, 10000, "Down", "Up", 2},
        {"1020's streams", kObjMirageBoss, 2000, 2000, 12000, 12000, "Up", "Down"},
        {"1020 after the clearing, by its age", kObjMirageBoss, 1500, kLastPhase + 40, 12000, 12000, "Up",
         "Down"},
        {"1020's last spirals, harder", kObjMirageBoss, 1500, kLastPhase + 200, 12000, 13000, "Down", "Up",
         2},
    };
    const int savedDifficult = g_config.difficult;
    const int savedDamage = g_config.damage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The difficulty with what its preset makes a hit cost.
        g_config.difficult = c.difficult;
        g_config.damage = g_difficultyPresets[c.difficult].damage;
        BossAlone(c.type, 12000, c.counter, c.age, 6000, c.radius);
        ship.x = c.shipX;
        ship.y = c.shipY;
        if (c.streamX != 0)
            for (int32_t y = 8000; y <= c.shipY; y += 1500)
                Registered(true, c.streamX, y, 0, 250, kObjBullet);
        AutoPilot pilot;
        const Keys keys = Steer(pilot);
        EXPECT_TRUE(keys.count(c.wanted));
        EXPECT_FALSE(keys.count(c.unwanted));
    }
    g_config.difficult = savedDifficult;
    g_config.damage = savedDamage;
}

TEST_F(PilotTest, UnderBoss1035ItFliesByWhatItsFightAnswersTo) {
    // The boss stands 60 px from the top and is hit only at its gun point, a 20 px circle 20 px
    // lower. While it assembles, without a circle, the pilot holds its fire and laser, which
    // charges the laser faster; once it can be hit the pilot fires both, and waits 45 px below the
    // gun point (nearer than under another boss of that size), where it settles with short moves,
    // shorter once the boss's fans are over.
    struct Case {
        const char* what;
        int32_t type;
        int32_t counter;
        bool circle;
        int32_t shipX, shipY;
        Keys wanted;
        Keys unwanted;
    };
    const Case cases[] = {
        {"assembling", kObjMebiusGunBoss, 60, false, 12000, 12500, {}, {"Z", "X"}},
        {"assembled", kObjMebiusGunBoss, 200, true, 12000, 12500, {"Z", "X"}, {}},
        {"closing in below the gun point", kObjMebiusGunBoss, 200, true, 12000, 14000, {"Up"}, {"Down"}},
        {"settling under the gun point", kObjMebiusGunBoss, 200, true, 13000, 12500, {"Left"}, {"Right"}},
        {"settling closer after the fans",
         kObjMebiusGunBoss,
         mebius_gun_boss::kFansEnd + 100,
         true,
         12600,
         12500,
         {"Left"},
         {"Right"}},
        {"another boss, held off", kObjOriginBoss, 200, true, 12000, 12500, {"Down"}, {"Up"}},
        {"another boss, not settled", kObjOriginBoss, 200, true, 13000, 14500, {}, {"Left", "Right"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossAlone(c.type, 12000, c.counter, 0, 6000, c.circle ? 2000 : 0, mebius_gun_boss::kGunPointBelow);
        ship.x = c.shipX;
        ship.y = c.shipY;
        ship.energy = VumiPlayer::kEnergyMax;
        AutoPilot pilot;
        const Keys keys = Steer(pilot);
        for (const std::string& key : c.wanted) EXPECT_TRUE(keys.count(key)) << key;
        for (const std::string& key : c.unwanted) EXPECT_FALSE(keys.count(key)) << key;
    }
}

TEST_F(PilotTest, UnderTheThirdRingGuardianItSettlesWithShortMoves) {
    // 10 px right of where it waits under the guardian (its circle 60 px), the pilot moves back
    // under the third one, with its short moves; under the first it holds still, its moves as long
    // as under any boss.
    struct Case {
        int32_t type;
        bool left;
    };
    const Case cases[] = {{kObjGuardian3, true}, {kObjGuardian1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BossAlone(c.type, 12000, 300, 0, 7000, 6000);
        // Every shot of the volley hits that circle from 154 px below; the pilot waits at three
        // quarters of that.
        ship.x = 13000;
        ship.y = 7000 + 15435 * 3 / 4;
        AutoPilot pilot;
        const Keys keys = Steer(pilot);
        EXPECT_EQ(keys.count("Left") == 1, c.left);
        EXPECT_FALSE(keys.count("Right") || keys.count("Up") || keys.count("Down"));
    }
}

TEST_F(PilotTest, UnderTheRingGuardiansAHitWeighsLessWhereItIsCheap) {
    // The guardians (their circles 60 px) stand 70 px from the top; the pilot waits 116 px below.
    // A bullet falls 2 px beside the ship, 1.5 px a frame: 36 px above, it would strike the ship in
    // 21 frames, which sends the ship from under the guardian only where a hit is dear; 18 px
    // above, in 9 frames, which sends it aside wherever. Before its first volley a guardian has no
    // circle yet: the pilot, which last saw a boss of 20 px, waits where the guardian's circle will
    // want it where a hit is cheap, not closer, to back off once it fires; where a hit is dear it
    // closes in by the circle last seen.
    constexpr int32_t kBossY = 7000;
    constexpr int32_t kWait = kBossY + 15435 * 3 / 4;
    struct Case {
        const char* what;
        int32_t type;
        int32_t damage;  // what a hit adds to the gauge
        int32_t radius;  // the guardian's circle, 0 for none yet
        int32_t shipY;
        int32_t bulletAbove;   // how far above the ship a bullet falls beside it, if not 0
        const char* wanted;    // this key, or none of the arrows for "Z"
        const char* unwanted;  // not this one (if not null)
    };
    const Case cases[] = {
        {"a late hit, cheap, 1040", kObjGuardian1, 25000, 6000, kWait, 3600, "Z", nullptr},
        {"a late hit, cheap, 1041", kObjGuardian2, 25000, 6000, kWait, 3600, "Z", nullptr},
        {"a late hit, cheap, 1042", kObjGuardian3, 25000, 6000, kWait, 3600, "Z", nullptr},
        {"a late hit, dear", kObjGuardian2, 50000, 6000, kWait, 3600, "Left", "Right"},
        {"a sooner hit, cheap", kObjGuardian3, 25000, 6000, kWait, 1800, "Right", "Left"},
        {"no circle yet, cheap", kObjGuardian1, 25000, 0, kBossY + 10000, 0, "Down", "Up"},
        {"no circle yet, dear", kObjGuardian1, 50000, 0, kBossY + 10000, 0, "Up", "Down"},
    };
    const int savedDamage = g_config.damage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_config.damage = c.damage;
        BossAlone(c.type, 12000, 300, 300, kBossY, c.radius);
        if (c.bulletAbove != 0) Registered(true, 11800, c.shipY - c.bulletAbove, 0, 150, kObjBullet);
        ship.x = 12000;
        ship.y = c.shipY;
        AutoPilot pilot;
        const Keys keys = Steer(pilot);
        EXPECT_TRUE(keys.count(c.wanted));
        if (c.unwanted) {
            EXPECT_FALSE(keys.count(c.unwanted));
        }
        if (std::string(c.wanted) == "Z") {
            EXPECT_FALSE(Moves(keys));
        }
    }
    g_config.damage = savedDamage;
}

TEST_F(PilotTest, SendsALaserOnlyWhileTheChargeLeftKeepsTheFullVolley) {
    struct Case {
        uint8_t ship;
        uint16_t energy;
        int32_t cooldown;
        bool enemy;
        bool laser;
    };
    // Razid-Ivoru's laser costs 40, Vidoz-Oder's 20; the volley's outer shots need more than 10.
    const Case cases[] = {
        {kRazidIvoru, VumiPlayer::kEnergyMax, 0, true, true},
        {kRazidIvoru, 51, 0, true, true},
        {kRazidIvoru, 50, 0, true, false},
        {kRazidIvoru, 200, 3, true, false},
        {kRazidIvoru, 200, 0, false, false},
        {kVidozOder, 31, 0, true, true},
        {kVidozOder, 30, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int{c.ship} << " " << c.energy << " " << c.cooldown << " " << c.enemy);
        pool.Init();
        hits.ClearAll();
        if (c.enemy) Registered(false, 12000, 6000, 0, 0, kObjDrifter);
        ship.type = c.ship;
        ship.energy = c.energy;
        ship.weaponCooldown = c.cooldown;
        AutoPilot pilot;
        EXPECT_EQ(Steer(pilot).count("X") == 1, c.laser);
    }
}

TEST_F(PilotTest, SeesACircleRegisteredAwayFromItsRecord) {
    // An enemy whose circle stands far right of its record, as some bosses register theirs: on
    // the next frame, with the registry seen before, the pilot lines up under the circle.
    EnemyRecord record{};
    record.x = 5000;
    record.y = 6000;
    record.type = kObjDrifter;
    pool.AddRecord(record);
    AutoPilot pilot;
    for (int32_t frame = 0; frame < 2; ++frame) {
        EnemyRecord& r = pool.Record(0);
        r.y += 100;
        r.hitSlot = hits.AddEnemy(19000, r.y, 1200, r.type, 0);
        const Keys keys = Steer(pilot);
        if (frame == 1) {
            EXPECT_TRUE(keys.count("Right"));
            EXPECT_FALSE(keys.count("Left"));
        }
    }
}

TEST_F(PilotTest, ClosesInUnderABossToWhereItsWholeVolleyHits) {
    struct Case {
        int32_t type;
        int32_t radius;
        int32_t shipY;
        const char* wanted;
    };
    // The Origin guardian's circle (40 px) is hit by every shot from 107 px below it; the pilot
    // keeps 45 px of room besides the circle, so it goes to 85 px below. An ordinary enemy leaves
    // the ship at home.
    const Case cases[] = {
        {kObjOriginBoss, 4000, 19000, "Up"},
        {kObjOriginBoss, 4000, 12000, "Down"},
        {kObjDrifter, 4000, 19000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        pool.Init();
        hits.ClearAll();
        EnemyRecord boss{};
        boss.x = 12000;
        boss.y = 5000;
        boss.type = c.type;
        boss.hp = 1000;
        pool.AddRecord(boss);
        pool.Record(0).hitSlot = hits.AddEnemy(12000, 5000, c.radius, c.type, 0);
        ship.y = c.shipY;
        AutoPilot pilot;
        const Keys keys = Steer(pilot);
        if (c.wanted) {
            EXPECT_TRUE(keys.count(c.wanted));
        } else {
            EXPECT_FALSE(keys.count("Up") || keys.count("Down"));
        }
    }
}

TEST_F(PilotTest, TakesACubeFallingBesideIt) {
    const int32_t index = Registered(true, 13500, 17000, 0, 200, kObjCube);
    pool.Record(index).hitSlot = hits.AddBullet(13500, 17000, 1600, kObjCube, index);
    AutoPilot pilot;
    EXPECT_TRUE(Steer(pilot).count("Right"));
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
            EXPECT_EQ(keys, (Keys{"C", "Left", "Up"}));
        } else {
            EXPECT_TRUE(keys.count("Z"));
        }
    }
    // Over the boss the ship holds still.
    pool.Record(0).counter = 35000;
    ship.x = 6100;
    ship.y = 5900;
    AutoPilot pilot(PilotGoal::Touch);
    EXPECT_EQ(Steer(pilot), Keys{"C"});
}

TEST_F(PilotTest, InTheFinalFightItHoldsTheWaveAndDodgesOnlyOutsideIt) {
    struct Case {
        int32_t record;  // a record in the pool besides the bullet, or free
        uint8_t state;   // the ship's
        int32_t waveX;   // the wave's centre, whole pixels; the ship stands at 120
        bool wave;
        bool dodges;
    };
    // The wave costs nothing only while the final boss or its death sequence is about; with 30
    // steps left its circles reach 76 px from their centre, and grow.
    const Case cases[] = {
        {kObjFinalBossDeath, kPlayerMaltheningWave, 120, true, false},
        {kObjFinalBossDeath, kPlayerMaltheningWave, 20, true, true},
        {kObjFinalBossDeath, kPlayerNormal, 120, true, true},
        {kObjEschatologyBossDeath, kPlayerNormal, 120, false, true},
        {kObjFree, kPlayerNormal, 120, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.record << " " << int{c.state} << " " << c.waveX);
        pool.Init();
        hits.ClearAll();
        if (c.record != kObjFree) {
            EnemyRecord r{};
            r.type = c.record;
            pool.AddRecord(r);
        }
        Registered(true, 12000, 16000, 0, 300, kObjBullet);
        ship.state = c.state;
        ship.waveX = c.waveX;
        ship.waveY = 190;
        ship.waveFrames = 30;
        AutoPilot pilot;
        const Keys keys = Steer(pilot);
        EXPECT_EQ(keys.count("C") == 1, c.wave);
        EXPECT_EQ(Moves(keys), c.dodges);
    }
}

TEST_F(PilotTest, BehindTheWaveItSettlesRightUnderTheFinalBoss) {
    // The whole volley hits the final boss's 16 px circle from 51 px below; the pilot goes to
    // three quarters of that, and from 3 px beside the line it steps onto it.
    EnemyRecord boss{};
    boss.type = kObjFinalBoss;
    boss.x = 12000;
    boss.y = 10000;
    boss.hp = 30000;
    pool.AddRecord(boss);
    pool.Record(0).hitSlot = hits.AddEnemy(12000, 10000, 1600, kObjFinalBoss, 0);
    ship.state = kPlayerMaltheningWave;
    ship.x = 12300;
    ship.y = 13858;
    ship.waveX = 123;
    ship.waveY = 138;
    ship.waveFrames = 30;
    AutoPilot pilot;
    EXPECT_EQ(Steer(pilot), (Keys{"C", "Left", "Z"}));
}

// What a pilot that shoots down every enemy the moment it comes would score: each shipped
// schedule's spawns played frame by frame through the group counters, every record killed on its
// spawn frame (so groups clear at once, and what waits for a cleared group comes). Every spawn line
// of the stages with a result screen must then come and count as one kill: 100 %.
TEST(ShippedSchedules, KillingEverythingSentGivesAFullKillPercent) {
    const char* env = std::getenv("VUMI_SOURCE_DIR");
    const std::filesystem::path source =
        env ? std::filesystem::path(env)
            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    struct Stage {
        int32_t index;
        int32_t scheduleEnd;  // the script's last schedule frame + 1
    };
    const Stage stages[] = {{0, 2200}, {1, 5000}, {2, 8000}, {3, 10000}};
    RecordingDraw draw;
    VumiControl control;
    VumiHits hits;
    VumiFlagClass flags;
    VumiPoolServices services = ShipFixture::Services(&draw, &hits, &control);
    services.flags = &flags;
    VumiEnemy pool{services, 2048};
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.index);
        VumiEnemyControl schedule;
        const std::string name = "Stage" + std::to_string(stage.index) + ".ves";
        ASSERT_TRUE(schedule.Load((source / "assets/stages" / name).string().c_str()));
        pool.Init();
        flags.Reset();
        int32_t kills = 0;
        for (int32_t frame = 1; frame < stage.scheduleEnd; ++frame) {
            EnemyRecord record{};
            for (bool found = schedule.FirstSpawn(&record, frame, flags.Counts(), flags.ClearedFrames());
                 found; found = schedule.NextSpawn(&record, frame, flags.Counts(), flags.ClearedFrames()))
                pool.AddRecord(record);
            for (int32_t i = 0; i < pool.Capacity(); ++i) {
                const EnemyRecord& r = pool.Record(i);
                if (r.type != kObjFree && r.hp > 0) kills += pool.Damage(i, 0, r.hp, 1).kills;
            }
            // What the kills left behind (cubes, popups, death sequences) is of no further use.
            for (int32_t i = 0; i < pool.Capacity(); ++i)
                if (pool.Record(i).type != kObjFree) pool.Remove(i);
            flags.Tick();
        }
        EXPECT_EQ(kills, schedule.spawnCount);
    }
}

}  // namespace
