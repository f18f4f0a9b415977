// Eschatology's timeline: the pressure bands that move the frame number to each ending's end frame,
// the group checks that change the scenery, the Malthening Wave's cost until the first boss is over,
// the difficulty's early end, and the endings that the frame numbers choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/scenes/management.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/flag_class.h"
#include "game/services/logo.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "tests/game/stage_fixture.h"

namespace {

// The real pool, with the pressure of its next frame chosen by the test.
class ScriptedPool : public VumiEnemy {
public:
    using VumiEnemy::VumiEnemy;
    FrameResult Run(int32_t playerX, int32_t playerY) override {
        FrameResult r = VumiEnemy::Run(playerX, playerY);
        if (pressure) r.pressure = *pressure;
        pressure.reset();
        return r;
    }
    std::optional<int32_t> pressure;
};

class Eschatology : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        g_config.bgm = kBgmOff;
        VumiPoolServices services;
        services.draw = context->draw;
        services.hits = context->hits;
        services.control = context->control;
        services.sound = context->sound;
        services.flags = context->flags;
        pool = std::make_unique<ScriptedPool>(services, 256);
        NewStage(kCodeEschatology);
        stage->enemy = pool.get();
    }
    void TearDown() override {
        stage.reset();
        pool.reset();
        StageFixture::TearDown();
    }
    int32_t At(int32_t f) {
        stage->frame = f;
        return stage->RunEschatology(nullptr);
    }
    // A bullet in flight, to see whether the bullets are cancelled.
    void AddBullet() {
        EnemyRecord b{};
        b.type = 256;
        b.x = 12000;
        b.y = 4000;
        b.z = 25600;
        b.vy = 10;
        pool->AddRecord(b);
    }
    int32_t Bullets() const {
        int32_t n = 0;
        for (int32_t i = 0; i < pool->Capacity(); ++i) n += pool->Record(i).type == 256;
        return n;
    }
    VumiBGScroll& Back() { return *static_cast<VumiBGScroll*>(stage->scroll); }
    // A frame whose pool reports the end of a boss fight with this pressure; the frame after.
    void EndFight(int32_t pressure, int32_t atFrame) {
        pool->pressure = pressure;
        At(atFrame);
        ++stage->frame;
    }
    int32_t CountOf(int32_t type) const {
        int32_t n = 0;
        for (int32_t i = 0; i < pool->Capacity(); ++i) n += pool->Record(i).type == type;
        return n;
    }
    std::unique_ptr<ScriptedPool> pool;
};

TEST_F(Eschatology, FrameZeroSetsUpTheMoonWithoutEmptyingTheConsole) {
    g_console.AddLine("still waiting", 0);
    EXPECT_EQ(At(0), kScriptGoesOn);
    EXPECT_EQ(static_cast<VumiNetworkConnection*>(stage->network)->mode, 2);
    EXPECT_EQ(Back().kind, 15);
    EXPECT_EQ(Back().vx, 0);
    EXPECT_EQ(Back().vy, 80);
    EXPECT_EQ(context->sound->current, 10);
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"still waiting", "Image Loading...",
                                                        " - /usr/img/moon", "Complete."}));
}

TEST_F(Eschatology, PressureBandsMoveTheFrameNumber) {
    struct Case {
        int32_t pressure;
        int32_t frameAfter;  // what the script leaves in the frame number
        bool cancels;
    };
    const Case cases[] = {
        {-1, 39390, false},   {-200, 39390, false},  {-500, 39390, false}, {-501, 79600, false},
        {-900, 79600, false}, {-1000, 79600, false}, {-1001, 99600, true}, {-1500, 99600, true},
        {0, 7500, false},     {7, 7500, false},
    };
    for (const Case& c : cases) {
        NewStage(kCodeEschatology);
        stage->enemy = pool.get();
        At(0);
        context->sound->current = 11;
        AddBullet();
        context->gauge = 0;
        pool->pressure = c.pressure;
        EXPECT_EQ(At(7500), kScriptGoesOn) << c.pressure;
        EXPECT_EQ(stage->frame, c.frameAfter) << c.pressure;
        EXPECT_EQ(context->gauge, c.pressure > 0 ? c.pressure : 0) << c.pressure;
        EXPECT_EQ(context->sound->current, c.pressure < 0 ? -1 : 11) << c.pressure;
        EXPECT_EQ(Bullets(), c.cancels ? 0 : 1) << c.pressure;
    }
}

TEST_F(Eschatology, ATimeOutOnTheBossEndFrameReportsTheTimeOutAndStillMovesTheFrame) {
    At(0);
    context->timeLeft = 0;
    pool->pressure = -200;
    EXPECT_EQ(At(9000), kScriptTimeOut);
    EXPECT_TRUE(stage->timedOut);
    EXPECT_EQ(stage->frame, 39390);
}

TEST_F(Eschatology, TheWaveCostsUntilTheFirstBossIsOver) {
    At(0);
    for (const int32_t f : {39389, 39390, 50000}) {
        context->gauge = 0;
        context->timeLeft = 100000;
        Ship().state = kPlayerMaltheningWave;
        Ship().waveFrames = 30;
        At(f);
        const bool costs = f < 39390;
        EXPECT_EQ(context->gauge, costs ? g_config.malthenWave : 0) << f;
        EXPECT_EQ(context->timeLeft, costs ? 100000 - 100 : 100000) << f;
    }
}

TEST_F(Eschatology, ClearedKeyGroupsChangeTheSceneryOnce) {
    At(0);
    VumiFlagClass& flags = *context->flags;
    // Group 1: members that have all died; the check fires on the 200th frame at zero only.
    flags.Increment(1);
    flags.Decrement(1);
    for (int32_t i = 0; i < 199; ++i) flags.Tick();
    At(1000);
    EXPECT_EQ(Back().kind, 15);
    flags.Tick();
    g_console.AddLine("stale", 0);
    At(1001);
    EXPECT_EQ(Back().kind, 16);
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"Image Loading...", " - /usr/img/web", "Complete."}));
    flags.Tick();
    Back().kind = 15;
    At(1002);
    EXPECT_EQ(Back().kind, 15);

    // Group 2 never had a member: its counter stays -1 and nothing happens.
    EXPECT_EQ(flags.GetCount(2), -1);
    // Group 3 reaches 200 frames with group 2 still unused.
    flags.Increment(3);
    flags.Decrement(3);
    for (int32_t i = 0; i < 200; ++i) flags.Tick();
    At(2000);
    EXPECT_EQ(Back().kind, 18);
    EXPECT_EQ(Back().spinX, 5);
    EXPECT_EQ(Back().spinY, 3);
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"Image Loading...", " - /usr/img/moon",
                                                        " - /usr/img/webscreen", "Complete."}));
}

TEST_F(Eschatology, SecondGroupShowsTheMoon) {
    At(0);
    context->flags->Increment(2);
    context->flags->Decrement(2);
    for (int32_t i = 0; i < 200; ++i) context->flags->Tick();
    At(3000);
    EXPECT_EQ(Back().kind, 17);
    EXPECT_EQ(ConsoleLines(),
              (std::vector<std::string>{"Image Loading...", " - /usr/img/moon", "Complete."}));
}

TEST_F(Eschatology, TimelineEventsComeOnTheirFrames) {
    At(0);
    At(40);
    EXPECT_EQ(context->logo->state, kLogoBannerEschatology);
    At(7200);
    EXPECT_EQ(context->logo->state, kLogoBossWarning);
    std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[5], " --Warning Lv 2");
    EXPECT_EQ(lines[7], "  Codename      :ZIV-MALTHEN");
    EXPECT_EQ(lines.back(), "  Keep it cool.");
    At(7300);
    EXPECT_EQ(context->sound->current, 11);
    At(7440);
    EXPECT_EQ(CountOf(1045), 1);

    EndFight(-200, 9000);
    At(39400);
    EXPECT_EQ(Back().kind, 12);
    EXPECT_EQ(Back().fade, 159);  // counted down once by its own frame
    EXPECT_EQ(Back().fadeLength, 160);
    At(39950);
    EXPECT_EQ(context->sound->current, 13);
    EXPECT_EQ(Back().kind, 14);
    EXPECT_EQ(Back().fadeLength, 240);
    At(40000);
    EXPECT_EQ(CountOf(1050), 1);
    lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[5], " --Warning Lv. 2");
    EXPECT_EQ(lines[7], "  Codename      :");
    EXPECT_EQ(lines.back(), "  ...over.");
}

TEST_F(Eschatology, EndFramesChooseTheEnding) {
    struct Case {
        int32_t difficulty;
        int32_t pressure;  // the end of the fight that leads to the end frame
        int32_t frame;
        int32_t script;  // what the script returns
        int32_t run;     // what the stage makes of it
    };
    const Case cases[] = {
        {0, -200, 39700, kScriptStageOver, kStageEndingFirstBoss},
        {1, -200, 39700, kScriptStageOver, kStageEndingFirstBoss},
        {2, -200, 39700, kScriptGoesOn, kStageGoesOn},
        {5, -200, 39700, kScriptGoesOn, kStageGoesOn},
        {2, -900, 80000, kScriptStageOver, kStageEndingBossShotDown},
        {2, -1500, 100000, kScriptStageOver, kStageEndingBossTouched},
        {5, -900, 80000, kScriptStageOver, kStageEndingBossShotDown},
        {5, -1500, 100000, kScriptStageOver, kStageEndingBossTouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frame << " on difficulty " << c.difficulty);
        g_config.difficult = c.difficulty;
        NewStage(kCodeEschatology);
        stage->enemy = pool.get();
        At(0);
        EndFight(c.pressure, c.frame == 39700 ? 9000 : 50000);
        EXPECT_EQ(At(c.frame), c.script);
        if (c.frame == 39700 && c.script == kScriptGoesOn) {
            EXPECT_EQ(context->logo->state, kLogoFinalLeadIn);
        }
        if (c.script == kScriptStageOver && c.frame == 39700) {
            EXPECT_EQ(static_cast<VumiNetworkConnection*>(stage->network)->mode, 1);
        }
        stage->frame = c.frame;
        EXPECT_EQ(stage->Run(nullptr), c.run);
    }
}

// A fight with no time limit may last until the frame number counts onto frames that only the end
// of a fight leads to: those frames bring nothing, and the fight goes on.
TEST_F(Eschatology, AFightThatCountsOntoALaterEndFrameGoesOn) {
    struct Case {
        const char* fight;
        int32_t pressure;  // the fight before this one; 0: none, the first boss still fights
        int32_t difficulty;
        int32_t frame;
    };
    const Case cases[] = {
        {"first boss", 0, 0, 39400},    {"first boss", 0, 0, 39700},     {"first boss", 0, 2, 39700},
        {"first boss", 0, 2, 39950},    {"first boss", 0, 2, 40000},     {"first boss", 0, 2, 80000},
        {"final boss", -200, 2, 80000}, {"final boss", -200, 5, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.fight << " at " << c.frame << " on difficulty " << c.difficulty);
        g_config.difficult = c.difficulty;
        NewStage(kCodeEschatology);
        stage->enemy = pool.get();
        At(0);
        if (c.pressure == 0) {
            At(7440);
        } else {
            EndFight(c.pressure, 9000);
            At(40000);
        }
        const int32_t boss = c.pressure == 0 ? 1045 : 1050;
        ASSERT_EQ(CountOf(boss), 1);
        context->sound->current = c.pressure == 0 ? 11 : 13;
        context->logo->state = kLogoNone;
        const int32_t kind = Back().kind;

        EXPECT_EQ(At(c.frame), kScriptGoesOn);
        stage->frame = c.frame;
        EXPECT_EQ(stage->Run(nullptr), kStageGoesOn);
        EXPECT_EQ(stage->frame, c.frame + 1);
        EXPECT_EQ(CountOf(boss), 1);
        EXPECT_EQ(CountOf(c.pressure == 0 ? 1050 : 1045), 0) << "no second boss beside the first";
        EXPECT_EQ(context->sound->current, c.pressure == 0 ? 11 : 13) << "the fight's music goes on";
        EXPECT_EQ(context->logo->state, kLogoNone);
        EXPECT_EQ(Back().kind, kind);
        EXPECT_EQ(static_cast<VumiNetworkConnection*>(stage->network)->mode, 2);
    }
}

// The real fight on an easy setting: boss 1045 comes on frame 7440, goes down, its death sequence
// ends the fight and the stage ends on 39700, which the stage reports as the first boss's ending.
TEST_F(Eschatology, BringingDownTheFirstBossEndsAnEasyRun) {
    g_config.difficult = 1;
    At(0);
    At(7440);
    int32_t boss = -1;
    for (int32_t i = 0; i < pool->Capacity(); ++i)
        if (pool->Record(i).type == 1045) boss = i;
    ASSERT_GE(boss, 0);
    pool->Record(boss).age = 100;
    pool->Damage(boss, 0, 20000, 1);
    ASSERT_EQ(pool->Record(boss).type, 1145);
    int32_t result = kScriptGoesOn;
    int32_t calls = 0;
    int32_t jumpedAfter = -1;
    stage->frame = 7441;
    while (result == kScriptGoesOn && calls < 2000) {
        const int32_t before = stage->frame;
        result = stage->RunEschatology(nullptr);
        ++calls;
        if (jumpedAfter < 0 && stage->frame != before) jumpedAfter = calls;
        if (result == kScriptGoesOn) ++stage->frame;
    }
    EXPECT_EQ(jumpedAfter, 601) << "the death sequence's last frame ends the fight";
    EXPECT_EQ(result, kScriptStageOver);
    EXPECT_EQ(stage->frame, 39700);
    EXPECT_EQ(stage->Run(nullptr), kStageEndingFirstBoss);
}

// The final boss in play: touched in its last form, or shot down, it sends the stage to the end
// frame of its own ending.
TEST_F(Eschatology, TheFinalBossEndsTheStageByItsTouchOrItsFall) {
    struct Case {
        bool touch;
        int32_t endFrame;  // where the pressure moves the frame number
        int32_t result;
    };
    for (const Case& c :
         {Case{true, 99600, kStageEndingBossTouched}, Case{false, 79600, kStageEndingBossShotDown}}) {
        NewStage(kCodeEschatology);
        stage->enemy = pool.get();
        At(0);
        pool->Init();
        pool->AddBoss(0, 0, 1050, 0);
        EnemyRecord& boss = pool->Record(0);
        ASSERT_EQ(boss.type, 1050);
        boss.counter = 35000;
        boss.age = 1000;
        boss.hp = 400;
        // Out of the ship's reach unless the case touches it.
        boss.x = Ship().x;
        boss.y = c.touch ? Ship().y : Ship().y - 10000;
        if (!c.touch) pool->Damage(0, 0, 400, 1);
        AddBullet();
        context->sound->current = 13;
        stage->frame = 50000;
        int32_t frames = 0;
        while (stage->frame < c.endFrame && frames < 600) {
            ASSERT_EQ(Frame(), kStageGoesOn);
            ++frames;
        }
        EXPECT_EQ(frames, c.touch ? 1 : 561) << c.touch;
        EXPECT_EQ(stage->frame, c.endFrame + 1) << c.touch;
        EXPECT_EQ(context->sound->current, -1) << c.touch;
        // Only the touch cancels the bullets in flight; the fall cancelled them when it began.
        EXPECT_EQ(Bullets(), c.touch ? 0 : 1) << c.touch;
        int32_t result = kStageGoesOn;
        for (frames = 0; result == kStageGoesOn && frames < 500; ++frames) result = Frame();
        EXPECT_EQ(result, c.result) << c.touch;
        EXPECT_EQ(frames, 400) << c.touch;
    }
}

// The shipped stage from its first frame on an easy setting, in the real pool, the shot and the
// tracing laser held, the ship sweeping the bottom and keeping under each guardian. The clock is
// kept full and hits cost no shield, so the guardians and the first boss can only fall to the
// shots. Each ring guardian has the field to itself; the boss's laser parts burst when its final
// phase begins and none outlives it; its sequence freezes the clock for 601 frames, reports -200
// and moves the stage to 39390, and the stage ends on 39700 with the first boss's ending.
TEST_F(Eschatology, TheShippedStageOnAnEasySettingEndsAfterItsFirstBoss) {
    UseShippedSchedule(4);
    HarmlessFireHeld(1);
    NewStage(kCodeEschatology);  // the real pool of the context

    const int32_t guardians[] = {kObjGuardian1, kObjGuardian2, kObjGuardian3};
    int32_t guardianLow[3] = {1600, 1600, 1600};
    bool guardianDied[3] = {};
    int32_t bossIn = -1;
    int32_t finalPhase = -1;  // stage frame that first finds the boss's counter at 6000 or more
    int32_t partsSeen = 0;
    int32_t bossDown = -1;  // stage frame of the first turn of 1145
    int32_t jumpedAt = -1;  // stage frame whose pool frame ended the fight
    int32_t endPressure = 0;
    int32_t result = kStageGoesOn;
    int32_t endFrame = -1;
    for (int32_t f = 0; f < 60000 && result == kStageGoesOn; ++f) {
        // One pass over the pool: the boss, the guardians and the laser parts of this frame.
        const EnemyRecord* boss = nullptr;
        const EnemyRecord* target = nullptr;
        bool dying = false;
        int32_t onField = 0;
        for (int32_t i = 0; i < context->enemy->Capacity(); ++i) {
            const EnemyRecord& e = context->enemy->Record(i);
            if (e.type == kObjEschatologyBoss) boss = &e;
            dying = dying || e.type == kObjEschatologyBossDeath;
            for (int32_t g = 0; g < 3; ++g) {
                if (e.type == guardians[g]) {
                    target = &e;
                    guardianLow[g] = std::min(guardianLow[g], e.hp);
                }
                if (e.type == guardians[g] + 100) guardianDied[g] = true;
                onField += e.type == guardians[g] || e.type == guardians[g] + 100;
            }
            if (e.type == kObjEschatologyLaser) {
                ++partsSeen;
                // The frame's turn of a part may come before its boss's: one frame late at most.
                if (finalPhase >= 0 && stage->frame > finalPhase + 1) {
                    EXPECT_EQ(e.state, 1) << stage->frame;
                }
                if (bossDown >= 0) {
                    EXPECT_LE(stage->frame, bossDown + 1) << "a part outlived its boss";
                }
            }
        }
        ASSERT_LE(onField, 1) << "two ring guardians at once on frame " << stage->frame;
        if (boss) {
            target = boss;
            if (bossIn < 0) bossIn = stage->frame;
            if (finalPhase < 0 && boss->counter >= 6000) finalPhase = stage->frame;
        }
        if (bossDown < 0 && dying) bossDown = stage->frame;
        SteerUnder(target, f);
        if (stage->frame < 39390) context->timeLeft = VumiManagement::kRunTime;
        const int32_t frameBefore = stage->frame;
        const int32_t r = Frame();
        ASSERT_NE(Ship().state, kPlayerDead) << "frame " << frameBefore;
        if (dying) {
            EXPECT_EQ(stage->frameResult.timeDelta, 0) << "frame " << frameBefore;
        }
        if (jumpedAt < 0 && frameBefore < 39390 && stage->frame == 39391) {
            jumpedAt = frameBefore;
            endPressure = stage->frameResult.pressure;
        }
        if (r != kStageGoesOn) {
            result = r;
            endFrame = frameBefore;
        }
    }
    for (int32_t g = 0; g < 3; ++g) {
        EXPECT_LT(guardianLow[g], 1600) << "guardian " << guardians[g] << " was hit";
        EXPECT_TRUE(guardianDied[g]) << "guardian " << guardians[g] << " fell";
    }
    EXPECT_EQ(bossIn, 7441);
    ASSERT_GT(finalPhase, bossIn) << "the shots took the boss below 6000";
    EXPECT_GT(partsSeen, 0);
    ASSERT_GT(bossDown, finalPhase);
    EXPECT_EQ(jumpedAt, bossDown + 600);
    EXPECT_GE(endPressure, -200);
    EXPECT_LT(endPressure, -150);
    EXPECT_EQ(result, kStageEndingFirstBoss);
    EXPECT_EQ(endFrame, 39700);
    std::printf("guardians left %d %d %d; 1045 in at %d, final phase %d, down at %d\n", guardianLow[0],
                guardianLow[1], guardianLow[2], bossIn, finalPhase, bossDown);
}

}  // namespace
