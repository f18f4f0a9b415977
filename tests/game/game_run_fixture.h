#pragma once
// The whole game (GameMain) on the headless back end, in a private copy of the game folder, with
// a hook after every game frame that may look at the window, press keys and end the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/program/app.h"
#include "game/program/window.h"
#include "game/services/ranking.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "tests/game/game_folder.h"
#include "tests/support/temp_files.h"

class GameRunFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kStartMs = 10000;

    void SetUp() override {
        previousDir = std::filesystem::current_path();
        const char* gameDir = std::getenv("VUMI_GAME_DIR");
        ASSERT_NE(gameDir, nullptr) << "the suites run with the game folder in VUMI_GAME_DIR";
        source = gameDir;
        ASSERT_TRUE(std::filesystem::exists(source / "bmp" / "vumi_main.dar"))
            << "the game data is not built";
        plat::SelectBackend(plat::BackendKind::Headless);
        temp = std::make_unique<vumi_test::TempFolder>("vumi-game");
        ASSERT_FALSE(temp->Path().empty());
        root = temp->Path();
        workDir = root / folderName;
        std::filesystem::create_directories(root / "run");
        // Each run has its own single-instance lock.
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        vumi_test::MakeGameFolder(workDir, source);
        // A fresh installation's ranking: a build keeps what was played in its own folder.
        VumiRanking fresh(nullptr, 128);
        fresh.SetDefaults();
        ASSERT_TRUE(fresh.Save((workDir / "data" / "score.dat").c_str()));
        std::filesystem::current_path(workDir);
        plat::headless::SetTime(kStartMs);
        plat::headless::ClearKeyScript();
        for (int key : {plat::vk::Up, plat::vk::Down, plat::vk::Left, plat::vk::Right, int('Z'), int('X'),
                        int('C'), plat::vk::Escape, plat::vk::F9})
            plat::headless::ScheduleKey(kStartMs, key, false);
        plat::headless::RunDueScript();
        plat::ClearMessageBoxLog();
        g_startSeed = [] { return 1234u; };
        current = this;
        plat::headless::SetFrameHook(&GameRunFixture::OnCaptured);
    }

    void TearDown() override {
        plat::headless::SetFrameHook(nullptr);
        current = nullptr;
        plat::Msg stray;
        while (plat::PeekMessage(&stray, true)) {
        }
        std::filesystem::current_path(previousDir);
        temp.reset();
    }

    // Runs the game; onFrame sees the window after every game frame (numbered from 1) and
    // returns true to end the run there (as a quit message would). A run also ends at maxFrames.
    int Run(std::function<bool(VumiWindow&, int64_t)> hook, int64_t maxFrames = 20000) {
        onFrame = std::move(hook);
        limit = maxFrames;
        lastFrame = 0;
        quitPosted = false;
        return GameMain(nullptr, nullptr, "", 1);
    }

    // A key press or release that the next game frame sees.
    static void Key(int key, bool down) {
        plat::headless::ScheduleKey(0, key, down);
        plat::headless::RunDueScript();
    }

    static void OnCaptured(const plat::headless::Frame&) {
        GameRunFixture* self = current;
        auto* w = dynamic_cast<VumiWindow*>(g_app ? g_app->mainWindow : nullptr);
        if (!self || !w || w->frameCount == self->lastFrame || self->quitPosted) return;
        self->lastFrame = w->frameCount;
        const bool stop = self->onFrame(*w, self->lastFrame) || self->lastFrame >= self->limit;
        if (stop) {
            self->quitPosted = true;
            plat::PostQuitMessage(0);
        }
    }

    // Where the copy of the game folder goes under the private folder (a fixture may name another).
    std::filesystem::path folderName = "game";
    std::filesystem::path source;
    std::unique_ptr<vumi_test::TempFolder> temp;  // removed after the run has left it
    std::filesystem::path root;
    std::filesystem::path workDir;
    std::filesystem::path previousDir;
    std::function<bool(VumiWindow&, int64_t)> onFrame;
    int64_t limit = 0;
    int64_t lastFrame = 0;
    bool quitPosted = false;
    static inline GameRunFixture* current = nullptr;
};
