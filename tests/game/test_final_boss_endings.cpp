// The whole game played to the two endings of the final boss: Eschatology on a hard setting,
// entered through relogin, its fight with the final boss ended by the ship's shots or by flying
// into the boss, the ending sequence played, then the ranking and the title again.
//
// The run is shortened where the rest of the game is not in question: the stage jumps to where
// the end of its first boss fight sends it, and the final boss starts in its last form.
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/scenes/management.h"
#include "game/scenes/title.h"
#include "game/scenes/to_be_continued.h"
#include "game/services/ranking.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "game_run_fixture.h"
#include "platform/keys.h"
#include "settings/config.h"

namespace {

// Past the first boss (its end moves the frame number to 39390) and the lead-in on a hard
// setting: the final boss's music comes at 39950, the boss at 40000.
constexpr int32_t kBeforeTheFinalBoss = 39940;
constexpr int32_t kAfterTheFirstBoss = 39390;

struct EndingCase {
    const char* name;
    const char* difficulty;  // the settings' lines that choose it
    int32_t skipTo;          // the stage's frame number from its second frame on
    bool touch;              // fly into the final boss instead of shooting it
    bool longFight;          // the fight lasts until the frame number has counted past both end frames
    int32_t fightEndFrame;   // where the final boss's end moves the frame number; 0: no such boss
    int32_t endingState;
    int8_t variant;
    int32_t lastFrame;  // the sequence's last frame
    uint64_t achievement;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

struct Observed {
    std::vector<int32_t> states;  // each state the window passed through, in order
    int32_t jumpedTo = 0;         // the stage's frame number after the fight's end
    int32_t foughtPast = 0;       // the last stage frame past 100000 with the boss alive
    uint64_t achievementsInTheFight = 0;
    bool bossStoodInItsLastForm = false;
    int64_t scoreAtTheEnd = -1;
    int8_t variant = -1;
    int32_t sequenceFrames = 0;  // frames of the sequence seen before it ended
    uint64_t achievements = 0;
    bool runInTheRanking = false;  // a record of the run's name, area and score
};

class FinalBossEndings : public GameRunFixture, public ::testing::WithParamInterface<EndingCase> {
protected:
    static constexpr int32_t kSequenceSkip = 40;  // frames of the sequence actually played

    // Arrow keys that close on (x, y).
    static void Steer(const VumiPlayer& ship, int32_t x, int32_t y) {
        constexpr int32_t kDeadZone = 200;
        Key(plat::vk::Left, ship.x > x + kDeadZone);
        Key(plat::vk::Right, ship.x < x - kDeadZone);
        Key(plat::vk::Up, ship.y > y + kDeadZone);
        Key(plat::vk::Down, ship.y < y - kDeadZone);
    }

    static int32_t FindBoss(const VumiEnemy& pool, int32_t type) {
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == type) return i;
        return -1;
    }

    Observed Play(const EndingCase& c) {
        {
            std::ofstream config(workDir / "Config.inf");
            config << c.difficulty << "SOUND=0\nBGM=0\n";
        }
        Observed seen;
        bool continueSet = false;
        bool jumped = false;
        bool bossSet = false;
        bool sequenceSkipped = false;
        bool rankingSkipped = false;
        int32_t expectedFrame = -1;  // the stage's frame number on the next frame without a jump
        Run(
            [&](VumiWindow& w, int64_t n) {
                if (seen.states.empty() || seen.states.back() != w.state) seen.states.push_back(w.state);
                if (!continueSet) {
                    // The settings are read by now; relogin continues at Eschatology's index.
                    g_config.continueStage = 4;
                    continueSet = true;
                }
                switch (w.state) {
                    case kStateTitle:
                        if (seen.variant >= 0) {
                            // Back at the title after the ending.
                            const VumiRanking& ranking = *w.management->ranking;
                            seen.achievements = ranking.achievements;
                            for (int32_t i = 0; i < ranking.count; ++i) {
                                const RankingRecord& r = ranking.records[i];
                                seen.runInTheRanking |= std::string(r.NameText().data()) == "AAA" &&
                                                        r.area == 4 && r.score == seen.scoreAtTheEnd;
                            }
                            return true;
                        }
                        w.title->cursor = 1;
                        [[fallthrough]];
                    case kStateLogin:
                    case kStateChoice:
                        Key('Z', n % 2 == 0);
                        return false;
                    case kStateStage:
                        break;
                    case kStateEndingBossTouched:
                    case kStateEndingBossShotDown:
                    case kStateEndingFirstBoss:
                        // The run's score as it was recorded, before the ending clears it.
                        seen.scoreAtTheEnd = w.management->score;
                        return false;
                    case kStateSequence: {
                        VumiToBeContinued& sequence = *w.management->toBeContinued;
                        seen.variant = sequence.variant;
                        ++seen.sequenceFrames;
                        if (!sequenceSkipped) {
                            sequence.frame = c.lastFrame - kSequenceSkip;
                            sequenceSkipped = true;
                        }
                        return false;
                    }
                    case kStateRanking:
                        if (!rankingSkipped) {
                            // The ranking after a run returns to the title at its frame 440.
                            w.management->ranking->screenFrame = 430;
                            rankingSkipped = true;
                        }
                        return false;
                    default:
                        return false;
                }
                VumiStage& stage = *w.stage;
                if (stage.stageCode != kCodeEschatology || !stage.player || !stage.enemy) return false;
                if (!jumped) {
                    // Where the end of the first boss's fight moves the stage, and a little on.
                    stage.frame = c.skipTo;
                    stage.fightEndFrame = kAfterTheFirstBoss;
                    jumped = true;
                    expectedFrame = stage.frame + 1;
                    return false;
                }
                if (stage.frame != expectedFrame && seen.jumpedTo == 0) seen.jumpedTo = stage.frame;
                VumiEnemy& pool = *stage.enemy;
                const int32_t index = FindBoss(pool, kObjFinalBoss);
                const VumiPlayer& ship = *stage.player;
                if (index >= 0 && c.longFight && stage.frame > 100000) {
                    seen.foughtPast = stage.frame;
                    seen.achievementsInTheFight |= w.management->ranking->achievements;
                }
                if (index >= 0 && c.longFight && seen.foughtPast < 100040) {
                    // The boss out of reach of the shots while the frame number counts on over each
                    // end frame; 1000 frames of a fight take the place of the 40000 between them.
                    if (stage.frame == 40500) stage.frame = 79500;
                    if (stage.frame == 80500) stage.frame = 99500;
                    expectedFrame = stage.frame + 1;
                    for (int key : {plat::vk::Left, plat::vk::Right, plat::vk::Up, int('Z')}) Key(key, false);
                    Key(plat::vk::Down, true);
                    return false;
                }
                expectedFrame = stage.frame + 1;
                if (index < 0) {
                    for (int key : {plat::vk::Left, plat::vk::Right, plat::vk::Up, plat::vk::Down, int('Z')})
                        Key(key, false);
                    return false;
                }
                EnemyRecord& boss = pool.Record(index);
                if (!bossSet) {
                    // Past its banner, in its last form, close to being shot down.
                    boss.age = 1000;
                    boss.counter = 30000;
                    boss.hp = 300;
                    bossSet = true;
                }
                if (boss.counter > 30000 && boss.counter <= 40000) seen.bossStoodInItsLastForm = true;
                if (c.touch) {
                    Key('Z', false);
                    Steer(ship, boss.x, boss.y);
                } else {
                    Key('Z', true);
                    Steer(ship, boss.x, boss.y + 6000);
                }
                return false;
            },
            8000);
        return seen;
    }
};

TEST_P(FinalBossEndings, TheFightEndsTheStageAndItsEndingLeadsBackToTheTitleAndTheRanking) {
    const EndingCase& c = GetParam();
    const Observed seen = Play(c);
    const bool finalBoss = c.fightEndFrame != 0;
    EXPECT_EQ(seen.bossStoodInItsLastForm, finalBoss);
    // The stage's script saw the fight's end in the frame it came and moved its frame number.
    EXPECT_EQ(seen.jumpedTo, finalBoss ? c.fightEndFrame + 1 : 0);
    auto at = [&](int32_t state) {
        for (size_t i = 0; i < seen.states.size(); ++i)
            if (seen.states[i] == state) return static_cast<int32_t>(i);
        return -1;
    };
    const int32_t stage = at(kStateStage);
    ASSERT_GE(stage, 0);
    // The stage gives way to the ending, the ending to the ranking, the ranking to the title.
    const std::vector<int32_t> after(seen.states.begin() + stage, seen.states.end());
    EXPECT_EQ(after, (std::vector<int32_t>{kStateStage, c.endingState, kStateSequence, kStateRankingEntry,
                                           kStateRanking, kStateTitleEntry, kStateTitle}));
    EXPECT_EQ(seen.variant, c.variant);
    // The sequence ran to its last frame: the frames left after the skip, and that one.
    EXPECT_EQ(seen.sequenceFrames, kSequenceSkip + 1);
    // The ranking holds the run, with the ending's achievement.
    EXPECT_GE(seen.scoreAtTheEnd, 0);
    EXPECT_TRUE(seen.runInTheRanking);
    EXPECT_EQ(seen.achievements & 0xE0, c.achievement);
    if (c.longFight) {
        EXPECT_GE(seen.foughtPast, 100040) << "the fight went on over both end frames";
        EXPECT_EQ(seen.achievementsInTheFight & 0xE0, 0u);
    }
}

// A hard custom setting whose hits cost little, so the ship lasts the fight.
constexpr const char* kHard = "DIFFICULT=5\nDAMAGE=1\nMALTHENWAVE=1000\nCUBE=7500\nNETDOWN=2000\n";

const EndingCase kCases[] = {
    {"ShotDown", kHard, kBeforeTheFinalBoss, false, false, 79600, kStateEndingBossShotDown, 9,
     VumiToBeContinued::kLastFrame9, 0x40},
    {"Touched", kHard, kBeforeTheFinalBoss, true, false, 99600, kStateEndingBossTouched, 12,
     VumiToBeContinued::kLastFrame12, 0x80},
    // The fight with the final boss goes on while the frame number counts past 80000 and 100000;
    // then the boss is shot down, and its ending is that of a short fight.
    {"LongFightShotDown", kHard, kBeforeTheFinalBoss, false, true, 79600, kStateEndingBossShotDown, 9,
     VumiToBeContinued::kLastFrame9, 0x40},
    {"LongFightTouched", kHard, kBeforeTheFinalBoss, true, true, 99600, kStateEndingBossTouched, 12,
     VumiToBeContinued::kLastFrame12, 0x80},
    // On an easy setting the stage ends at its frame 39700, without the final boss.
    {"Easy", "DIFFICULT=1\n", kAfterTheFirstBoss, false, false, 0, kStateEndingFirstBoss, 6,
     VumiToBeContinued::kLastFrame6, 0x20},
};

INSTANTIATE_TEST_SUITE_P(Endings, FinalBossEndings, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

}  // namespace
