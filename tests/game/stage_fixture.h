#pragma once
// A stage scene on a real game context, driven one frame at a time; the stage's own pictures go to
// a recording display list, everything else to the context's list, which is emptied every frame.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/console.h"
#include "game/control.h"
#include "game/draw.h"
#include "game/enemies/enemy.h"
#include "game/enemies/schedule.h"
#include "game/player.h"
#include "game/stage.h"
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
        VumiDraw* list = context->draw;
        for (int32_t i = 0; i < list->count; ++i) {
            list->commands[i].greater = list->commands[i].less = list->commands[i].equal = -1;
        }
        list->count = 0;
        list->cursor = 0;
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

    std::string schedule;
    std::vector<char> replay;
    RecordingDraw recorded;
    std::unique_ptr<VumiStage> stage;
};
