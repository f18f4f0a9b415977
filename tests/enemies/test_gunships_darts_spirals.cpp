// Enemy types 70 to 87: the heavy gunships' side and centre guns, the gunships that fly in and
// leave, the spirals through the centre and the ramming darts.
#include "tests/enemies/family_fixture.h"

namespace {

using enemy::Cos;
using enemy::Sin;

// The shots of a volley fired from the shooter's own position, and those from its side guns.
std::vector<Shot> Centre(const Volley& v) {
    std::vector<Shot> out;
    // Position alone tells the guns apart: a shot whose x equals the shooter's is a centre shot,
    // anything else belongs to Side. The two functions split a volley without overlap and keep the
    // firing order.
    for (const Shot& s : v.shots)
        if (s.x == v.x) out.push_back(s);
    return out;
}
std::vector<Shot> Side(const Volley& v) {
    std::vector<Shot> out;
    for (const Shot& s : v.shots)
        if (s.x != v.x) out.push_back(s);
    return out;
}

// The plain function pointer accepts only lambdas without captures, so the predicates must hold
// their numbers as constants.
std::vector<int32_t> Filter(const std::vector<int32_t>& ages, bool (*keep)(int32_t)) {
    std::vector<int32_t> out;
    for (int32_t a : ages)
        if (keep(a)) out.push_back(a);
    return out;
}

TEST_F(FamilyTest, HeavyGunshipSideGuns) {
    struct Case {
        int32_t type, difficulty;
        std::vector<int32_t> left, right;
        int32_t bulletType, up, down;
    };
    // Ages below 160, in steps of 4, whose phase within mod lies between lo and hi, both included.
    // For example, in(60, 10, 19) keeps phases 12 and 16, so 12, 16, 72, 76, 132 and 136.
    const auto in = [](int32_t mod, int32_t lo, int32_t hi) {
        std::vector<int32_t> out;
        for (int32_t a = 0; a < 160; a += 4)
            if (a % mod >= lo && a % mod <= hi) out.push_back(a);
        return out;
    };
    const Case cases[] = {
        {70, kHard, in(40, 5, 24), {}, 256, 130, 150},
        {70, kEasy, in(60, 10, 19), in(60, 50, 59), 259, 130, 150},
        {85, kHard, in(80, 5, 24), in(80, 40, 59), 259, 150, 200},
        {85, kEasy, in(80, 5, 24), in(80, 40, 59), 259, 150, 200},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> left, right;
        for (const Volley& v : Capture(Spawn(c.type, 12000, 4000, 0, 0, 4), c.difficulty, 160)) {
            const std::vector<Shot> side = Side(v);
            if (side.empty()) continue;
            // The loop reads shots in pairs, so an odd count would make side[i + 1] run past the
            // end; the assertion stops the test first.
            ASSERT_EQ(side.size() % 2, 0u);
            for (size_t i = 0; i < side.size(); i += 2) {
                // Within a pair the upward shot is fired first, and the checks depend on that
                // order. Each pair adds one age to the list of its side.
                const Shot& up = side[i];
                const Shot& down = side[i + 1];
                EXPECT_EQ(up.type, c.bulletType);
                // Wrapped, so -64 and 192 both count as straight up, while the downward angle
                // below must be stored as exactly 64.
                EXPECT_EQ(Wrap(up.angle), -64);
                EXPECT_EQ(up.y, v.y - 800);
                EXPECT_TRUE(HasSpeed(up, c.up));
                EXPECT_EQ(down.angle, 64);
                EXPECT_EQ(down.y, v.y + 2400);
                EXPECT_TRUE(HasSpeed(down, c.down));
                (up.x < v.x ? left : right).push_back(v.age);
                EXPECT_EQ(std::abs(up.x - v.x), 2400);
            }
        }
        EXPECT_EQ(left, c.left) << c.type << " " << c.difficulty;
        EXPECT_EQ(right, c.right) << c.type << " " << c.difficulty;
    }
}

TEST_F(FamilyTest, HeavyGunshipCentreGunByState) {
    struct Case {
        int32_t type, state, difficulty;
        std::vector<int32_t> ages;
        int32_t perVolley;
    };
    const std::vector<int32_t> even = Window(0, 119, 2);
    // States 4 and -4 spray three bullets, 1 and -1 fire singles, and the others listed, 0 and 7,
    // fire aimed threes. For type 85 on easy, a % 60 % 8 restarts the count every 60 frames: ages
    // 48, 56, 60, 68, with a gap of only 4 at the restart.
    const Case cases[] = {
        {70, 4, kHard, Window(0, 119, 4), 3},
        {70, -4, kEasy, Window(0, 119, 8), 3},
        {70, 1, kHard, Filter(even, [](int32_t a) { return a % 40 >= 20; }), 1},
        {70, -1, kEasy, Filter(even, [](int32_t a) { return a % 40 >= 30; }), 1},
        {70, 0, kHard, Filter(even, [](int32_t a) { return a % 40 >= 20; }), 3},
        {70, 7, kEasy, Filter(even, [](int32_t a) { return a % 40 >= 30; }), 3},
        {85, 4, kHard, Window(0, 119, 4), 3},
        {85, 4, kEasy, Filter(Window(0, 119, 4), [](int32_t a) { return a % 60 % 8 == 0; }), 3},
        {85, 1, kHard, Filter(even, [](int32_t a) { return a % 40 >= 20; }), 1},
        {85, 1, kEasy, Filter(Window(0, 119, 4), [](int32_t a) { return a % 60 >= 20; }), 1},
        {85, 0, kHard, Filter(even, [](int32_t a) { return a % 40 >= 20; }), 3},
        {85, 0, kEasy, Filter(Window(0, 119, 4), [](int32_t a) { return a % 60 >= 20 && a % 60 <= 40; }), 3},
    };
    for (const Case& c : cases) {
        const bool easy = c.difficulty == kEasy;
        std::vector<int32_t> ages;
        // Lives outside the loop because the aim taken in one volley is needed by the later ones
        // of the same window.
        int32_t held = 0;
        for (const Volley& v : Capture(Spawn(c.type, 12000, 4000, 0, 0, c.state), c.difficulty, 120)) {
            const std::vector<Shot> centre = Centre(v);
            if (centre.empty()) continue;
            ages.push_back(v.age);
            ASSERT_EQ(static_cast<int32_t>(centre.size()), c.perVolley) << c.type << " age " << v.age;
            // The phase within the firing cycle, which is 60 frames long for type 85 on easy and
            // 40 otherwise.
            const int32_t q = v.age % (c.type == 85 && easy ? 60 : 40);
            if (c.state == 4 || c.state == -4) {
                for (int32_t k = -1; k <= 1; ++k) {
                    // Neighbouring bullets are one state step apart, and a negative state turns
                    // the spray the other way. At age 10, state 4 gives 36, 40, 44 and state -4
                    // gives -36, -40, -44.
                    EXPECT_EQ(centre[k + 1].angle, c.state * (v.age % 64 + k));
                    EXPECT_TRUE(HasSpeed(centre[k + 1], c.type == 70 ? 150 : 180));
                }
            } else if (c.state == 1 || c.state == -1) {
                // Turns by 5 steps per frame of age, in the direction of the state's sign, and is
                // compared without wrapping: age 20 in state 1 gives 132.
                EXPECT_EQ(centre[0].angle, v.age * c.state * 5 + 32);
                const int32_t base = c.type == 85 ? 150 : easy ? 100 : 130;
                // Shots speed up through the cycle. Type 70 on hard at age 30 has phase 30, so 90
                // + 130 = 220.
                EXPECT_TRUE(HasSpeed(centre[0], 3 * q + base)) << v.age;
            } else {
                // The aim is taken at the window's first frame and held through it.
                if (q == (c.type == 70 && easy ? 30 : 20)) held = v.aim;
                // Each expected window fires on its first frame, phase 30 for type 70 on easy and
                // 20 otherwise, so held is set before it is first compared. The player's direction
                // may change afterwards without moving the fan.
                EXPECT_EQ(centre[0].angle, held);
                EXPECT_EQ(centre[1].angle, held + 16);
                EXPECT_EQ(centre[2].angle, held - 16);
                EXPECT_TRUE(HasSpeed(centre[0], c.type == 70 ? 130 : 150));
            }
        }
        EXPECT_EQ(ages, c.ages) << c.type << " state " << c.state << " difficulty " << c.difficulty;
    }
}

TEST_F(FamilyTest, HeavyGunshipSpeedRulesCirclesAndCounts) {
    struct Case {
        int32_t type, vy, z, wantVy;
    };
    // The two types correct opposite faults of speed: 85 brings a fast descent of 200 down to 50
    // but leaves -100 alone, while 70 leaves 200 alone and turns a climb of -100 into a descent of
    // 50.
    const Case cases[] = {
        {85, 200, 25600, 50}, {70, 200, 25600, 200}, {70, -100, 25600, 50}, {85, -100, 25600, -100}};
    for (const Case& c : cases) {
        Place(WithZ(Spawn(c.type, 12000, 12000, 0, c.vy), c.z), kHard);
        const Volley v = Step(c.type);
        EXPECT_EQ(pool.Record(kSlot).vy, c.wantVy) << c.type << " " << c.vy;
        EXPECT_EQ(v.result.pressure, 0);
        EXPECT_EQ(EnemyCircles(), 1);
        EXPECT_EQ(hits.enemyList->radius[0], 1600);
    }
    // 70 can be shot at any depth; 85 only on the plane, where alone its guns fire.
    Place(WithZ(Spawn(70, 12000, 12000, 0, 50), 20000), kHard);
    Step(70);
    EXPECT_EQ(EnemyCircles(), 1);
    EnemyRecord high = WithZ(Spawn(85, 12000, 12000, 0, 50), 30000);
    high.az = 0;
    Place(high, kHard);
    Step(85);
    EXPECT_EQ(EnemyCircles(), 0);  // the plane floor does not bring it down
    // On the plane this type fires well within 60 frames on hard, so an empty result shows that
    // depth alone silences it.
    EXPECT_TRUE(Capture(high, kHard, 60).empty());
}

TEST_F(FamilyTest, FlyInGunships71To73) {
    // 71 from the left: flies toward its edge, rises onto the plane near it, sweeps across.
    Place(WithZ(Spawn(71, 2000, 12000, -50, 0, 0), 25000), kHard);
    Step(71);
    // The first step stops the sideways flight and sets the rise. From 25000, one move of 600
    // lands exactly on 25600, which the next steps must hold while the sweep begins.
    EXPECT_EQ(pool.Record(kSlot).vz, 600);
    EXPECT_EQ(pool.Record(kSlot).vx, 0);
    Step(71);
    EXPECT_EQ(pool.Record(kSlot).z, 25600);
    Step(71);
    EXPECT_EQ(pool.Record(kSlot).z, 25600);
    EXPECT_EQ(pool.Record(kSlot).vx, 100);
    EXPECT_EQ(pool.Record(kSlot).ax, 2);

    // Its fans open toward the player's side, from phase 20 of each 40-frame cycle.
    for (int32_t d : {kEasy, kHard}) {
        // Starts with vx 100 and ax 2, the state the entry above ends in, so the fire can be
        // tested without flying in first.
        EnemyRecord r = Spawn(71, 2000, 12000, 100, 0, 0);
        r.ax = 2;
        const auto vs = Capture(r, d, 120, 20000, 20000);
        // The window is counted in the 40-frame phase but the interval in the age itself, so easy
        // shots shift from cycle to cycle: 24, 30, 36, then 60, 66, 72, 78.
        std::vector<int32_t> want;
        for (int32_t a = 0; a < 120; ++a)
            if (a % 40 >= 20 && a % (d == kEasy ? 6 : 4) == 0) want.push_back(a);
        EXPECT_EQ(Ages(vs), want);
        for (const Volley& v : vs) {
            // k counts frames since the window opened, and s is 1 when the player is to the left.
            // At age 30 with the player to the right, k is 10 and s is -1, giving angles 44 and
            // 212: down and up, both leaning right. The first shot's speed is then 250.
            const int32_t k = v.age % 40 - 20, s = 20000 < v.x ? 1 : -1;
            ASSERT_EQ(v.shots.size(), 2u);
            EXPECT_EQ(v.shots[0].angle, 64 + 2 * k * s);
            EXPECT_EQ(v.shots[1].angle, 192 - 2 * k * s);
            EXPECT_TRUE(HasSpeed(v.shots[0], 200 + 5 * k));
        }
    }

    // 72: a spiral spray from age 40 and a straight column below age 80, only inside the screen.
    for (int32_t d : {kEasy, kHard}) {
        Place(Spawn(72, 12000, 4000, 0, 20), d);
        for (int32_t f = 0; f < 120; ++f) {
            const Volley v = Step(72);
            const int32_t q = v.age % 40;
            // Both conditions are stored as 0 or 1, so their sum is the number of shots expected
            // in this frame.
            const size_t spiral = v.age >= 40 && q % (d == kEasy ? 6 : 3) == 0;
            const size_t column = v.age < 80 && v.age % 6 == 0;
            ASSERT_EQ(v.shots.size(), spiral + column) << v.age;
            // When the spiral fires, its bullet is the only one and hence shots[0]. Between ages
            // 40 and 79 it needs an age that leaves 1 when divided by 3, while the column needs a
            // multiple of 6; from age 80 the column is off.
            if (spiral) {
                EXPECT_EQ(v.shots[0].angle, 8 * q);
                EXPECT_TRUE(HasSpeed(v.shots[0], 130 + 5 * q));
            }
        }
    }
    // Beyond the screen edge it neither fires nor registers a circle, yet is still drawn and
    // counted. The 50 frames include ages at which both the column and the spiral would otherwise
    // fire.
    Place(Spawn(72, 25000, 4000), kHard);
    for (int32_t f = 0; f < 50; ++f) {
        const Volley v = Step(72);
        EXPECT_TRUE(v.shots.empty());
        EXPECT_EQ(EnemyCircles(), 0);
        EXPECT_EQ(v.result.pressure, 1);
        EXPECT_EQ(draw.calls.size(), 2u);
    }

    // 73 brakes, and from the frame after its vy is at most 80 sprays every 4 frames (easy: 8)
    // from where it stood before moving.
    for (int32_t d : {kEasy, kHard}) {
        EnemyRecord r = Spawn(73, 12000, 2000, 0, 200, 0);
        r.ay = -10;
        const auto vs = Capture(r, d, 100);
        // Braking from 200 by 10 a frame reaches 80 after twelve frames, hence the first shot at
        // age 13.
        EXPECT_EQ(Ages(vs), Window(13, 99, d == kEasy ? 8 : 4));
        for (const Volley& v : vs) {
            ASSERT_EQ(v.shots.size(), 1u);
            // v.y is the position after the move. The constant difference of 80 therefore also
            // shows that the speed stays at 80 once reached.
            EXPECT_EQ(v.shots[0].y, v.y - 80);
            EXPECT_EQ(v.shots[0].angle, 4 * (v.age % 64));
            EXPECT_TRUE(HasSpeed(v.shots[0], 130 + 3 * (v.age % 43)));
        }
    }
}

TEST_F(FamilyTest, DartsTurnThenDashAndHurtOnContact) {
    struct Case {
        int32_t type, state, heading;  // heading -1: toward the player
    };
    // For types 74 and 86, state selects a heading: 1 is down, 2 is up, and 0 aims at the player.
    // For 81 and 87 the state is itself the heading.
    const Case cases[] = {{74, 1, 64},  {86, 1, 64},  {74, 2, 192},  {86, 0, -1},
                          {81, 32, 32}, {87, 32, 32}, {81, 200, 200}};
    for (const Case& c : cases) {
        // With vz -100 the depth goes from 25750 to 25650, still above the plane, and then to
        // 25550, which is set to 25600. So the first step only turns the dart and the second
        // starts the dash.
        Place(WithZ(Spawn(c.type, 6000, 12000, 0, 0, c.state), 25750, -100), kHard);
        Step(c.type);
        const int32_t heading = c.heading < 0 ? Direction(kPlayerX - 6000, kPlayerY - 12000) : c.heading;
        EXPECT_EQ(pool.Record(kSlot).angle, heading) << c.type;
        EXPECT_EQ(EnemyCircles() + BulletCircles(), 0);
        const Volley dash = Step(c.type);  // its z falls below the plane
        const EnemyRecord& r = pool.Record(kSlot);
        EXPECT_EQ(r.z, 25600);
        EXPECT_EQ(r.ax, Cos(heading) / 48);
        EXPECT_EQ(r.ay, Sin(heading) / 48);
        // The dart enters both lists at once, so it can hit the player by touch and be shot
        // itself.
        ASSERT_EQ(BulletCircles(), 1);
        ASSERT_EQ(EnemyCircles(), 1);
        EXPECT_EQ(hits.bulletList->radius[0], 1600);
        EXPECT_EQ(r.hitSlot, 0);  // the enemy circle's
        EXPECT_EQ(dash.result.pressure, 1);
        // r refers to the live record, which the following steps change, so the starting position
        // must be copied now.
        const int32_t x = r.x, y = r.y;
        // The moves are 1, 2, 3, 4 and 5 times the acceleration, 15 in all. The division by 48
        // comes first in the checks below, since the record holds the truncated value.
        for (int32_t f = 0; f < 5; ++f) EXPECT_TRUE(Step(c.type).shots.empty());
        // Its velocity grows by (ax, ay) every frame: 15 steps in five frames.
        EXPECT_EQ(pool.Record(kSlot).x, x + 15 * (Cos(heading) / 48)) << c.type;
        EXPECT_EQ(pool.Record(kSlot).y, y + 15 * (Sin(heading) / 48)) << c.type;
    }
}

TEST_F(FamilyTest, FireTablesOfTypes75To80) {
    const EnemyRecord t75a = Spawn(75, 12000, 16000), t75b = Spawn(75, 12000, 16000, 0, 0, 1);
    const EnemyRecord t76 = Spawn(76, 12000, 2000);
    const EnemyRecord t77a = Spawn(77, 12000, 20000), t77b = Spawn(77, 12000, 20000, 0, 0, 1);
    const EnemyRecord t79 = Spawn(79, 0, 0), t80 = Spawn(80, 0, 0, 0, 0, 64);
    // Difficulty acts in two ways: 75, 76, 78 and state 0 of 77 fire at longer intervals on easy,
    // whereas state 1 of 77 and type 79 keep their ages and fire half as many bullets. States 3 of
    // 75 and 2 of 77 must stay silent.
    const FireCase cases[] = {
        {"75/0 hard", t75a, kHard, 130, Join(Window(60, 79, 2), Window(90, 109, 2)), 2, 256},
        {"75/0 easy", t75a, kEasy, 130, Join(Window(60, 79, 4), Window(90, 109, 4)), 2, 256},
        {"75/1 hard", t75b, kHard, 130, Window(40, 79, 2), 2, 256},
        {"75/1 easy", t75b, kEasy, 130, Window(40, 79, 4), 2, 256},
        {"75/3", Spawn(75, 12000, 16000, 0, 0, 3), kHard, 130, {}, 0, 256},
        {"76 hard", t76, kHard, 130, Window(80, 109, 6), 8, 256},
        {"76 easy", t76, kEasy, 130, Window(80, 109, 8), 8, 256},
        {"77/0 hard", t77a, kHard, 80, Window(40, 60, 2), 1, 256},
        {"77/0 easy", t77a, kEasy, 80, Window(40, 60, 3), 1, 256},
        {"77/1 hard", t77b, kHard, 80, Window(40, 60, 4), 16, 256},
        {"77/1 easy", t77b, kEasy, 80, Window(40, 60, 4), 8, 256},
        {"77/2", Spawn(77, 12000, 20000, 0, 0, 2), kHard, 80, {}, 0, 256},
        {"78 hard", Spawn(78, 12000, 6000), kHard, 130, Window(60, 120, 6), 1, 262},
        {"78 easy", Spawn(78, 12000, 6000), kEasy, 130, Window(60, 120, 8), 1, 262},
        {"79 hard", t79, kHard, 400, {79, 159, 239, 319}, 2, 256},
        {"79 easy", t79, kEasy, 400, {79, 159, 239, 319}, 1, 256},
        {"80 hard", t80, kHard, 400, {79, 159, 239, 319}, 2, 256},
    };
    for (const FireCase& c : cases) CheckFireCase(c);

    // Angles and speeds of the aimed ones.
    for (const Volley& v : Capture(t75a, kHard, 130)) {
        // The sweep crosses the aim twice, in opposite directions: from -40 at age 60 to 32 at 78,
        // then from 40 at 90 to -32 at 108. No shot falls between the windows, so 80 separates
        // them.
        const int32_t off = v.age < 80 ? 4 * (v.age - 70) : -4 * (v.age - 100);
        EXPECT_EQ(Wrap(v.shots[0].angle - v.aim), Wrap(off));
        EXPECT_TRUE(HasSpeed(v.shots[0], 150));
        EXPECT_TRUE(HasSpeed(v.shots[1], 100));
    }
    for (const Volley& v : Capture(t76, kHard, 130)) {
        // Eight bullets 32 apart close the circle, starting at the aim. The angles are stored
        // unwrapped, up to aim plus 224.
        for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(v.shots[k].angle, v.aim + 32 * k);
        EXPECT_TRUE(HasSpeed(v.shots[0], 130));
    }
    const auto v77 = Capture(t77a, kHard, 80);
    ASSERT_FALSE(v77.empty());
    EXPECT_TRUE(HasSpeed(v77.front().shots[0], 150));
    EXPECT_TRUE(HasSpeed(v77.back().shots[0], 550));
}

TEST_F(FamilyTest, FallingShowerTakesThreeDrawsPerBulletInItsOrder) {
    // 78 and 88 share the shower; 88's bullets fall a little harder.
    for (const auto& [type, fall] : {std::pair{78, 3}, std::pair{88, 5}}) {
        Place(Spawn(type, 12000, 6000), kHard);
        // Runs ages 0 to 59, so the next step is age 60, where the first bullet is due.
        for (int32_t f = 0; f < 60; ++f) Step(type);
        const uint64_t before = g_randomState;
        // The draws are made in separate statements because their order is what the test fixes:
        // ay, then vy, then vx. The source is then rewound so that the enemy draws the same
        // numbers, and the final state must match, which rules out a fourth draw. For type 78, ay
        // runs from 3 to 12.
        const int32_t ay = RandomBelow(10) + fall;
        const int32_t vy = -RandomBelow(200);
        const int32_t vx = RandomBelow(300) - 150;
        const uint64_t after = g_randomState;
        g_randomState = before;
        const Volley v = Step(type);
        ASSERT_EQ(v.age, 60);
        ASSERT_EQ(v.shots.size(), 1u);
        EXPECT_EQ(g_randomState, after) << type;
        EXPECT_EQ(v.shots[0].ay, ay) << type;
        EXPECT_EQ(v.shots[0].vy, vy);
        EXPECT_EQ(v.shots[0].vx, vx);
        EXPECT_EQ(v.shots[0].ax, 0);
        EXPECT_EQ(v.shots[0].angle, 0);
        EXPECT_EQ(v.shots[0].state, 0);
        EXPECT_TRUE(v.flag);
    }
}

TEST_F(FamilyTest, SpiralsThroughTheCentreAndTheirEnd) {
    for (int32_t type : {79, 80}) {
        EnemyRecord r = Spawn(type, 0, 0, 0, 0, 10);
        Place(r, kHard);
        for (int32_t age = 0; age <= 360; ++age) {
            const Volley v = Step(type);
            // The radius starts at -64, on the far side of the centre, shrinks to zero and grows
            // to 55 at age 359. Type 80 runs through the same path with the angle turning the
            // other way.
            const int32_t radius = (age - 192) / 3, t = type == 79 ? age + 10 : 10 - age;
            if (age < 360) {
                ASSERT_EQ(pool.Record(kSlot).type, type);
                EXPECT_EQ(v.x, 12000 + radius * Sin(t)) << age;
                EXPECT_EQ(v.y, 12000 + radius * Cos(t)) << age;
                EXPECT_EQ(EnemyCircles(), 1);
                EXPECT_EQ(v.result.pressure, 1);
            } else {
                // Drawn in its last frame, but no longer a target.
                EXPECT_EQ(pool.Record(kSlot).type, -1);
                EXPECT_EQ(draw.calls.size(), 2u);
                EXPECT_EQ(EnemyCircles(), 0);
                EXPECT_EQ(v.result.pressure, 0);
            }
            // Integer division truncates toward zero, so -2 / 3 and 2 / 3 both give 0 and the
            // enemy rests on the exact centre for these five frames, not just at age 192.
            if (age >= 190 && age <= 194) {
                EXPECT_TRUE(v.x == 12000 && v.y == 12000) << age;
            }
        }
    }
}

TEST_F(FamilyTest, RemovalFramesOfTypes75To78) {
    // 75, 76 and 78 are drawn in the frame they leave the field; 77 is not, but still counts.
    struct Case {
        int32_t type;
        size_t draws;
        int32_t pressure;
    };
    for (const Case c : {Case{75, 2, 1}, Case{76, 2, 1}, Case{77, 0, 1}, Case{78, 2, 0}}) {
        // One move of 100 takes x from 29990 to 30090, past the limit of 30000, so a single step
        // shows the removal frame.
        EnemyRecord r = Spawn(c.type, 29990, 12000, 100, 200);
        Place(r, kHard);
        const Volley v = Step(c.type);
        EXPECT_EQ(pool.Record(kSlot).type, -1) << c.type;
        EXPECT_EQ(draw.calls.size(), c.draws) << c.type;
        EXPECT_EQ(v.result.pressure, c.pressure) << c.type;
        EXPECT_EQ(EnemyCircles(), 0);
    }
}

}  // namespace
