#pragma once
// A game context with the game's key bindings, keys held through the headless back end, and a
// display list that records what a scene queues.
#include <string>
#include <vector>

#include "context_fixture.h"
#include "game/services/console.h"
#include "orlix/input.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "tests/enemies/recording_draw.h"

class SceneKeysFixture : public ContextFixture {
protected:
    void SetUp() override {
        ContextFixture::SetUp();
        // The bindings the main function makes.
        const int input = g_input.number;
        SetKey(input, 0, plat::vk::Up);
        SetKey(input, 3, plat::vk::Down);
        SetKey(input, 9, plat::vk::Right);
        SetKey(input, 6, plat::vk::Left);
        SetKey(input, 12, 'Z');
        SetKey(input, 15, 'X');
        SetKey(input, 18, 'C');
        ReleaseAll();
    }
    void TearDown() override {
        ReleaseAll();
        ContextFixture::TearDown();
    }

    static void Hold(int key, bool down) {
        plat::headless::ScheduleKey(0, key, down);
        plat::headless::RunDueScript();
    }
    static void ReleaseAll() {
        for (int key :
             {plat::vk::Up, plat::vk::Down, plat::vk::Left, plat::vk::Right, int('Z'), int('X'), int('C')})
            Hold(key, false);
        plat::Msg stray;
        while (plat::PeekMessage(&stray, true)) {
        }
    }

    // The waiting console lines, oldest first.
    static std::vector<std::string> Queued() {
        std::vector<std::string> lines;
        for (int32_t i = g_console.pending - 1; i >= 0; --i) lines.emplace_back(g_console.queue[i].text);
        return lines;
    }

    RecordingDraw recorder;
};
