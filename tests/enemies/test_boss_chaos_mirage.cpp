// The bosses of Chaos and Mirage, their parts and death sequences, and the mid-boss 1025.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/enemies/boss.h"
#include "game/enemies/object_types.h"
#include "tests/enemies/pool_fixture.h"

namespace {

// The clock of Mirage's boss that scripts/stage_budget.py counts its fight by: one argument of
// MIRAGE_CLOCK a line, each a name and its numbers.
struct BudgetClock {
    using Windows = std::vector<std::pair<int32_t, int32_t>>;
    Windows windows;
    std::pair<int32_t, int32_t> loop{-1, -1};
    Windows windowsAfterLoop;
    int32_t lastPhase = -1;
    std::pair<int32_t, int32_t> hold{-1, -1};
};

BudgetClock MirageClockOfTheBudgetScript() {
    const char* env = std::getenv("VUMI_SOURCE_DIR");
    const std::filesystem::path root =
        env ? std::filesystem::path(env)
            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / "scripts" / "stage_budget.py");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t start = text.find("MIRAGE_CLOCK = BossClock(");
    const size_t end = text.find("\n)", start);
    BudgetClock clock;
    if (start == std::string::npos || end == std::string::npos) return clock;
    const std::regex argument(R"(^\s*(\w+)=(.*)$)");
    const std::regex number(R"(\d+)");
    std::istringstream lines(text.substr(start, end - start));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, argument)) continue;
        const std::string values = m[2];
        std::vector<int32_t> n;
        for (std::sregex_iterator it(values.begin(), values.end(), number), last; it != last; ++it)
            n.push_back(std::stoi(it->str()));
        if (m[1] == "windows" || m[1] == "windows_after_loop") {
            BudgetClock::Windows& w = m[1] == "windows" ? clock.windows : clock.windowsAfterLoop;
            for (size_t k = 0; k + 1 < n.size(); k += 2) w.emplace_back(n[k], n[k + 1]);
        } else if (m[1] == "loop" && n.size() == 2) {
            clock.loop = {n[0], n[1]};
        } else if (m[1] == "last_phase" && n.size() == 1) {
            clock.lastPhase = n[0];
        } else if (m[1] == "hold" && n.size() == 2) {
            clock.hold = {n[0], n[1]};
        }
    }
    return clock;
}

class ChaosMirage : public PoolTest {
protected:
    int32_t Spawn(int32_t type) {
        pool.AddBoss(12000, 20000, type, 0);
        return FindType(type);
    }
    std::vector<int32_t> Indices(int32_t type) const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == type) out.push_back(i);
        return out;
    }
    // Clears every record but those of the listed types.
    void Keep(std::initializer_list<int32_t> types) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            const int32_t ty = pool.Record(i).type;
            if (ty != -1 && std::find(types.begin(), types.end(), ty) == types.end()) pool.Remove(i);
        }
    }
    // Bullets spawned by the frame: they took their first turn already.
    int32_t NewBullets(int32_t type) const {
        int32_t n = 0;
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            n += pool.Record(i).type == type && pool.Record(i).age == 1;
        return n;
    }
    std::vector<std::string> Console() const {
        std::vector<std::string> lines;
        for (int32_t i = g_console.pending - 1; i >= 0; --i) lines.emplace_back(g_console.queue[i].text);
        return lines;
    }
};

TEST_F(ChaosMirage, RecordsAfterAddBoss) {
    const int32_t boss = Spawn(kObjChaosBoss);
    const EnemyRecord& b = pool.Record(boss);
    EXPECT_EQ(b.x, 12000);
    EXPECT_EQ(b.y, 6000);
    EXPECT_EQ(b.z, 12800);
    EXPECT_EQ(b.vz, 640);
    EXPECT_EQ(b.hp, 7000);
    EXPECT_EQ(b.maxHp, 7000);
    const auto sats = Indices(kObjChaosSatellite);
    ASSERT_EQ(sats.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(pool.Record(sats[k]).state, static_cast<int32_t>(k));
        EXPECT_EQ(pool.Record(sats[k]).param, boss);
        EXPECT_EQ(pool.Record(sats[k]).hp, 1000);
    }
    // It reaches the play plane after 20 frames and stops there; the flash ring comes once.
    for (int i = 0; i < 25; ++i) Frame();
    EXPECT_EQ(pool.Record(boss).z, 25600);
    EXPECT_EQ(pool.Record(boss).vz, 0);
}

TEST_F(ChaosMirage, ChaosFireByWindowAndDifficulty) {
    struct Case {
        int32_t difficult;
        int32_t age;
        int32_t type;
        int32_t bullets;
    };
    const Case cases[] = {
        {2, 40, kObjBullet, 2},          {2, 42, kObjBullet, 2},          {1, 44, kObjBullet, 0},
        {1, 42 + 1, kObjBullet, 0},      {1, 45, kObjBullet, 2},          {2, 880 + 32, kObjBullet, 32},
        {1, 960, kObjBullet, 32},        {2, 929, kObjBullet, 0},         {2, 1680, kObjFallingBullet, 1},
        {1, 1681, kObjFallingBullet, 0}, {1, 2080, kObjPatternBullet, 1}, {1, 2081, kObjBullet, 1},
        {1, 2082, kObjBullet, 0},        {2, 2081, kObjBullet, 1},        {2, 460, kObjBullet, 0},
    };
    const int32_t boss = Spawn(kObjChaosBoss);
    for (const Case& c : cases) {
        g_config.difficult = c.difficult;
        Keep({kObjChaosBoss});
        EnemyRecord& b = pool.Record(boss);
        b.age = c.age;
        b.x = 12000;
        b.y = 6000;
        b.z = 25600;
        b.vx = b.vy = b.vz = b.ax = b.az = 0;
        pool.ClearSounds();
        Frame();
        EXPECT_EQ(NewBullets(c.type), c.bullets) << c.difficult << " " << c.age;
        // The window of random bullets sets the fire flag in every frame.
        if (c.age >= 2080) {
            EXPECT_NE(std::count(pool.sounds.begin(), pool.sounds.end(), 12), 0) << c.age;
        }
    }
    // The loop point: 2440 goes back to 40 (41 after the frame).
    pool.Record(boss).age = 2440;
    Frame();
    EXPECT_EQ(pool.Record(boss).age, 41);
}

TEST_F(ChaosMirage, SatelliteWindowsAndLoop) {
    struct Case {
        int32_t difficult;
        int32_t state;
        int32_t age;
        int32_t bullets;
    };
    const Case cases[] = {
        {2, 7, 492, 2}, {2, 7, 493, 0}, {1, 0, 492, 0},  {1, 0, 580, 2},  {2, 0, 900, 2},
        {1, 0, 900, 2}, {1, 0, 960, 0}, {2, 0, 1280, 4}, {1, 0, 1280, 2}, {2, 0, 1290, 0},
    };
    const int32_t boss = Spawn(kObjChaosBoss);
    const int32_t sat = Indices(kObjChaosSatellite)[0];
    for (const Case& c : cases) {
        g_config.difficult = c.difficult;
        Keep({kObjChaosBoss, kObjChaosSatellite});
        pool.Record(boss).age = 3;  // before its own windows
        for (int32_t s : Indices(kObjChaosSatellite)) pool.Record(s).age = 5;
        pool.Record(sat).age = c.age;
        pool.Record(sat).state = c.state;
        Frame();
        EXPECT_EQ(NewBullets(kObjBullet), c.bullets) << c.state << " " << c.age;
    }
    // The boss and its satellites loop at 2440, both back to 40 (41 after the frame's ageing),
    // without firing in that frame.
    Keep({kObjChaosBoss, kObjChaosSatellite});
    pool.Record(boss).age = 2440;
    pool.Record(sat).age = 2440;
    Frame();
    EXPECT_EQ(pool.Record(boss).age, 41);
    EXPECT_EQ(pool.Record(sat).age, 41);
    EXPECT_EQ(NewBullets(kObjBullet) + NewBullets(kObjPatternBullet), 0);
}

TEST_F(ChaosMirage, ChaosDeathSatellitesReportAndEnd) {
    const int32_t boss = Spawn(kObjChaosBoss);
    for (int i = 0; i < 30; ++i) Frame();
    pool.Damage(boss, 0, 7000, 1);
    ASSERT_EQ(pool.Record(boss).type, kObjChaosBossDeath);
    g_console.Clear();
    FrameResult f = Frame();
    // The satellites turn in the next frame and scatter along their orbit places.
    EXPECT_EQ(CountType(kObjChaosSatellite), 0);
    EXPECT_EQ(CountType(kObjChaosSatelliteDeath), 8);
    EXPECT_EQ(f.timeDelta, 0);
    int32_t reportAge = -1;
    for (int32_t age = 1; age <= 260; ++age) {
        pool.ClearSounds();
        f = Frame();
        ASSERT_EQ(f.timeDelta, 0) << age;
        if (reportAge < 0 && g_console.pending > 0) reportAge = age;
        if (age == 235) {
            EXPECT_GE(std::count(pool.sounds.begin(), pool.sounds.end(), 5), 160);
        }
        if (age < 260) {
            ASSERT_GE(f.pressure, 0) << age;
        }
    }
    EXPECT_EQ(reportAge, 235);
    EXPECT_EQ(f.pressure, -200);
    EXPECT_EQ(pool.Record(boss).type, -1);
    EXPECT_EQ(Console(), (std::vector<std::string>{"Deamon deleted.", "Transfer Tarminal...", "........",
                                                   " Analyze Tracelog", "  in oder to know ZIV-MALTHEN.",
                                                   " Next Target -> Mirage Server."}));
    // The satellites are gone within 181 frames of their sequence.
    EXPECT_EQ(CountType(kObjChaosSatelliteDeath), 0);
}

TEST_F(ChaosMirage, SatelliteOfAMissingParentDiesInsteadOfReadingOutside) {
    EnemyRecord s = Scheduled(kObjChaosSatellite, 5000, 5000);
    s.param = 1 << 20;
    pool.AddRecord(s);
    Frame();
    EXPECT_EQ(CountType(kObjChaosSatelliteDeath), 1);
}

TEST_F(ChaosMirage, MiragePartsAndDiversByDifficulty) {
    for (int32_t difficult : {1, 2}) {
        g_config.difficult = difficult;
        pool.Init();
        const int32_t boss = Spawn(kObjMirageBoss);
        Frame();
        // The fixed parts come before the script runs and are drawn in the first frame.
        const auto fixed = Indices(kObjMirageFixedPart);
        ASSERT_EQ(fixed.size(), 3u);
        EXPECT_EQ(draw.WithPattern(1385).size(), 3u);
        // Below the field it has no circle.
        EXPECT_EQ(pool.Record(boss).y, 30000);
        pool.Record(boss).age = 240;
        pool.Record(boss).x = 12000;
        pool.Record(boss).y = 8000;
        Frame();
        const auto divers = Indices(kObjMirageDiver);
        ASSERT_EQ(divers.size(), difficult < 2 ? 4u : 8u) << difficult;
        std::vector<int32_t> speeds;
        for (int32_t d : divers) speeds.push_back(pool.Record(d).vx);
        EXPECT_EQ(speeds, difficult < 2 ? (std::vector<int32_t>{400, 200, 0, -200})
                                        : (std::vector<int32_t>{400, 300, 200, 100, 0, -100, -200, -300}));
    }
}

TEST_F(ChaosMirage, MirageLastPhaseByQuarterHitPoints) {
    struct Case {
        int32_t age;
        int32_t hp;
        int32_t after;  // age after the frame
    };
    const Case cases[] = {
        {650, 2500, 3001}, {650, 2501, 651}, {1200, 1000, 1201}, {1441, 1000, 3001}, {500, 2500, 3001},
    };
    const int32_t boss = Spawn(kObjMirageBoss);
    Frame();
    for (const Case& c : cases) {
        Keep({kObjMirageBoss, kObjMirageFixedPart});
        pool.Record(boss).age = c.age;
        pool.Record(boss).hp = c.hp;
        Frame();
        EXPECT_EQ(pool.Record(boss).age, c.after) << c.age << " " << c.hp;
    }
    // 3002 cancels the bullets in flight; the loop point 2480 goes back to 200.
    pool.Record(boss).hp = 10000;
    pool.Record(boss).age = 2480;
    Frame();
    EXPECT_EQ(pool.Record(boss).age, 201);
}

// scripts/stage_budget.py counts Mirage's fight by the boss's clock. The boss shows no hit circle
// in exactly the script's windows, those of its first round and, after its loop, those of the
// next; its age goes round the loop where the script's does; a quarter of its hit points sends it
// to its last phase in every frame but those the script holds back, and there it can be hit to
// the end.
TEST_F(ChaosMirage, MirageCanBeHitWhereTheBudgetScriptCountsIt) {
    const BudgetClock clock = MirageClockOfTheBudgetScript();
    ASSERT_FALSE(clock.windows.empty()) << "scripts/stage_budget.py has no MIRAGE_CLOCK windows";
    ASSERT_FALSE(clock.windowsAfterLoop.empty());
    ASSERT_GT(clock.loop.first, clock.hold.second);
    const int32_t boss = Spawn(kObjMirageBoss);
    const auto circled = [&] {
        for (int32_t k = 0; k < hits.enemyList->count; ++k)
            if (hits.enemyList->owner[k] == boss) return true;
        return false;
    };
    // Ages of each round whose circle the script has wrong.
    std::vector<int32_t> circleAtOdds[2];
    int32_t age = 0;  // the script's age of the boss
    for (int32_t round = 0; round == 0 || age <= clock.hold.second;) {
        ASSERT_EQ(pool.Record(boss).age, age) << "round " << round;
        Frame();
        const BudgetClock::Windows& windows = round == 0 ? clock.windows : clock.windowsAfterLoop;
        const bool outOfReach = std::any_of(windows.begin(), windows.end(), [age](const auto& w) {
            return w.first <= age && age <= w.second;
        });
        if (circled() == outOfReach) circleAtOdds[round].push_back(age);
        if (age == clock.loop.first) {
            age = clock.loop.second + 1;
            round = 1;
        } else {
            ++age;
        }
    }
    EXPECT_EQ(circleAtOdds[0], std::vector<int32_t>{});
    EXPECT_EQ(circleAtOdds[1], std::vector<int32_t>{});

    // Just after the second round's sweeps, where it stands, it goes to its last phase.
    pool.Record(boss).hp = pool.Record(boss).maxHp / 4;
    for (int32_t f = 0; f < 400; ++f) {
        Frame();
        ASSERT_TRUE(circled()) << "last phase, frame " << f;
        ASSERT_EQ(pool.Record(boss).age, clock.lastPhase + 1 + f);
    }
    for (const int32_t a : {clock.hold.first - 1, clock.hold.first, clock.hold.second, clock.hold.second + 1,
                            clock.loop.first}) {
        Keep({kObjMirageBoss, kObjMirageFixedPart});
        pool.Record(boss).age = a;
        Frame();
        const bool held = clock.hold.first <= a && a <= clock.hold.second;
        EXPECT_EQ(pool.Record(boss).age, held ? a + 1 : clock.lastPhase + 1) << "age " << a;
    }
}

TEST_F(ChaosMirage, MirageDeathReportWithoutFullStopAndParts) {
    const int32_t boss = Spawn(kObjMirageBoss);
    Frame();
    pool.Record(boss).age = 240;
    pool.Record(boss).x = 12000;
    pool.Record(boss).y = 8000;
    Frame();
    ASSERT_GT(CountType(kObjMirageDiver), 0);
    pool.Damage(boss, 0, 10000, 1);
    ASSERT_EQ(pool.Record(boss).type, kObjMirageBossDeath);
    g_console.Clear();
    pool.ClearSounds();
    FrameResult f = Frame();
    EXPECT_EQ(CountType(kObjMirageFixedPartDeath), 3);
    EXPECT_EQ(CountType(kObjMirageDiver), 0);
    EXPECT_GE(std::count(pool.sounds.begin(), pool.sounds.end(), 5), 1);
    for (int32_t age = 1; age <= 260; ++age) {
        f = Frame();
        ASSERT_EQ(f.timeDelta, 0) << age;
        if (age < 260) {
            ASSERT_EQ(g_console.pending, 0) << age;
        }
    }
    EXPECT_EQ(f.pressure, -200);
    EXPECT_EQ(Console().back(), " Next Target -> Mebius Server");
    EXPECT_EQ(Console().size(), 6u);
}

TEST_F(ChaosMirage, MidBossRepeatsWithdrawsWithoutKillAndDiesWithKill) {
    EnemyRecord m = Scheduled(kObjMirageMidBoss, 0, 0);
    m.hp = 3000;
    pool.AddRecord(m);
    const int32_t i = FindType(kObjMirageMidBoss);
    int32_t frames = 0;
    FrameResult f{};
    int32_t kills = 0;
    while (pool.Record(i).type == kObjMirageMidBoss && frames < 4000) {
        f = Frame();
        kills += f.kills;
        ++frames;
    }
    EXPECT_EQ(pool.Record(i).type, -1);
    EXPECT_GT(frames, 2900);
    EXPECT_LT(frames, 3100);
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(CountType(kObjMirageMidBossDeath), 0);

    // A line with state 1 gets no repeat.
    pool.Init();
    m.state = 1;
    pool.AddRecord(m);
    frames = 0;
    while (pool.Record(FindType(kObjMirageMidBoss) < 0 ? 0 : FindType(kObjMirageMidBoss)).type ==
               kObjMirageMidBoss &&
           frames < 4000)
        Frame(), ++frames;
    EXPECT_LT(frames, 1700);

    // Killed: a kill, NETDOWN time and no score; the sequence frees it after 141 frames.
    pool.Init();
    m.state = 0;
    pool.AddRecord(m);
    for (int k = 0; k < 200; ++k) Frame();
    const int32_t j = FindType(kObjMirageMidBoss);
    const FrameResult hit = pool.Damage(j, 0, 3000, 1);
    EXPECT_EQ(hit.kills, 1);
    EXPECT_EQ(hit.timeDelta, 250);
    EXPECT_EQ(hit.score, 10);  // the hit's own points only, no kill score
    ASSERT_EQ(pool.Record(j).type, kObjMirageMidBossDeath);
    int32_t seq = 0;
    while (pool.Record(j).type == kObjMirageMidBossDeath && seq < 300) {
        f = Frame();
        EXPECT_EQ(f.timeDelta, -25);
        EXPECT_GE(f.pressure, 0);
        ++seq;
    }
    EXPECT_EQ(seq, 141);
}

}  // namespace
