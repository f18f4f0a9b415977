// The result screen between two stages: the bonus conversion, the pictures and the status marks.
#include <cstdio>

#include "game/enemies/enemy.h"
#include "game/enemies/schedule.h"
#include "game/patterns.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/draw.h"
#include "game/services/logo.h"
#include "game/services/ranking.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "orlix/tables.h"
#include "settings/config.h"

namespace {

constexpr int32_t kFont = kPatTextFont;
constexpr int32_t kLastFrame = 520;
// From kClosing to kGone the pictures and status rows have 20 frames to fade; after that they are
// not drawn, and the screen runs on empty of them until kLastFrame.
constexpr int32_t kClosing = 480;
constexpr int32_t kGone = 500;

struct Picture {
    int32_t pattern;
    int32_t overlay;  // -1: none
    int32_t first;
    // The frame at which the scale offset reaches 0. For kPictureA it starts at 310 - 270 = 40 and
    // falls by one a frame.
    int32_t zoom;
    char kind;  // which scale formula: 'A', 'B', 'C' or 'D'
};

constexpr Picture kPictureA{kPatResultPictures, kPatResultOverlays, 270, 310, 'A'};
constexpr Picture kPictureB{kPatResultPictures + 1, kPatResultOverlays + 1, 265, 305, 'B'};
constexpr Picture kPictureC{kPatResultPictures + 2, kPatResultOverlays + 2, 260, 305, 'C'};
constexpr Picture kPictureD{kPatResultMebius, -1, 260, 305, 'D'};

// The format must hold exactly one int conversion, because value is the single argument passed.
// Text longer than 31 characters is cut off by snprintf.
int32_t Text(VumiDraw* draw, int32_t x, int32_t y, const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    draw->DrawStringRop(x, y, text, 17, 256, kFont);
    return value;
}

// The time paid for one percent of kills, not for the whole stage. At 2000, a kill rate of 50%
// adds 100000 to the clock over 50 frames.
int32_t TimeBonus(int32_t code) {
    const bool easy = g_config.difficult == 0 || g_config.difficult == 1;
    if (code == kCodeMirageResult) return easy ? 2400 : 1800;
    return easy ? 2000 : 1500;
}

// An offset of 0 is the resting size: 256 by 256 for A, B and C, 256 by 296 for the default. B and
// C shrink one axis while the other grows, and that axis goes negative from z = 13 (256 - 260 =
// -4), so the caller has to check the results before drawing.
void Scales(char kind, int32_t z, int32_t* h, int32_t* v) {
    switch (kind) {
        case 'A':
            *h = 256 + 40 * z;
            *v = 256 + 40 * z;
            break;
        case 'B':
            *h = 256 - 20 * z;
            *v = 256 + 40 * z;
            break;
        case 'C':
            *h = 256 + 40 * z;
            *v = 256 - 20 * z;
            break;
        default:
            *h = 256 - 20 * z;
            *v = 296 + z;
            break;
    }
}

// A picture's life from its first frame to its closing, with its turning overlay.
void DrawPicture(VumiDraw* draw, const Picture& p, int32_t t) {
    if (t < p.first || t >= kGone) return;
    int32_t z;
    int32_t rop;
    int32_t overlayRop = 17;
    // Closing runs the offset upwards from 0, so the picture deforms again while rop falls from 19
    // at frame 480 to 9 at frame 499. The overlay shares that fade.
    if (t >= kClosing) {
        z = t - kClosing;
        rop = (kGone - t) / 2 + 9;
        overlayRop = rop;
    } else {
        z = p.zoom - t > 0 ? p.zoom - t : 0;
        // With first = 270, rop is -1 at frame 270, 0 at 271 and 9 at 289, then jumps to 17 from
        // 290 on.
        rop = t < p.first + 20 ? (t - (p.first + 20)) / 2 + 9 : 17;
    }
    int32_t h;
    int32_t v;
    Scales(p.kind, z, &h, &v);
    // The fade-in's first frame has no blend table: the picture waits a frame.
    if (rop >= 0 && h > 0 && v > 0) draw->PutCenteredScaledRop(120, 120, h, v, p.pattern, rop, 256);
    // The overlay has its own test, so it is drawn even in frames where the picture is skipped for
    // a negative rop or scale. Its angle moves one step a frame and wraps after 255.
    if (p.overlay != -1) draw->PutRotateDepthRop(120, 120, p.overlay, overlayRop, t % 256, 256);
}

// The picture the screen before had, shown once more with its blinking mark.
void DrawPictureAgain(VumiDraw* draw, const Picture& p, int32_t markPattern, int32_t markY, int32_t t) {
    if (t >= 290 && t < 330) {
        const int32_t z = 310 - t > 0 ? 310 - t : 0;
        const int32_t rop = t < 310 ? (t - 290) / 2 + 9 : 17;
        draw->PutCenteredScaledRop(120, 120, 256 + 40 * z, 256 + 40 * z, p.pattern, rop, 256);
        draw->PutRotateDepthRop(120, 120, p.overlay, 17, t % 256, 256);
    } else if (t >= 330 && t < 350) {
        const int32_t rop = (350 - t) / 2 + 9;
        draw->PutCenteredRop(120, 120, p.pattern, rop, 256);
        draw->PutRotateDepthRop(120, 120, p.overlay, rop, t % 256, 256);
        if (t % 4 < 2) draw->PutCenteredRop(160, markY, markPattern, 17, 256);
    } else if (t >= 350 && t < 370) {
        if (t % 2 == 1) draw->PutCenteredRop(160, markY, markPattern, 17, 256);
    }
}

// The row opens narrow and tall and closes wide and flat. At t == from, z is 20, giving 56 by 656;
// at the last closing frame, u is 19, giving 617 by 66. Both scales stay positive throughout,
// which is why no size test is needed here.
void DrawStatusRow(VumiDraw* draw, int32_t first, int32_t y, int32_t secondA, int32_t secondB, int32_t from,
                   int32_t t) {
    if (t < from || t >= kGone) return;
    int32_t h = 256;
    int32_t v = 256;
    int32_t rop = 17;
    if (t >= kClosing) {
        const int32_t u = t - kClosing;
        h = 256 + u * u;
        v = 256 - 10 * u;
        rop = (kGone - t) / 2 + 9;
    } else {
        const int32_t z = from + 20 - t > 0 ? from + 20 - t : 0;
        h = 256 - 10 * z;
        v = 256 + z * z;
        if (t < from + 20) rop = (t - from) / 2 + 9;
    }
    // The second pattern changes every five frames, secondA first in each ten.
    const int32_t second = t % 10 < 5 ? secondA : secondB;
    draw->PutCenteredScaledRop(160, y, h, v, first, rop, 256);
    draw->PutCenteredScaledRop(160, y + 5, h, v, second, rop, 256);
}

}  // namespace

// StageResult calls this on frame 0, while kills, cubes and the schedule still hold the finished
// stage's numbers. It turns them into the two values ResultBonusTable counts down from.
void VumiStage::ResultFirstFrame() {
    logo->state = kLogoBossDestroyed;
    logo->frame = 0;
    Network()->SetMode(1);
    Scroll()->fade = 80;
    Scroll()->fadeLength = 80;
    sound->PlayBgm(3);
    // A schedule without spawn lines gives no percentage to speak of.
    const int32_t spawns = schedule->spawnCount;
    // The product is 64-bit so that a large kill count cannot overflow, and the division rounds
    // down: 199 of 200 gives 99 and misses the bit for 100.
    killPercent = spawns > 0 ? static_cast<int32_t>(int64_t{kills} * 100 / spawns) : 0;
    // Dividing by 100 and adding 1 lets the countdown end in at most 100 frames, inside the 120
    // that the table gives it. For 250 cubes the step is 3: 83 full steps leave 1 cube for the
    // final payment.
    cubeStep = cubes / 100 + 1;
    player->state = kPlayerAutoPilot;
    player->stateFrames = 0;
    // Codes 3 and 4 both give 1. The range test below keeps the three bit groups, starting at 0, 8
    // and 12, from running into each other.
    const int32_t n = (stageCode - 1) / 2;
    if (n >= 0 && n < 4) {
        ranking->achievements |= uint64_t{1} << n;
        if (killPercent == 100) ranking->achievements |= uint64_t{1} << (12 + n);
        if (killPercent == 0) ranking->achievements |= uint64_t{1} << (8 + n);
    }
}

// This both draws and pays: from frame 200 it moves killPercent and cubes into the clock and
// score. Calling it twice in a frame would pay two steps at once.
void VumiStage::ResultBonusTable(int32_t t) {
    if (t >= 120 && t < 150) {
        // The two rules start at y 30 and 70 and move 2 pixels a frame towards each other, meeting
        // at 50 when d is 10 and then passing through.
        const int32_t d = t - 120;
        const int32_t rop = t < 134 ? 17 : (150 - t) / 2 + 9;
        draw->PutCenteredRop(120, 30 + 2 * d, kPatRuleH, rop, 256);
        draw->PutCenteredRop(120, 70 - 2 * d, kPatRuleH, rop, 256);
    }
    if (t >= 120 && t < 320) {
        // Squaring the countdown makes the rows rush in and settle gently: s is 1600 at frame 120,
        // 400 at 140 and 0 from 160 on. Meanwhile rop climbs from 9 to 17.
        const int32_t c = t < 160 ? 160 - t : 0;
        const int32_t s = c * c;
        const int32_t rop = (40 - c) / 5 + 9;
        draw->PutCenteredScaledRop(120, 50, 256, s + 256, kPatBandH, rop, 256);
        draw->PutCenteredScaledRop(120, 50, 256, 256 - s / 8, kPatResultHeading, rop, 256);
        draw->PutCenteredRop(120 + s, 78, kPatResultKills, 17, 256);
        Text(draw, 130 - s, 82, "%3d", killPercent);
        bool counted = false;
        // Counting waits 40 frames after the rows have settled, so the player can read the full
        // figures first. One percent is paid a frame.
        if (t >= 200 && killPercent > 0) {
            *timeLeft += TimeBonus(stageCode);
            AddScore(1000);
            --killPercent;
            counted = true;
        }
        draw->PutCenteredRop(120 + s, 106, kPatResultCubes, 17, 256);
        Text(draw, 90 - s, 106, "%7d", cubes);
        if (t >= 200 && cubes > 0) {
            if (cubeStep <= cubes) {
                cubes -= cubeStep;
                AddScore(int64_t{cubeStep} * 10);
                // Fewer cubes than one step remain, so the rest is paid in one go. Clearing cubes
                // then stops the outer test from paying again.
                counted = true;
            } else if (cubes % 100 > 0) {
                AddScore(int64_t{cubes} * 10);
                cubes = 0;
                cubeStep = 0;
                counted = true;
            }
        }
        // The factors match what the countdown pays in score, so this total falls as the score
        // rises. It is printed after this frame's step: 50 percent and 200 cubes left show 52000.
        Text(draw, 90 - s, 128, "%7d", killPercent * 1000 + cubes * 10);
        int32_t labelRop = 17;
        if (counted) {
            // The sound plays once in a counting frame even when both kills and cubes moved.
            sound->PlaySe(10, 0);
            labelRop = (t % 16) / 2 + 9;
        }
        draw->PutCenteredScaledRop(120 + s, 128, 256, 256 - s / 8, kPatResultBonus, labelRop, 255);
    } else if (t >= 320 && t < 360) {
        // The exit mirrors the entrance, with s growing from 0 to 1521 and the rows leaving to
        // opposite sides. Nothing is paid here, so whatever is left in the counters is just shown.
        const int32_t c = t - 320;
        const int32_t s = c * c;
        const int32_t rop = (40 - c) / 5 + 9;
        draw->PutCenteredScaledRop(120, 50, 256, 4 * s + 256, kPatBandH, rop, 256);
        draw->PutCenteredScaledRop(120, 50, 256, 4 * s + 256, kPatResultHeading, rop, 256);
        draw->PutCenteredRop(120 - s, 78, kPatResultKills, 17, 256);
        Text(draw, 130 + s, 82, "%3d", killPercent);
        draw->PutCenteredRop(120 + s, 106, kPatResultCubes, 17, 256);
        Text(draw, 90 - s, 106, "%7d", cubes);
        draw->PutCenteredScaledRop(120 - s, 128, 256, 256 - s / 8, kPatResultBonus, rop, 256);
        Text(draw, 90 - s, 128, "%7d", killPercent * 1000 + cubes * 10);
    }
}

// Each later result screen leaves out one more picture of the A, B, C set. ResultMarks shows the
// picture that dropped out one last time, so the two switches must be changed together.
void VumiStage::ResultPictures(int32_t t) {
    switch (stageCode) {
        case kCodeOriginResult:
            DrawPicture(draw, kPictureA, t);
            DrawPicture(draw, kPictureB, t);
            DrawPicture(draw, kPictureC, t);
            break;
        case kCodeChaosResult:
            DrawPicture(draw, kPictureB, t);
            DrawPicture(draw, kPictureC, t);
            break;
        case kCodeMirageResult:
            DrawPicture(draw, kPictureC, t);
            break;
        default:
            DrawPicture(draw, kPictureD, t);
            break;
    }
}

void VumiStage::ResultMarks(int32_t t) {
    switch (stageCode) {
        case kCodeOriginResult:
            DrawStatusRow(draw, kPatResultStatusLabel, 205, kPatResultStatusWordA, kPatResultStatusWordB, 290,
                          t);
            break;
        case kCodeChaosResult:
            DrawStatusRow(draw, kPatResultStatusLabel, 175, kPatResultStatusWordA + 1,
                          kPatResultStatusWordB + 1, 360, t);
            // The old picture's mark flickers until frame 369 while the new row starts at 360, so
            // the two overlap for ten frames at different heights.
            DrawPictureAgain(draw, kPictureA, kPatResultStatusMark, 205, t);
            break;
        case kCodeMirageResult:
            DrawStatusRow(draw, kPatResultStatusMark, 145, kPatResultStatusWordA + 2,
                          kPatResultStatusWordB + 2, 360, t);
            DrawPictureAgain(draw, kPictureB, kPatResultStatusMark, 175, t);
            break;
        default:
            DrawPictureAgain(draw, kPictureC, kPatResultStatusWordA, 175, t);
            break;
    }
}

// The screen lasts from frame 0 to 520 and relies on frame being 0 at its first call; otherwise
// ResultFirstFrame is skipped and the countdown has no prepared values.
int32_t VumiStage::StageResult(Orlix::ORLIX* /*surface*/) {
    const int32_t t = frame;
    if (t == 0) ResultFirstFrame();
    ResultBonusTable(t);
    ResultPictures(t);
    ResultMarks(t);
    int32_t result = kScriptGoesOn;
    // Control of the ship returns here, undoing the autopilot that ResultFirstFrame switched on.
    if (t == kLastFrame) {
        player->state = kPlayerNormal;
        player->stateFrames = 0;
        Network()->SetMode(2);
        result = kScriptStageOver;
    }
    // The offset of 64 is a quarter of the 256-step turn, so the centre moves in a circle around
    // (120, 120). The table must reach index 319.
    Network()->centreX = 120 + g_sinTable[(t % 256) + 64] / 8;
    Network()->centreY = 120 + g_sinTable[t % 256] / 8;
    PoolFrame();
    network->Run();
    // Input is stepped here too, so a recording gains its two bytes for these frames and playback
    // reads them back in the same rhythm.
    InputStep();
    logo->Run();
    scroll->Run();
    ++frame;
    return result;
}
