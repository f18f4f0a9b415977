// The shipped schedules of the later stages: each loads cleanly and, played against simple group
// bookkeeping, spawns exactly the enemies it was written to send, all of types its archive can show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/enemies/schedule.h"
#include "game/services/flag_class.h"

namespace {

std::filesystem::path StagesDir() {
    const char* env = std::getenv("VUMI_SOURCE_DIR");
    const std::filesystem::path root =
        env ? std::filesystem::path(env)
            : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    return root / "assets" / "stages";
}

using TypeCounts = std::map<int32_t, int32_t>;

struct Spawn {
    int32_t frame;
    EnemyRecord record;
};

// Plays frames 1 to limit - 1 as the stage would: the frame's spawns, then the group counters'
// tick. Grouped members die `life` frames after they appear; life 0: nobody is ever destroyed.
std::vector<Spawn> Play(VumiEnemyControl& schedule, int32_t limit, int32_t life) {
    VumiFlagClass flags;
    std::multimap<int32_t, int32_t> deaths;
    std::vector<Spawn> out;
    for (int32_t f = 1; f < limit; ++f) {
        for (auto it = deaths.find(f); it != deaths.end() && it->first == f; it = deaths.erase(it))
            flags.Decrement(it->second);
        EnemyRecord r{};
        std::vector<EnemyRecord> due;
        for (bool found = schedule.FirstSpawn(&r, f, flags.Counts(), flags.ClearedFrames()); found;
             found = schedule.NextSpawn(&r, f, flags.Counts(), flags.ClearedFrames()))
            due.push_back(r);
        for (const EnemyRecord& d : due) {
            out.push_back({f, d});
            if (d.group > 0) {
                flags.Increment(d.group);
                if (life > 0) deaths.emplace(f + life, d.group);
            }
        }
        flags.Tick();
    }
    return out;
}

TypeCounts CountTypes(const std::vector<Spawn>& spawns) {
    TypeCounts counts;
    for (const Spawn& s : spawns) ++counts[s.record.type];
    return counts;
}

struct StageCase {
    const char* file;
    int32_t limit;            // schedule spawns run while 0 < frame < limit
    std::set<int32_t> types;  // what the stage's archive can show
    TypeCounts untouched;     // nobody destroyed
    TypeCounts cleared;       // every grouped member destroyed 60 frames after it appears
    int32_t quietFrom;        // nothing spawns from here to limit - 1 (the warning, or Roam's end)
    int32_t quietTo;
};

// From the archives' written choice of enemy types.
const std::set<int32_t> kNoseUp = {53, 55, 58, 59, 73, 75, 76, 77, 89, 90, 124};

std::set<int32_t> Join(std::set<int32_t> a, const std::set<int32_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

const std::vector<StageCase>& Cases() {
    static const std::vector<StageCase> cases = {
        {"Stage1.ves",
         5000,
         {91, 72, 79, 80, 117, 116},
         {{72, 24}, {79, 11}, {80, 11}, {91, 32}, {116, 21}, {117, 25}},
         {{72, 24}, {79, 11}, {80, 11}, {91, 41}, {116, 21}, {117, 25}},
         4700,
         4999},
        {"Stage2.ves",
         8000,
         Join({120, 125, 71, 121, 122, 123, 74, 81, 86, 87, 78, 88, 91, 1025}, kNoseUp),
         {{53, 2},   {55, 6},   {59, 3},  {71, 20}, {74, 20}, {75, 6},  {76, 3}, {77, 3},
          {78, 4},   {81, 7},   {87, 6},  {88, 3},  {89, 3},  {90, 12}, {91, 7}, {120, 10},
          {121, 22}, {122, 18}, {123, 6}, {124, 3}, {125, 8}, {1025, 1}},
         {{53, 2},   {55, 6},   {59, 3},   {71, 20}, {74, 20}, {75, 6},  {76, 3},  {77, 3},
          {78, 4},   {81, 7},   {86, 4},   {87, 6},  {88, 3},  {89, 3},  {90, 12}, {91, 7},
          {120, 13}, {121, 22}, {122, 18}, {123, 6}, {124, 3}, {125, 8}, {1025, 1}},
         6960,
         7399},
        {"Stage3.ves",
         10000,
         Join({3, 4, 5, 6, 52, 56, 64, 51, 54, 57, 1035}, kNoseUp),
         {{3, 54},  {4, 36},  {5, 26},  {6, 8},   {51, 36},  {52, 44}, {53, 6},  {54, 47},
          {55, 36}, {56, 34}, {57, 21}, {58, 28}, {59, 6},   {64, 12}, {73, 22}, {75, 6},
          {76, 6},  {77, 22}, {89, 24}, {90, 24}, {124, 24}, {1035, 1}},
         {{3, 60},  {4, 36},  {5, 26},  {6, 8},   {51, 36},  {52, 44}, {53, 6},  {54, 50},
          {55, 36}, {56, 34}, {57, 21}, {58, 28}, {59, 6},   {64, 12}, {73, 22}, {75, 6},
          {76, 6},  {77, 22}, {89, 24}, {90, 24}, {124, 24}, {1035, 1}},
         9720,
         9999},
        {"Stage4.ves",
         7200,
         Join({120, 125, 71, 121, 122, 123, 91, 70, 85, 1040, 1041, 1042}, kNoseUp),
         {{53, 4},   {55, 21},  {59, 10},  {70, 3},   {71, 10},  {75, 16},  {76, 6},
          {77, 16},  {85, 4},   {89, 22},  {90, 24},  {91, 23},  {120, 15}, {121, 5},
          {122, 21}, {123, 20}, {124, 11}, {125, 17}, {1040, 1}, {1041, 1}, {1042, 1}},
         {{53, 4},   {55, 21},  {59, 10},  {70, 3},   {71, 10},  {75, 16},  {76, 6},
          {77, 16},  {85, 4},   {89, 22},  {90, 24},  {91, 28},  {120, 18}, {121, 8},
          {122, 21}, {123, 23}, {124, 11}, {125, 17}, {1040, 1}, {1041, 1}, {1042, 1}},
         6700,
         7199},
        {"Stage6.ves",
         1600,
         Join({21, 24, 25, 28, 26, 27, 33, 31, 32, 74, 81, 86, 87, 78, 88, 91, 72, 79, 80, 70, 85}, kNoseUp),
         {{21, 10}, {24, 10}, {25, 4}, {26, 3}, {27, 3}, {28, 4}, {31, 7}, {32, 11}, {33, 9}},
         {{21, 10}, {24, 10}, {25, 4}, {26, 3}, {27, 3}, {28, 4}, {32, 11}, {33, 13}},
         1570,
         1599},
    };
    return cases;
}

class ShippedSchedule : public ::testing::TestWithParam<StageCase> {
protected:
    void SetUp() override {
        path = (StagesDir() / GetParam().file).string();
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        ASSERT_TRUE(schedule.Load(path.c_str())) << path;
    }
    std::string path;
    VumiEnemyControl schedule;
};

TEST_P(ShippedSchedule, LoadsWholeWithWellFormedLines) {
    EXPECT_GT(schedule.lineCount, 0);
    EXPECT_LT(schedule.lineCount, VumiEnemyControl::kMaxLines) << "the file would be cut off";
    int32_t spawnLines = 0;
    int32_t windows = 0;
    for (int32_t i = 0; i < schedule.lineCount; ++i) {
        const ScheduleCommand& c = schedule.commands[i];
        switch (c.letter) {
            case 'T':
                ++spawnLines;
                EXPECT_GT(c.numbers[0], 0) << "line " << i + 1 << ": frame 0 never spawns";
                EXPECT_LT(c.numbers[0], GetParam().limit) << "line " << i + 1;
                break;
            case 'R':
            case 'N':
            case 'F':
                ++spawnLines;
                EXPECT_GE(c.numbers[0], 1) << "line " << i + 1;
                EXPECT_LE(c.numbers[0], 255) << "line " << i + 1;
                break;
            case 'S':
                ++windows;
                EXPECT_LE(c.numbers[0], c.numbers[1]) << "line " << i + 1;
                break;
            case 'E':
                --windows;
                break;
            default:
                break;
        }
        EXPECT_GE(windows, 0) << "line " << i + 1;
    }
    EXPECT_EQ(windows, 0) << "every window is closed";
    EXPECT_EQ(schedule.spawnCount, spawnLines);
}

TEST_P(ShippedSchedule, SpawnsWhatItSaysWhetherOrNotGroupsAreCleared) {
    const StageCase& c = GetParam();
    EXPECT_EQ(CountTypes(Play(schedule, c.limit, 0)), c.untouched);
    EXPECT_EQ(CountTypes(Play(schedule, c.limit, 60)), c.cleared);
}

TEST_P(ShippedSchedule, SendsOnlyTypesItsArchiveShowsAndInsideTheField) {
    const StageCase& c = GetParam();
    for (int32_t life : {0, 60}) {
        for (const Spawn& s : Play(schedule, c.limit, life)) {
            EXPECT_TRUE(c.types.count(s.record.type)) << "type " << s.record.type << " on frame " << s.frame;
            // The field test frees anything outside -10000..30000 at once.
            EXPECT_GE(s.record.x, -10000);
            EXPECT_LE(s.record.x, 30000);
            EXPECT_GE(s.record.y, -10000);
            EXPECT_LE(s.record.y, 30000);
            EXPECT_GT(s.record.hp, 0) << "type " << s.record.type << " on frame " << s.frame;
            EXPECT_GE(s.record.state, 0) << "a negative state would carry into the angle";
        }
    }
}

TEST_P(ShippedSchedule, LeavesTheFieldClearBeforeTheEnd) {
    const StageCase& c = GetParam();
    for (int32_t life : {0, 60}) {
        for (const Spawn& s : Play(schedule, c.limit, life)) {
            EXPECT_FALSE(s.frame >= c.quietFrom && s.frame <= c.quietTo)
                << "type " << s.record.type << " on frame " << s.frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, ShippedSchedule, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StageCase>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// Mirage's schedule runs on through its boss fight: it must stay a trickle there.
TEST(MirageSchedule, StaysLightDuringTheBossFight) {
    VumiEnemyControl schedule;
    ASSERT_TRUE(schedule.Load((StagesDir() / "Stage2.ves").string().c_str()));
    int32_t during = 0;
    for (const Spawn& s : Play(schedule, 8000, 0)) during += s.frame >= 7200;
    EXPECT_GT(during, 0);
    EXPECT_LE(during, 6);
}

// Eschatology's scenery changes only when groups 1, 2 and 3 are wiped out: each is one ring
// guardian, which cannot leave the field, so each group can be cleared and clears in time.
TEST(EschatologySchedule, GroupsOneToThreeAreSingleRingGuardians) {
    VumiEnemyControl schedule;
    ASSERT_TRUE(schedule.Load((StagesDir() / "Stage4.ves").string().c_str()));
    std::map<int32_t, std::vector<Spawn>> byGroup;
    for (const Spawn& s : Play(schedule, 7200, 0)) byGroup[s.record.group].push_back(s);
    for (int32_t g : {1, 2, 3}) {
        ASSERT_EQ(byGroup[g].size(), 1u) << "group " << g;
        const Spawn& s = byGroup[g].front();
        EXPECT_EQ(s.record.type, 1039 + g);
        EXPECT_EQ(s.record.z, 25600);
        // A guardian destroys itself at age 2000 at the latest; 200 frames later the check fires,
        // which must still fall before the boss of the stage comes at 7440.
        EXPECT_LE(s.frame + 2000 + 200, 7440) << "group " << g;
    }
    EXPECT_EQ(byGroup.size(), 4u) << "no other groups than 1 to 3 (and none)";
}

// The guardians stand on one spot: each must be gone, death sequence and all, before the next
// appears, even when none is shot down; the rows that need a guardian's group fall in its life.
TEST(EschatologySchedule, EachRingGuardianHasTheFieldToItself) {
    constexpr int32_t kAlive = 2000;  // it destroys itself at this age
    constexpr int32_t kDying = 221;   // frames of its death sequence
    VumiEnemyControl schedule;
    ASSERT_TRUE(schedule.Load((StagesDir() / "Stage4.ves").string().c_str()));
    std::vector<Spawn> guardians;
    std::map<int32_t, std::vector<int32_t>> rowFrames;  // group: frames of the rows it holds back
    for (const Spawn& s : Play(schedule, 7200, 0)) {
        if (s.record.type >= 1040 && s.record.type <= 1042) guardians.push_back(s);
    }
    for (const ScheduleCommand& c : schedule.commands) {
        if (c.letter == 'R') rowFrames[c.numbers[0]].push_back(c.numbers[1]);
    }
    ASSERT_EQ(guardians.size(), 3u);
    for (size_t i = 0; i < guardians.size(); ++i) {
        const Spawn& g = guardians[i];
        EXPECT_EQ(g.record.type, 1040 + static_cast<int32_t>(i));
        if (i > 0) {
            EXPECT_GE(g.frame, guardians[i - 1].frame + kAlive + kDying) << "type " << g.record.type;
        }
        for (int32_t f : rowFrames[g.record.group]) {
            EXPECT_GT(f, g.frame) << "group " << g.record.group;
            EXPECT_LT(f, g.frame + kAlive) << "group " << g.record.group;
        }
    }
}

}  // namespace
