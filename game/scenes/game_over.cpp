/*
 * Plays the closing sequence of a lost run from one frame counter. Start rewinds the counter and
 * clears the finished mark; Run then polls the pad, queues the sprites for the current frame and
 * advances by one. Once the last frame has passed, Run answers kSceneDone straight away, without
 * drawing, until Start is called again.
 */
#include "game/scenes/game_over.h"

#include "game/patterns.h"
#include "game/scenes/management.h"
#include "game/services/console.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/scene_result.h"
#include "game/services/sound.h"
#include "orlix/tables.h"

namespace {

constexpr int32_t kMusicGameOver = 5;

constexpr ConsoleText kDisconnect[] = {{"", 0},
                                       {"", 0},
                                       {"", 0},
                                       {"", 0},
                                       {" disconnecting.....", 0},
                                       {"", 0},
                                       {"", 0},
                                       {"", 40},
                                       {"  system down...", 0}};

}  // namespace

VumiGameOver::VumiGameOver(VumiManagement* context)
    : VumiObject(context), soundManager(context->sound), pool(context->enemy), pad(context->control) {}

void VumiGameOver::Start() {
    *score = 0;
    frame = 0;
    blink = 0;
    done = 0;
}

int32_t VumiGameOver::Run(Orlix::ORLIX*) {
    if (done == 1) {
        frame = 0;
        return kSceneDone;
    }
    const int32_t t = frame;
    pad->Update();
    if (t == 1) {
        soundManager->PlayBgm(kMusicGameOver);
        g_console.ClearQueue();
        g_console.AddLines(kDisconnect);
    }
    if (t < 120) draw->PutCenteredScaledRop(120, 120, 256, 256, kPatGameOverFlash, 9 + (120 - t) / 15, 256);
    if (t < 40) {
        draw->PutCenteredRop(120, 120, kPatLightBeam, 9 + (40 - t) / 5, 256);
        ++frame;
        return kSceneRunning;
    }
    if (t >= 80) {
        // u opens the pictures over 18 frames, holds them, and closes them over the last 18.
        const int32_t u = t < 98 ? t - 80 : t < 400 ? 18 : kLastFrame - t;
        const int32_t h = u / 2;
        // The stretch falls from 976 at u = 0 to 976 - 40 * 18 = 256 at u = 18, while the rop 11 +
        // h climbs from 11 to 20.
        const int32_t s = 976 - 40 * u;
        draw->PutCenteredScaledRop(120, 120, 257, s, kPatGameOverCentre, 11 + h, 256);
        draw->PutCenteredScaledRop(120, 120, s, 256, kPatBandH, 11 + h, 256);
        // A press jumps to the closing frames. t keeps its old value, so this frame still draws
        // the held picture, and the increment below makes the next one 401.
        if (t < 400 && t > 97 && pad->trigger != 0) frame = 400;
        const int32_t wobbleX = 257 + g_sinTable[(29 * t) & 255] / 4;
        // The index reaches 255 + 64 = 319, so the table must extend at least 64 entries past the
        // 256 the mask allows.
        const int32_t wobbleY = 257 + g_sinTable[((31 * t) & 255) + 64] / 4;
        draw->PutCenteredScaledRop(220, 120, wobbleX, wobbleY, kPatGameOverSide, 11 + h, 256);
        draw->PutCenteredScaledRop(220, 120, s, 256, kPatBandV, 11 + h, 256);
    }
    if (frame == kLastFrame) {
        done = 1;
        frame = 0;
        return kSceneDone;
    }
    ++frame;
    return kSceneRunning;
}
