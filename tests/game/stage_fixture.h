#pragma once
// A stage scene on a real game context, driven one frame at a time; the stage's own pictures go to
// a recording display list, everything else to the context's list, which is emptied every frame.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/enemies/schedule.h"
#include "game/scenes/management.h"
#include "game/services/backgrounds.h"
#include "game/services/console.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/logo.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "orlix/input.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "settings/config.h"
#include "tests/enemies/recording_draw.h"
#include "tests/game/context_fixture.h"

class StageFixture : public ContextFixture {
protected:
    void SetUp() override {
        const VumiDifficultyRow& row = g_difficultyPresets[2];
        g_config.difficult = 2;
        g_config.damage = row.damage;
        g_config.malthenWave = row.malthenWave;
        g_config.cube = row.cube;
        g_config.netDown = row.netDown;
        g_config.playerHitRadius = 20;
        g_config.bulletHitRadius = 300;
        ContextFixture::SetUp();
    }

    void PrepareFiles() override {
        if (!schedule.empty()) WriteFile("data/Stage0.ves", schedule);
        if (!replay.empty()) WriteFile("data/Demo0.rep", std::string(replay.begin(), replay.end()));
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A replay of a ship, a weapon and the given button words.
    static std::vector<char> Replay(uint8_t ship, uint8_t weapon, const std::vector<uint16_t>& words) {
        std::vector<char> out{static_cast<char>(ship), static_cast<char>(weapon)};
        for (uint16_t w : words) {
            out.push_back(static_cast<char>(w & 0xFF));
            out.push_back(static_cast<char>(w >> 8));
        }
        return out;
    }

    void NewStage(int32_t code, int32_t mode = VumiStage::kReplayOff) {
        stage.reset();
        context->player->Reset(12000, 20000);
        stage = std::make_unique<VumiStage>(0, context.get(), code, mode);
        stage->draw = &recorded;
    }

    // One frame of the scene; the recorded pictures of the frame stay until the next one.
    int32_t Frame() {
        recorded.Clear();
        const int32_t r = stage->Run(nullptr);
        context->draw->Discard();
        return r;
    }

    // The console's waiting lines, oldest first.
    static std::vector<std::string> ConsoleLines() {
        std::vector<std::string> out;
        for (int32_t i = g_console.pending - 1; i >= 0; --i) out.emplace_back(g_console.queue[i].text);
        return out;
    }

    int32_t CountType(int32_t type) const {
        int32_t n = 0;
        for (int32_t i = 0; i < context->enemy->Capacity(); ++i) n += context->enemy->Record(i).type == type;
        return n;
    }

    VumiPlayer& Ship() { return *context->player; }

    // ---- A shipped stage played through the device's keys ----

    // The schedule file the game ships for stage index n.
    static void UseShippedSchedule(int32_t n) {
        const char* env = std::getenv("VUMI_SOURCE_DIR");
        const std::filesystem::path source =
            env ? std::filesystem::path(env)
                : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
        const std::string name = "Stage" + std::to_string(n) + ".ves";
        std::filesystem::copy_file(source / "assets/stages" / name, std::filesystem::path("data") / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // A preset difficulty on which hits cost the ship nothing, the game's key bindings, and the
    // shot and the tracing weapon held down from the first frame on.
    void HarmlessFireHeld(int32_t difficult) {
        const VumiDifficultyRow& row = g_difficultyPresets[difficult];
        g_config.difficult = difficult;
        g_config.damage = 0;
        g_config.malthenWave = row.malthenWave;
        g_config.cube = row.cube;
        g_config.netDown = row.netDown;
        // The game's bindings: bit n of the device is binding 3n.
        ASSERT_TRUE(SetKey(g_input.number, 6, plat::vk::Left));
        ASSERT_TRUE(SetKey(g_input.number, 9, plat::vk::Right));
        ASSERT_TRUE(SetKey(g_input.number, 12, 'Z'));
        ASSERT_TRUE(SetKey(g_input.number, 15, 'X'));
        plat::headless::SetTime(1000);
        Hold('Z', true);
        Hold('X', true);
    }

    static void Hold(int key, bool down) {
        plat::headless::ScheduleKey(1000, key, down);
        plat::headless::RunDueScript();
    }

    // Keeps the ship under the target's column along the bottom, or sweeps the bottom from side
    // to side when there is none (f counts the frames of the run).
    void SteerUnder(const EnemyRecord* target, int32_t f) {
        if (target) {
            Hold(plat::vk::Left, Ship().x > target->x + 400);
            Hold(plat::vk::Right, Ship().x < target->x - 400);
        } else {
            const int32_t phase = (f / 90) % 2;
            Hold(plat::vk::Left, phase == 0);
            Hold(plat::vk::Right, phase == 1);
        }
    }

    // What a shipped stage played to its boss's end showed, by stage frame numbers.
    struct BossStageRun {
        int32_t bossIn = -1;           // the first frame that finds the boss
        int32_t lowestHp = INT32_MAX;  // the boss's least hit points found before a frame
        int32_t bossDown = -1;         // the first frame that finds its death sequence
        int32_t reportAt = -1;         // the frame that queued the report's given line
        int32_t stageEnd = -1;         // the frame whose call ended the stage
        int32_t endPressure = 0;       // the pool's pressure in that frame
        bool resultEnd = false;        // the result screen went on to the next stage
    };

    // Plays the stage NewStage made (a playing code) from its first frame with the keys of
    // HarmlessFireHeld and the clock kept full, the ship under the boss once it is in, until its
    // result screen hands over to the next stage. The stage must end by the boss, as a stage that
    // ends, on to its result screen with the vortex calmed and the boss-destroyed overlay. `watch`
    // sees the run so far and the boss (nullptr when there is none) before every frame.
    using Watch = std::function<void(const BossStageRun&, const EnemyRecord*)>;
    BossStageRun PlayToTheNextStage(int32_t bossType, const std::string& reportLine, const Watch& watch = {},
                                    int32_t maxFrames = 30000) {
        BossStageRun run;
        const int32_t code = stage->stageCode;
        for (int32_t f = 0; f < maxFrames && !run.resultEnd; ++f) {
            const EnemyRecord* boss = nullptr;
            bool dying = false;
            for (int32_t i = 0; i < context->enemy->Capacity(); ++i) {
                const int32_t type = context->enemy->Record(i).type;
                if (type == bossType) boss = &context->enemy->Record(i);
                dying = dying || type == bossType + 100;
            }
            if (boss) {
                if (run.bossIn < 0) run.bossIn = stage->frame;
                run.lowestHp = std::min(run.lowestHp, boss->hp);
            }
            if (run.bossDown < 0 && dying) run.bossDown = stage->frame;
            if (watch) watch(run, boss);
            SteerUnder(boss, f);
            const int32_t playing = stage->stageCode;
            if (playing == code) context->timeLeft = VumiManagement::kRunTime;
            const int32_t frameBefore = stage->frame;
            // No window types the console out here: emptied before each frame, its queue holds
            // what the frame added.
            g_console.ClearQueue();
            const int32_t r = Frame();
            if (Ship().state == kPlayerDead) {
                ADD_FAILURE() << "the ship died on frame " << frameBefore;
                break;
            }
            if (playing == code && run.reportAt < 0 && !reportLine.empty() && g_console.pending > 0) {
                const std::vector<std::string> lines = ConsoleLines();
                if (std::find(lines.begin(), lines.end(), reportLine) != lines.end())
                    run.reportAt = frameBefore;
            }
            if (playing == code && r != kStageGoesOn) {
                EXPECT_EQ(r, code + 1) << "the stage ends by its boss, on to its result screen";
                run.stageEnd = frameBefore;
                run.endPressure = stage->frameResult.pressure;
                EXPECT_EQ(stage->stageCode, code + 1);
                EXPECT_EQ(stage->frame, 0);
                EXPECT_EQ(context->logo->state, kLogoBossDestroyed);
                EXPECT_EQ(static_cast<VumiNetworkConnection*>(stage->network)->mode, 1);
                if (r != code + 1) break;
            }
            if (playing == code + 1 && r != kStageGoesOn) {
                EXPECT_EQ(r, code + 2);
                run.resultEnd = true;
            }
        }
        return run;
    }

    // The first record of the pool of one of the types, or nullptr.
    const EnemyRecord* FirstOf(std::initializer_list<int32_t> types) const {
        for (int32_t i = 0; i < context->enemy->Capacity(); ++i) {
            const EnemyRecord& e = context->enemy->Record(i);
            for (int32_t t : types)
                if (e.type == t) return &e;
        }
        return nullptr;
    }

    std::string schedule;
    std::vector<char> replay;
    RecordingDraw recorded;
    std::unique_ptr<VumiStage> stage;
};
