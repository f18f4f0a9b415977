// The game state machine: transitions, results of the scenes, the demo order and the records.
#include <cstring>
#include <fstream>
#include <map>

#include "game/enemies/enemy.h"
#include "game/scenes/management.h"
#include "game/scenes/player_select.h"
#include "game/scenes/title.h"
#include "game/services/ranking.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "game_run_fixture.h"
#include "settings/config.h"

namespace {

using StateMachineTest = GameRunFixture;

// Runs the game with a callback that gets the window and the frame number after each frame;
// returning true ends the run, and the last argument of Run limits its length. Some tests watch
// the states change by themselves and note each Change, others push the window along by
// overwriting its state and counters. The table tests wait for the title and then call the result
// handlers directly, several cases within one callback. Title and stage are raw pointers of the
// window, so a test that replaces one deletes the old one first.
struct Change {
    int64_t frame;
    int32_t state;
};

TEST_F(StateMachineTest, IdleTitleShowsTheRankingThenTheOriginDemoThenTheTitleAgain) {
    std::vector<Change> changes;
    // No state has this value, so the state of the first frame is noted as a change too.
    int32_t last = -1;
    int8_t demoIndex = -1;
    int8_t demoFlag = 0;
    int32_t demoStageCode = -1;
    Run(
        [&](VumiWindow& w, int64_t n) {
            if (w.state != last) changes.push_back({n, w.state});
            last = w.state;
            if (w.state == kStateStage && w.demoFlag) {
                demoIndex = w.demoIndex;
                demoFlag = w.demoFlag;
                demoStageCode = w.stage->stageCode;
            }
            // The first title is the third change, so the size test lets it pass. The run stops at
            // the second title, by which time the title entry at index 9 has been noted.
            return changes.size() >= 9 && w.state == kStateTitle;
        },
        6000);
    // Title from frame 3; 720 BIOS frames, 10 boot frames, 800 idle menu frames and 80 leaving
    // frames end the title at frame 1613; the ranking then runs 441 frames from 500 to 940.
    ASSERT_GE(changes.size(), 9u);
    EXPECT_EQ(changes[0].state, kStateSplashInit);
    EXPECT_EQ(changes[1].state, kStateTitleEntry);
    EXPECT_EQ(changes[2].frame, 3);
    EXPECT_EQ(changes[2].state, kStateTitle);
    EXPECT_EQ(changes[3].frame, 1613);
    EXPECT_EQ(changes[3].state, kStateRankingEntry);
    EXPECT_EQ(changes[4].frame, 1614);
    EXPECT_EQ(changes[4].state, kStateRanking);
    // Frame 1614 is already the first of the 441 ranking frames, so the last one is 1614 + 440 =
    // 2054.
    EXPECT_EQ(changes[5].frame, 2054);
    EXPECT_EQ(changes[5].state, kStateStageEntry);
    EXPECT_EQ(changes[6].frame, 2055);
    EXPECT_EQ(changes[6].state, kStateStage);
    // The demo plays its full length, then the ranking from 0 returns to the title at 440.
    EXPECT_EQ(changes[7].state, kStateRankingEntry);
    // Allows one frame either way around a demo of 2000 frames.
    EXPECT_GE(changes[7].frame - changes[6].frame, 1999);
    EXPECT_LE(changes[7].frame - changes[6].frame, 2001);
    EXPECT_EQ(changes[8].state, kStateRanking);
    // The check above covers indexes up to 8; index 9 is read next.
    ASSERT_GE(changes.size(), 10u);
    EXPECT_EQ(changes[9].state, kStateTitleEntry);
    EXPECT_EQ(changes[9].frame - changes[8].frame, 440);
    EXPECT_EQ(demoIndex, 0);
    EXPECT_EQ(demoFlag, 1);
    EXPECT_EQ(demoStageCode, kCodeOrigin);
}

TEST_F(StateMachineTest, DemosFollowTheStageOrderAndAMissingReplayEndsLikeAFinishedDemo) {
    std::vector<int8_t> indexes;
    std::vector<int32_t> codes;
    int8_t lastIndex = -1;
    bool codePending = false;
    Run(
        [&](VumiWindow& w, int64_t) {
            if (w.state == kStateTitle) {
                // Straight to the end of an idle ranking: the next frame starts the next demo.
                delete w.title;
                // The title has just been deleted, so the pointer must not stay behind for the
                // window to use.
                w.title = nullptr;
                w.state = kStateRanking;
            }
            // The stage of a demo is made on the frame after its index is chosen.
            if (codePending && w.stage) codes.push_back(w.stage->stageCode);
            // Cleared even when no stage was there. A demo without a stage then leaves a gap
            // between codes and indexes, instead of taking the code of a later stage.
            codePending = false;
            // Stands after the reading of the code on purpose: the flag set here takes effect on
            // the next callback, when the stage exists.
            if (w.demoIndex != lastIndex) {
                lastIndex = w.demoIndex;
                indexes.push_back(w.demoIndex);
                codePending = true;
            }
            // The fifth code is needed to see the order start over.
            if (codes.size() == 5) return true;
            // Each demo is ended at once, as a finished one ends.
            if (w.state == kStateStage && w.demoFlag) w.StageResult(kStageDemoOver);
            // Puts each ranking on its last frame, so that the five demos fit into the 400 frames
            // of this run.
            if (w.state == kStateRanking || w.state == kStateRankingEntry)
                w.management->ranking->screenFrame = 940;
            return false;
        },
        400);
    // The index jumps from 2 to 6, which stands for Roam, and then returns to 0.
    EXPECT_EQ(indexes, (std::vector<int8_t>{0, 1, 2, 6, 0}));
    EXPECT_EQ(codes, (std::vector<int32_t>{kCodeOrigin, kCodeChaos, kCodeMirage, kCodeRoam, kCodeOrigin}));
}

TEST_F(StateMachineTest, DemoWithoutAReplayFileGoesToTheRankingInsteadOfPlaying) {
    // The file must be gone before Run starts, and it is removed from the working directory of
    // this test.
    std::filesystem::remove(workDir / "data" / "Demo0.rep");
    int64_t stageFrames = 0;
    int32_t rankingFrame = -1;
    Run(
        [&](VumiWindow& w, int64_t) {
            if (w.state == kStateTitle) {
                delete w.title;
                w.title = nullptr;
                w.state = kStateRanking;
                // Set once, on the way out of the title. The ranking that follows the missing demo
                // keeps its own count, which is what the test reads.
                w.management->ranking->screenFrame = 940;
            } else if (w.state == kStateStage) {
                // demoFlag tells the ranking reached through a demo from the one forced above.
                ++stageFrames;
            } else if (w.state == kStateRanking && w.demoFlag) {
                rankingFrame = w.management->ranking->screenFrame;
                return true;
            }
            return false;
        },
        100);
    EXPECT_EQ(stageFrames, 0) << "no frame of the missing demo is played live";
    // The value is read after one frame has run, so a start from 0 shows as 1.
    EXPECT_EQ(rankingFrame, 1) << "the ranking starts from 0, as after a finished demo";
}

struct StageCase {
    int32_t result;
    int32_t state;      // state after the result
    int32_t stageCode;  // stage code after it
    bool recorded;      // a ranking record was inserted
    // Covers just the three ending bits; 0 means that none of them may be set.
    uint64_t bit;       // achievement bit set
};

TEST_F(StateMachineTest, StageResultsAsTheTableGivesThem) {
    const StageCase cases[] = {
        {kStageGoesOn, kStateStage, kCodeOrigin, false, 0},
        {kStageToOriginResult, kStateStage, kCodeOriginResult, false, 0},
        {kStageToChaosResult, kStateStage, kCodeChaosResult, false, 0},
        {kStageToEschatologyResult, kStateStage, kCodeEschatologyResult, false, 0},
        {kStageLoopsOff, kStateStage, kCodeOrigin, false, 0},
        {kStageDisconnected, kStateStage, kCodeRoam, false, 0},
        {kStageToBeContinued, kStateToBeContinuedEntry, kCodeOrigin, false, 0},
        {kStageEndingBossTouched, kStateEndingBossTouched, kCodeOrigin, true, 0x80},
        {kStageEndingBossShotDown, kStateEndingBossShotDown, kCodeOrigin, true, 0x40},
        {kStageEndingFirstBoss, kStateEndingFirstBoss, kCodeOrigin, true, 0x20},
        {kStageRoamOver, kStateToBeContinuedEntry, kCodeOrigin, true, 0},
        {kStageDemoOver, kStateRankingEntry, kCodeOrigin, false, 0},
        {kStageAborted, kStateTitleEntry, kCodeOrigin, false, 0},
        {kStageShipDestroyed, kStateGameOverEntry, kCodeOrigin, true, 0},
    };
    // Four bytes, so that the terminating zero is copied along with the name.
    std::memcpy(g_loginName, "QWX", 4);
    Run(
        [&](VumiWindow& w, int64_t) {
            if (w.state != kStateTitle) return false;
            VumiRanking* ranking = w.management->ranking;
            for (const StageCase& c : cases) {
                SCOPED_TRACE(c.result);
                delete w.stage;
                w.stage = new VumiStage(1, w.management, kCodeOrigin, VumiStage::kReplayOff);
                // Frame 77, pendingSet -1 and screenFrame 123 are values no case expects
                // afterwards, so a reset to 0 or a newly chosen set cannot be mistaken for what
                // was there before.
                w.stage->frame = 77;
                w.state = kStateStage;
                w.pendingSet = -1;
                w.management->player->weapon = 1;
                // The score identifies the case in the record. It also has to beat the records
                // already inserted, so the recorded cases must stay in rising order of their
                // result values; otherwise an earlier one would remain on top.
                w.management->score = 1000000000LL + c.result;
                ranking->achievements = 0;
                ranking->screenFrame = 123;
                const int32_t count = ranking->count;
                w.StageResult(c.result);
                EXPECT_EQ(w.state, c.state);
                EXPECT_EQ(w.stage->stageCode, c.stageCode);
                EXPECT_EQ(ranking->count, count + (c.recorded ? 1 : 0));
                // The mask 0xE0 keeps bits 5 to 7, which are 0x20, 0x40 and 0x80. Other
                // achievements set by the same call are left out of the comparison.
                EXPECT_EQ(ranking->achievements & 0xE0, c.bit);
                // These four results put the same stage object on another code, so its frame count
                // must start again. For the other results the frame is not checked.
                if (c.result == kStageToOriginResult || c.result == kStageToChaosResult ||
                    c.result == kStageToEschatologyResult || c.result == kStageDisconnected) {
                    EXPECT_EQ(w.stage->frame, 0);
                }
                if (c.result == kStageDisconnected) {
                    EXPECT_EQ(w.pendingSet, 7);
                }
                if (c.result == kStageDemoOver) {
                    EXPECT_EQ(ranking->screenFrame, 0);
                }
                if (c.recorded) {
                    // The best run is on top: its bytes as the record lays them out.
                    const RankingRecord& top = ranking->records[0];
                    EXPECT_STREQ(top.NameText().data(), "QWX");
                    // Area 0 belongs to the Origin code, which the stage still has when the run is
                    // recorded.
                    EXPECT_EQ(top.area, 0);
                    EXPECT_EQ(top.playerType, 1);
                    EXPECT_EQ(top.weapon, 1);
                    EXPECT_EQ(top.score, 1000000000LL + c.result);
                }
            }
            return true;
        },
        100);
}

TEST_F(StateMachineTest, RecordedAreaFollowsTheStageCode) {
    // A result screen counts as the area after the stage just finished: Origin's result gives 1
    // like Chaos itself, and Mebius' result gives 4 like Eschatology.
    const std::pair<int32_t, int8_t> cases[] = {
        {kCodeOrigin, 0},      {kCodeOriginResult, 1},      {kCodeChaos, 1}, {kCodeMebiusResult, 4},
        {kCodeEschatology, 4}, {kCodeEschatologyResult, 5}, {kCodeRoam, 6}};
    Run(
        [&](VumiWindow& w, int64_t) {
            if (w.state != kStateTitle) return false;
            for (const auto& [code, area] : cases) {
                delete w.stage;
                w.stage = new VumiStage(0, w.management, code, VumiStage::kReplayOff);
                // Each case must come out on top, as records[0] is read below. A code lower than
                // an earlier one would leave the old record there, and its area would be compared
                // instead.
                w.management->score = 5000000000000LL + code;
                w.RecordRun();
                EXPECT_EQ(w.management->ranking->records[0].area, area) << code;
            }
            return true;
        },
        100);
}

TEST_F(StateMachineTest, TitleResultsLeadWhereTheyShould) {
    const std::pair<int32_t, int32_t> cases[] = {
        {kTitleLogin, kStateSelectEntry}, {kTitleRelogin, kStateSelectEntry},
        {kTitleConfig, kStateConfigMenu}, {kTitleSyslog, kStateSystemLog},
        {kTitleIdle, kStateRankingEntry}, {kTitleRunning, kStateTitle},
    };
    Run(
        [&](VumiWindow& w, int64_t) {
            if (w.state != kStateTitle) return false;
            for (const auto& [result, next] : cases) {
                SCOPED_TRACE(result);
                // A value other than 0, so the check below can tell a plain login, which resets
                // it, from a relogin, which keeps it.
                g_config.continueStage = 3;
                // Every result except kTitleRunning deletes the title and leaves the pointer null,
                // so the next case needs a new one.
                if (!w.title) w.title = new VumiTitle(w.management);
                w.state = kStateTitle;
                w.TitleResult(result);
                EXPECT_EQ(w.state, next);
                EXPECT_EQ(w.title == nullptr, result != kTitleRunning);
                EXPECT_EQ(g_config.continueStage, result == kTitleLogin ? 0 : 3);
                if (result == kTitleIdle) {
                    // Starting at 500 makes the idle ranking run on to 940, where a demo follows.
                    // After a finished demo it starts at 0 and returns to the title at 440.
                    EXPECT_EQ(w.management->ranking->screenFrame, 500);
                }
            }
            return true;
        },
        100);
}

TEST_F(StateMachineTest, AbandonedSelectionReturnsToTheTitleOnTheNextFrame) {
    {
        // The braces around this end the stream's life, so the file is written out and closed
        // before Run starts the game.
        std::ofstream config(workDir / "Config.inf");
        config << "AUTOLOGIN=1\nDEFAULTLOGIN=QWX\n";
    }
    std::vector<Change> changes;
    int32_t last = -1;
    bool chose = false;
    Run(
        [&](VumiWindow& w, int64_t n) {
            if (w.state != last) changes.push_back({n, w.state});
            last = w.state;
            if (w.state == kStateTitle) {
                // A held button skips the BIOS screen; a new press chooses the login.
                const int8_t t = w.title->state;
                // In the menu the key is up until frame 12 and goes down again from there, which
                // makes the new press. In other title states it is released.
                Key('Z', t == kTitleBios || (t == kTitleMenu && w.title->frame >= 12));
            }
            if (w.state == kStateChoice && w.playerSelect->frame == 12) Key('C', true);
            // The title entry state also occurs at the start of the game, so the run may stop on
            // it only after the selection has been seen.
            if (w.state == kStateChoice) chose = true;
            return chose && w.state == kStateTitleEntry;
        },
        600);
    ASSERT_GE(changes.size(), 2u);
    // The frame of the cancel ends in the title entry state; the title itself runs a frame later.
    EXPECT_EQ(changes.back().state, kStateTitleEntry);
    // The state before the last must be the selection, which shows that the cancel leads to the
    // title directly.
    EXPECT_EQ(changes[changes.size() - 2].state, kStateChoice);
    EXPECT_STREQ(g_loginName, "QWX");
}

}  // namespace
