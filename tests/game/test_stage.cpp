// The stage scene: replays and demos, the abort and disconnection sequences, result codes and the
// position statistics.
#include <gtest/gtest.h>

#include "game/services/flag_class.h"
#include "game/services/ranking.h"
#include "settings/config.h"
#include "tests/game/stage_fixture.h"

namespace {

using StageScene = StageFixture;

TEST_F(StageScene, ConstructionStartsARunAndCountsAPlay) {
    // None of these four is a start value, so a field that construction leaves alone fails its
    // check below.
    context->score = 1234;
    context->timeLeft = 5;
    context->gauge = 77;
    context->timeReserve = 9;
    const uint64_t plays = context->ranking->playCount;
    NewStage(kCodeOrigin);
    EXPECT_EQ(context->score, 0);
    EXPECT_EQ(context->timeLeft, 180000);
    EXPECT_EQ(context->gauge, 0);
    EXPECT_EQ(context->timeReserve, 0);
    EXPECT_EQ(stage->replayMode, VumiStage::kReplayOff);
    EXPECT_EQ(context->ranking->playCount, plays + 1);
    EXPECT_EQ(stage->flags, context->flags);
}

TEST_F(StageScene, DemoEndsOnFrame2000AndTakesItsShipFromTheFile) {
    // Two header bytes and 3000 words of two bytes make 6002. The file holds more words than the
    // demo plays, so the end on frame 2000 comes from the limit and not from running out of input.
    WriteFile("data/Demo0.rep", std::string(Replay(1, 1, std::vector<uint16_t>(3000, 0)).data(), 6002));
    // Differs from the weapon in the file, so the check on the ship's weapon shows which of the
    // two wins.
    context->player->weapon = kTracingLaser;
    // Holds the play time, not the number of plays.
    const uint64_t plays = context->ranking->playTime;
    NewStage(kCodeOrigin, VumiStage::kReplayPlay);
    ASSERT_EQ(stage->replayMode, VumiStage::kReplayPlay);
    EXPECT_EQ(Ship().type, kVidozOder);
    EXPECT_EQ(Ship().weapon, kVovizerOrod);
    int32_t r = kStageGoesOn;
    int32_t calls = 0;
    // The cap of 2100 calls turns a demo that never ends into a failed check instead of a hang.
    while (r == kStageGoesOn && calls < 2100) {
        r = Frame();
        ++calls;
    }
    EXPECT_EQ(r, kStageDemoOver);
    EXPECT_EQ(stage->frame, 2000);
    EXPECT_EQ(calls, 2000);
    EXPECT_EQ(context->ranking->playTime, plays);  // a demo is no play time
}

TEST_F(StageScene, AbortReplacesEveryResultAndEndsAfter78Frames) {
    NewStage(kCodeOrigin);
    Frame();
    stage->abortRequested = true;
    stage->abortFrame = 0;
    // The count starts at 0, so 78 calls go on and the 79th returns the abort.
    for (int i = 0; i < 78; ++i) {
        if (i == 10) Ship().state = kPlayerDead;  // a destroyed ship does not end the scene now
        ASSERT_EQ(Frame(), kStageGoesOn) << i;
    }
    EXPECT_EQ(Frame(), kStageAborted);
}

TEST_F(StageScene, AbortDuringADemoEndsTheDemo) {
    // 22 bytes are the header and ten words. The abort needs far more frames than that, so the
    // demo also has to keep running after its input is used up.
    WriteFile("data/Demo0.rep", std::string(Replay(0, 0, std::vector<uint16_t>(10, 0)).data(), 22));
    NewStage(kCodeOrigin, VumiStage::kReplayPlay);
    Frame();
    stage->abortRequested = true;
    stage->abortFrame = 0;
    for (int i = 0; i < 78; ++i) ASSERT_EQ(Frame(), kStageGoesOn) << i;
    EXPECT_EQ(Frame(), kStageDemoOver);  // the abort's end turns into the demo's end
}

TEST_F(StageScene, UnusableReplaysPlayLive) {
    struct Case {
        std::string bytes;
        const char* why;
    };
    // The lengths are passed because the data contains zero bytes: built from the bare literal, a
    // string would stop at the first one and several cases would shrink to the empty file. Byte 0
    // is the ship, byte 1 the weapon.
    const Case cases[] = {
        {"", "empty"},
        {std::string("\x00", 1), "no weapon byte"},
        {std::string("\x02\x00\x00\x00", 4), "no such ship"},
        {std::string("\x00\x05\x00\x00", 4), "no such weapon"},
        {std::string("\x00\xFF\x00\x00", 4), "negative weapon"},
    };
    for (const Case& c : cases) {
        WriteFile("data/Demo0.rep", c.bytes);
        // Set again for each case, so a weapon taken from a rejected file would show up in that
        // same case.
        context->player->weapon = kTracingLaser;
        NewStage(kCodeOrigin, VumiStage::kReplayPlay);
        EXPECT_EQ(stage->replayMode, VumiStage::kReplayOff) << c.why;
        EXPECT_EQ(stage->replayFile, nullptr) << c.why;
        EXPECT_EQ(Ship().weapon, kTracingLaser) << c.why;
    }
}

TEST_F(StageScene, RecordingKeepsAShippedDemoUnlessAsked) {
    WriteFile("data/Demo0.rep", "shipped");
    NewStage(kCodeOrigin, VumiStage::kReplayRecord);
    EXPECT_EQ(stage->replayMode, VumiStage::kReplayOff);
    // The stage goes first, so that a file it might still hold is closed before the contents are
    // read back.
    stage.reset();
    std::ifstream kept("data/Demo0.rep", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "shipped");

    context->player->weapon = kVovizerOrod;
    // Built by hand because the last argument, which allows an existing demo to be overwritten, is
    // the point here. The drawing target must then be set by hand too, before the first frame.
    stage = std::make_unique<VumiStage>(1, context.get(), 0, VumiStage::kReplayRecord, true);
    ASSERT_EQ(stage->replayMode, VumiStage::kReplayRecord);
    stage->draw = &recorded;
    Frame();
    Frame();
    stage.reset();
    std::ifstream in("data/Demo0.rep", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 6u);  // header and two frames
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 1);
}

TEST_F(StageScene, ReplayWordsDriveThePadAndTheLastOneStays) {
    // Two words for three frames: the third finds no new word, and the pad must keep 0x14 instead
    // of falling back to 0.
    WriteFile("data/Demo0.rep", std::string(Replay(0, 0, {0x10, 0x14}).data(), 6));
    NewStage(kCodeOrigin, VumiStage::kReplayPlay);
    Frame();
    EXPECT_EQ(context->control->current, 0x10);
    Frame();
    EXPECT_EQ(context->control->current, 0x14);
    Frame();
    EXPECT_EQ(context->control->current, 0x14);
}

TEST_F(StageScene, TimeOutPlaysTheDisconnectionAndThenLeadsToRoam) {
    NewStage(kCodeOrigin);
    Frame();
    // Drops what the start of the stage wrote, so the line counts below cover the disconnection
    // alone.
    g_console.Clear();
    context->timeLeft = 25;  // the next play frame drains it to 0
    EXPECT_EQ(Frame(), kStageGoesOn);
    ASSERT_EQ(context->timeLeft, 0);
    const int32_t standing = stage->frame;
    // The calls with i from 0 to 399 go on and the next one returns the result. The text arrives
    // whole on the second call, one heading and nine warnings, and the final count of ten shows
    // that nothing is added later.
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(Frame(), kStageGoesOn) << i;
        if (i == 0) {
            EXPECT_TRUE(ConsoleLines().empty());
        } else if (i == 1) {
            const std::vector<std::string> lines = ConsoleLines();
            ASSERT_EQ(lines.size(), 10u);
            EXPECT_EQ(lines[0], "M.L.S. disconnection.");
            for (int k = 1; k < 10; ++k)
                EXPECT_EQ(lines[k], "Warning!Warning!Warning!Warning!Warning!Warning!");
        }
    }
    EXPECT_EQ(Frame(), kStageDisconnected);
    EXPECT_TRUE(stage->timedOut);
    EXPECT_EQ(stage->frame, standing);  // the frame stands still through the sequence
    EXPECT_EQ(ConsoleLines().size(), 10u);
}

// Every blend index the sequences compute names a table that exists; the closing grid covers the
// field from its 80th frame on.
TEST_F(StageScene, SequencesDrawOnlyThroughExistingBlendTables) {
    // Picks the blend index out of a recorded call; its position depends on the operation. Calls
    // without one yield 17, which lies inside 0 to 25 and so passes the range checks.
    auto ropOf = [](const RecordedDraw& d) {
        if (d.op == "PutCenteredRop" || d.op == "PutRop") return d[3];
        if (d.op == "PutCenteredScaledRop") return d[5];
        return 17;
    };
    NewStage(kCodeOrigin);
    Frame();
    context->timeLeft = 0;
    // 401 frames, so the one that returns the disconnection is checked as well.
    for (int d = 0; d <= 400; ++d) {
        Frame();
        int32_t plainCells = 0;
        for (const RecordedDraw& c : recorded.calls) {
            ASSERT_GE(ropOf(c), 0) << c.op << " at " << d;
            ASSERT_LE(ropOf(c), 25) << c.op << " at " << d;
            plainCells += c.op == "PutCentered" && c[2] == 815;
        }
        if (d >= 80) {
            // 8 rows of 4 and 9 rows of 3 give 32 + 27 = 59.
            ASSERT_EQ(plainCells, 59) << d;  // 17 rows of 3 or 4 cells
        }
    }
    NewStage(kCodeOrigin);
    Frame();
    stage->abortRequested = true;
    for (int a = 0; a <= 78; ++a) {
        Frame();
        for (const RecordedDraw& c : recorded.calls) {
            ASSERT_GE(ropOf(c), 0) << c.op << " at " << a;
            ASSERT_LE(ropOf(c), 25) << c.op << " at " << a;
        }
    }
}

TEST_F(StageScene, SpawnsRepeatWhileTheDisconnectionHoldsTheFrame) {
    // One schedule line, due on frame 100, that spawns an object of type 5.
    WriteFile("data/Stage0.ves", "T100,12000,2000,25600,0,0,0,0,0,0,5,10,0,0,0\n");
    NewStage(kCodeOrigin);
    Frame();
    stage->frame = 100;
    context->timeLeft = 0;
    // The empty clock holds the frame at 100, so the line is due again on each call: five calls,
    // five objects.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), kStageGoesOn);
    EXPECT_EQ(CountType(5), 5);
    EXPECT_EQ(stage->frame, 100);
}

TEST_F(StageScene, DestroyedShipEndsTheRun) {
    NewStage(kCodeOrigin);
    Frame();
    Ship().state = kPlayerDead;
    EXPECT_EQ(Frame(), kStageShipDestroyed);
}

TEST_F(StageScene, StageEndAdvancesTheCode) {
    struct Case {
        int32_t code;
        int32_t frame;
        int32_t result;
        int32_t difficulty;  // -1 keeps the fixture's
        int32_t fightEnd;    // Eschatology: where the end of its last boss fight moved the frame number
    };
    // Eschatology ends after its first boss only on the easy difficulties.
    const Case cases[] = {{kCodeChaos, 5, kStageToChaosResult, -1, 0},
                          {kCodeEschatology, 39700, kStageEndingFirstBoss, 1, 39390},
                          {kCodeEschatology, 80000, kStageEndingBossShotDown, -1, 79600},
                          {kCodeEschatology, 100000, kStageEndingBossTouched, -1, 99600},
                          {kCodeRoam, 10, kStageRoamOver, -1, 0}};
    // The configuration is global and outlives the test, so the difficulty is put back at the end.
    // The loop uses only EXPECT, which lets a failed case still reach that line; an ASSERT would
    // return before it.
    const auto keptDifficulty = g_config.difficult;
    for (const Case& c : cases) {
        g_config.difficult = c.difficulty >= 0 ? c.difficulty : keptDifficulty;
        NewStage(c.code);
        stage->frame = c.frame;
        // For Eschatology the end frame alone is not enough: the stage must also know which
        // fight's end led there.
        stage->fightEndFrame = c.fightEnd;
        // A finished boss sequence in the pool ends the stage.
        EnemyRecord end{};
        end.type = 1100;
        end.age = 260;
        context->enemy->AddRecord(end);
        EXPECT_EQ(Frame(), c.result) << c.code;
        // Here the result doubles as the next stage code, and the frame number restarts at 0 for
        // it.
        if (c.result == kStageToChaosResult) {
            EXPECT_EQ(stage->stageCode, c.result);
            EXPECT_EQ(stage->frame, 0);
        }
    }
    g_config.difficult = keptDifficulty;
}

TEST_F(StageScene, RoamIgnoresTheClockAndEndsOnFrame2280) {
    NewStage(kCodeRoam);
    Frame();
    context->timeLeft = 0;
    // Frame 2279 still goes on and steps the number to 2280, where the next call ends the stage.
    stage->frame = 2279;
    EXPECT_EQ(Frame(), kStageGoesOn);
    EXPECT_FALSE(stage->timedOut);
    EXPECT_EQ(Frame(), kStageRoamOver);
}

TEST_F(StageScene, PositionStatistics) {
    NewStage(kCodeOrigin);
    // Before the first sample both counters are 0, and the percentages must give 0 instead of
    // dividing by that sum.
    EXPECT_EQ(stage->FrontPercent(), 0);
    EXPECT_EQ(stage->BackPercent(), 0);
    for (int i = 0; i < 10; ++i) stage->TrackPlayerPosition(5000);
    for (int i = 0; i < 10; ++i) stage->TrackPlayerPosition(20000);
    EXPECT_EQ(stage->frontFrames, 20);
    EXPECT_EQ(stage->backFrames, 10);
    // Each share is taken of both counters together and cut to a whole number: 2000 / 30 gives 66
    // and 1000 / 30 gives 33, so the two need not add up to 100.
    EXPECT_EQ(stage->FrontPercent(), 66);
    EXPECT_EQ(stage->BackPercent(), 33);
    // Values on the borders, with 15999 and 16000 on either side of one. The three calls add 3 in
    // total, while the twenty above added 30, so a call does not carry the same weight everywhere.
    stage->TrackPlayerPosition(8000);
    stage->TrackPlayerPosition(15999);
    stage->TrackPlayerPosition(16000);
    EXPECT_EQ(stage->frontFrames, 22);
    EXPECT_EQ(stage->backFrames, 11);
}

TEST_F(StageScene, HudPanelsFadeUnderTheShip) {
    NewStage(kCodeOrigin);
    Frame();
    Ship().x = 3000;
    Ship().y = 23000;
    stage->frameResult.multiplier = 0;
    Frame();
    const auto panels = recorded.Of("PutRop");
    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_GE(panels.size(), 3u);
    // The fourth argument is the blend index: 13 for the panels that fade with the ship at this
    // spot, 17 for the one that does not.
    EXPECT_EQ(panels[0].args, (std::vector<int32_t>{0, 0, 742, 13, 256}));
    EXPECT_EQ(panels[1].args[3], 13);  // 743 at the bottom
    EXPECT_EQ(panels[2].args[3], 17);  // 744 at the top
}

}  // namespace
