#include "game/scenes/system_log.h"

#include <cstdio>

#include "game/enemies/enemy.h"
#include "game/patterns.h"
#include "game/scenes/management.h"
#include "game/scenes/streaks.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/ranking.h"
#include "game/services/scene_result.h"
#include "game/services/sound.h"

namespace {

constexpr int32_t kDigit0 = kPatSmallFont + 1;                     // the small font's digits 0 to 9
constexpr int32_t kTimeSeparator = kPatConsoleFont + (':' - ' ');  // the console font's colon
constexpr int32_t kPageTurn = 10;
constexpr int32_t kClose = 9;

int32_t Abs(int32_t v) {
    return v < 0 ? -v : v;
}

}  // namespace

VumiSystemLog::VumiSystemLog(VumiManagement* context)
    : VumiObject(context),
      tunnelPicture(context->tunnel),
      soundManager(context->sound),
      pool(context->enemy) {}

void VumiSystemLog::Reset() {
    page = 0;
    slide = -8;
    frame = 0;
    phase = kSyslogOpening;
}

void VumiSystemLog::DrawFlag(int32_t index, int32_t x, int32_t y, int32_t pattern, int32_t rop) {
    if (index < 0 || index >= kAchievements) return;
    const bool earned = (ranking->achievements >> index) & 1u;
    draw->PutCenteredRop(x, y, earned ? pattern : pat_title::kPatAchievementLocked, rop, 256);
}

// Leading zeros are drawn dim; a value wider than the field shows its last digits.
void VumiSystemLog::DrawNumber(int32_t x, int32_t y, uint64_t value, int32_t digits, int32_t rop,
                               int32_t dim) {
    uint64_t divisor = 1;
    for (int32_t i = 1; i < digits; ++i) divisor *= 10;
    for (; divisor > 0; divisor /= 10, x += 6) {
        const uint64_t q = value / divisor;
        if (q > 0) {
            draw->PutCenteredRop(x, y, kDigit0 + static_cast<int32_t>(q % 10), rop, 256);
        } else {
            draw->PutCenteredRop(x, y, kDigit0, dim, 256);
        }
    }
}

void VumiSystemLog::DrawPageTexts(int32_t rop) {
    char text[16];
    std::snprintf(text, sizeof text, "%d/%d", page + 1, kPages);
    draw->DrawStringRop(36, 188, text, rop, 257, kPatTextFont);
    std::snprintf(text, sizeof text, "%d/%d", ranking->CountAchievements(), kAchievements);
    draw->DrawStringRop(190, 16, text, rop, 257, kPatTextFont);
}

void VumiSystemLog::DrawStats(int32_t step) {
    const int32_t rop = 9 + step;
    const int32_t dim = 9 + step / 2;
    DrawPageTexts(rop);
    draw->DrawStringRop(8, 204, "TotalScore", rop, 257, kPatSmallFont);
    DrawNumber(95, 204, ranking->totalScore, 18, rop, dim);
    draw->DrawStringRop(8, 212, "Total M.C.", rop, 257, kPatSmallFont);
    DrawNumber(95, 212, ranking->totalCubes, 18, rop, dim);
    draw->DrawStringRop(8, 220, "PlayCount", rop, 257, kPatSmallFont);
    DrawNumber(95, 220, ranking->playCount, 18, rop, dim);
    draw->DrawStringRop(8, 228, "PlayTime", rop, 257, kPatSmallFont);
    // 40 frames a second.
    const uint64_t p = ranking->playTime;
    DrawNumber(95, 228, p / 144000, 4, rop, dim);
    draw->PutCenteredRop(119, 228, kTimeSeparator, rop, 256);
    DrawNumber(125, 228, (p / 2400) % 60, 2, rop, dim);
    draw->PutCenteredRop(137, 228, kTimeSeparator, rop, 256);
    DrawNumber(143, 228, (p / 40) % 60, 2, rop, dim);
}

// True once the icons are in: browsing starts in the same frame.
bool VumiSystemLog::Opening(int32_t t) {
    const int32_t a = 8 - t;
    const int32_t r = t < 8 ? t : 8;
    draw->PutCenteredRop(120, 16 + a * a, pat_title::kPatLogHeader, 9 + r, 256);
    draw->PutCenteredRop(120, 188 - a * a, pat_title::kPatLogPageBar, 9 + r, 256);
    DrawStats(r);
    DrawPageTexts(9 + r);
    if (slide >= 0) {
        phase = kSyslogBrowsing;
        return true;
    }
    for (int32_t i = 0; i < 8; ++i)
        DrawFlag(i, 120 - slide * slide, 28 + 20 * i, pat_title::kPatAchievements + i, 17);
    ++slide;
    return false;
}

void VumiSystemLog::Browsing() {
    draw->PutCenteredRop(120, 16, pat_title::kPatLogHeader, 17, 256);
    draw->PutCenteredRop(120, 188, pat_title::kPatLogPageBar, 17, 256);
    const int32_t o = 2 * slide * Abs(slide);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t k = 8 * page + i;
        DrawFlag(k, 120 + o, 28 + 20 * i, pat_title::kPatAchievements + k, 17);
    }
    DrawStats(8);
    // While a page slides in, the arrow on its side flickers and kicks outward.
    if (slide >= 0) {
        draw->PutRotateDepthRop(24, 188, kPatArrowRight, 17, 128, 258);
    } else if (slide % 2 == 0) {
        draw->PutRotateDepthRop(24 + slide, 188, kPatArrowRight, 17, 128, 258);
    }
    if (slide <= 0) {
        draw->PutRotateDepthRop(72, 188, kPatArrowRight, 17, 0, 258);
    } else if (slide % 2 == 0) {
        draw->PutRotateDepthRop(72 + slide, 188, kPatArrowRight, 17, 0, 258);
    }
    if (slide < 0) {
        // The page being left goes out to the right.
        const int32_t q = page + 1;
        const int32_t d = -8 - slide;
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t k = 8 * q + i;
            DrawFlag(k, 120 + 2 * d * d, 28 + 20 * i, pat_title::kPatAchievements + k, 17);
        }
        ++slide;
    } else if (slide > 0) {
        const int32_t q = page - 1;
        const int32_t d = 8 - slide;
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t k = 8 * q + i;
            DrawFlag(k, 120 - 2 * d * d, 28 + 20 * i, pat_title::kPatAchievements + k, 17);
        }
        --slide;
    } else {
        const uint16_t trigger = control->trigger;
        // Right and Left together turn forward and straight back: the page stays, sliding in
        // from the left.
        if ((trigger & VumiControl::kRight) && page < kPages - 1) {
            soundManager->PlaySe(kPageTurn, 0);
            ++page;
            slide = 8;
        }
        if ((trigger & VumiControl::kLeft) && page > 0) {
            soundManager->PlaySe(kPageTurn, 0);
            --page;
            slide = -8;
        }
        if (trigger & VumiControl::kAnyButton) {
            phase = kSyslogClosing;
            soundManager->PlaySe(kClose, 0);
            frame = 0;
        }
    }
    AddStreak(pool, frame);
}

int32_t VumiSystemLog::Closing(int32_t t) {
    const int32_t a = 32 - t;
    draw->PutCenteredRop(120, 16 + t * t / 8, pat_title::kPatLogHeader, 9 + a / 4, 256);
    draw->PutCenteredRop(120, 188 - t * t / 8, pat_title::kPatLogPageBar, 9 + a / 4, 256);
    if (t < 8) {
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t k = 8 * page + i;
            DrawFlag(k, 120, 28 + 20 * i, pat_title::kPatAchievements + k, 17 - t);
        }
        DrawStats(8 - t);
    }
    return t >= 32 ? kSceneDone : kSceneRunning;
}

int32_t VumiSystemLog::Run(Orlix::ORLIX*) {
    control->Update();
    const int32_t t = frame;
    int32_t result = kSceneRunning;
    switch (phase) {
        case kSyslogOpening:
            if (Opening(t)) Browsing();
            break;
        case kSyslogBrowsing:
            Browsing();
            break;
        default:
            result = Closing(t);
            break;
    }
    pool->Run(120, 120);
    ++frame;
    return result;
}
