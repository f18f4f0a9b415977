#include "game/scenes/to_be_continued.h"

#include <algorithm>

#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/scenes/management.h"
#include "game/services/backgrounds.h"
#include "game/services/draw.h"
#include "game/services/random.h"
#include "game/services/scene_result.h"
#include "game/services/sound.h"

namespace {

constexpr int32_t kPriority = 256;
// One past Ombrel's last picture: the closing beat draws it, and it shows nothing.
constexpr int32_t kPastOmbrel = pat_ombrel::kPatTunnel + 1;
constexpr int32_t kSeNoiseLong = 20;

int32_t Sq(int32_t v) {
    return v * v;
}

}  // namespace

VumiToBeContinued::VumiToBeContinued(VumiManagement* context)
    : VumiObject(context),
      soundManager(context->sound),
      pool(context->enemy),
      ownTunnel(new VumiTunnel(context->draw)) {}

VumiToBeContinued::~VumiToBeContinued() {
    delete ownTunnel;
}

void VumiToBeContinued::Start(int8_t n) {
    *score = 0;
    frame = 0;
    variant = n;
}

void VumiToBeContinued::StartVariant0() {
    Start(0);
}
void VumiToBeContinued::StartVariant6() {
    Start(6);
}
void VumiToBeContinued::StartVariant9() {
    Start(9);
}
void VumiToBeContinued::StartVariant12() {
    Start(12);
}

int32_t VumiToBeContinued::LastFrame() const {
    switch (variant) {
        case 6:
            return kLastFrame6;
        case 9:
            return kLastFrame9;
        case 12:
            return kLastFrame12;
        default:
            return kLastFrame0;
    }
}

int32_t VumiToBeContinued::Run(Orlix::ORLIX*) {
    const int32_t f = frame;
    const int32_t last = LastFrame();
    // Past the last frame the sequence only reports that it has ended.
    if (f > last) return kSceneDone;
    switch (variant) {
        case 6:
            RunVariant6(f);
            break;
        case 9:
            RunVariant9(f);
            break;
        case 12:
            RunVariant12(f);
            break;
        default:
            RunVariant0(f);
            break;
    }
    ++frame;
    return f == last ? kSceneDone : kSceneRunning;
}

// --- building blocks ------------------------------------------------------------------------

void VumiToBeContinued::FastCredit(int32_t f, int32_t pattern, int32_t t0) {
    if (f < t0 || f >= t0 + 240) return;
    const int32_t u = f - t0;
    int32_t rop = std::min(u / 3, 8) + 9;
    if (u >= 217) rop -= (u - 216) / 3;
    draw->PutCenteredRop(120, 240 - u, pattern, rop, kPriority);
}

void VumiToBeContinued::SlowCredit(int32_t f, int32_t pattern, int32_t t0) {
    if (f < t0 || f >= t0 + 480) return;
    const int32_t u = f - t0;
    int32_t rop = std::min(u / 3, 8) + 9;
    if (u >= 433) rop -= (u - 432) / 6;
    draw->PutCenteredRop(120, 240 - u / 2, pattern, rop, kPriority);
}

void VumiToBeContinued::CrossFade(int32_t f, int32_t from, int32_t to, int32_t t0, bool dim) {
    const int32_t c = std::min(f - t0, 24);
    if (8 - c / 3 > 0) draw->PutCenteredRop(120, 120, from, (dim ? 8 : 17) - c / 3, kPriority);
    draw->PutCentered(120, 120, to, kPriority);
}

void VumiToBeContinued::NoiseBars() {
    for (int32_t y = 0; y <= 232; y += 8) draw->Put(0, y, kPatNoiseBars + RandomBelow(30), 255);
}

void VumiToBeContinued::Slide(int32_t f, int32_t t0) {
    if (f < t0 || f >= t0 + 1760) return;
    const int32_t v = f - t0;
    const int32_t a = v < 40 ? v : v <= 1719 ? 40 : 1760 - v;
    draw->PutCenteredRop(140, v / 2 - 145, pat_ombrel::kPatCreditPicture, a / 5 + 9, 255);
}

void VumiToBeContinued::AddMark(int32_t y) {
    const int32_t mx = RandomBelow(16000);
    const int32_t mz = RandomBelow(10000);
    const int32_t mvy = RandomBelow(100);
    const int32_t may = RandomBelow(6);
    EnemyRecord r = kFreeRecord;
    r.type = kObjSequenceMark;
    r.x = 4000 + mx;
    r.y = y;
    r.z = 20000 + mz;
    r.vy = -100 - mvy;
    r.ay = -may;
    pool->AddRecord(r);
}

// --- variant 0: to be continued ---------------------------------------------------------------

void VumiToBeContinued::RunVariant0(int32_t f) {
    VumiDraw* d = draw;
    if (f < 280) {
        // Eight letters fly in, rest, and fly out again; q is how far they are from their places.
        const bool leaving = f >= 200;
        const int32_t v = leaving ? f - 200 : std::min(f, 80);
        const int32_t w = 80 - v;
        const int32_t q = leaving ? v : w;
        const int32_t rop = (leaving ? w : v) / 10 + 9;
        const int32_t big = Sq(q) / 30 + 256;
        const int32_t off = Sq(q) / 100;
        d->PutCenteredScaledRop(44, 120, big, big, pat_ombrel::kPatTitleWord1, rop, kPriority);
        d->PutCenteredRop(71, 120 - off, pat_ombrel::kPatTitleWord1 + 1, rop, kPriority);
        d->PutCenteredRop(101, leaving ? 120 + off : 120, pat_ombrel::kPatTitleWord1 + 2, rop, kPriority);
        d->PutCenteredRop(130 + off, 120, pat_ombrel::kPatTitleWord1 + 3, rop, kPriority);
        d->PutCenteredRop(153 - off, 120, pat_ombrel::kPatTitleWord1 + 4, rop, kPriority);
        d->PutCenteredRop(175, 120 + off, pat_ombrel::kPatTitleWord1 + 5, rop, kPriority);
        d->PutCenteredScaledRop(188, 120, big, big, pat_ombrel::kPatTitleWord1 + 6, rop, kPriority);
        d->PutCenteredRop(205, 120 - off, pat_ombrel::kPatTitleWord1 + 7, rop, kPriority);
    } else if (f < 560) {
        const bool leaving = f >= 480;
        const int32_t v = leaving ? f - 480 : std::min(f - 280, 80);
        const int32_t w = 80 - v;
        const int32_t q = leaving ? v : w;
        const int32_t rop = (leaving ? w : v) / 10 + 9;
        const int32_t big = Sq(q) / 30 + 256;
        const int32_t off = Sq(q) / 100;
        d->PutCenteredRop(41, 120 + off, pat_ombrel::kPatTitleWord2, rop, kPriority);
        d->PutCenteredRop(59, 120 - off, pat_ombrel::kPatTitleWord2 + 1, rop, kPriority);
        d->PutCenteredScaledRop(104, 120, big, big, pat_ombrel::kPatTitleWord2 + 2, rop, kPriority);
        d->PutCenteredRop(150 + off, 120, pat_ombrel::kPatTitleWord2 + 3, rop, kPriority);
        d->PutCenteredRop(184 - off, 120, pat_ombrel::kPatTitleWord2 + 4, rop, kPriority);
    } else {
        for (int32_t i = 0; i <= 50; ++i) FastCredit(f, pat_ombrel::kPatCreditRoll + i, 560 + 12 * i);
    }
}

// --- variant 6: the ending of the first boss ----------------------------------------------------

void VumiToBeContinued::RunVariant6(int32_t f) {
    for (int32_t i = 0; i <= 11; ++i) FastCredit(f, pat_ombrel::kPatFastCredits + i, 80 + 16 * i);
    for (int32_t i = 0; i <= 51; ++i) SlowCredit(f, pat_ombrel::kPatCreditRoll + i, 560 + 24 * i);
    Slide(f, 560);
    if (f >= 2320 && f < 2680)
        draw->PutCenteredRop(120, 120, pat_ombrel::kPatFastCredits + 1, std::min((f - 2320) / 5, 8) + 9,
                             kPriority);
    if (f >= 2680 && f < 2720) NoiseBars();
}

// --- variant 9: the ending of the final boss's destruction ---------------------------------------

void VumiToBeContinued::RunVariant9(int32_t f) {
    VumiDraw* d = draw;
    if (f < 120) {
        const int32_t s = f < 16 ? (16 - f) * 200 + 256 : 256;
        d->PutCenteredScaledRop(120, 120, s, s, pat_ombrel::kPatSecondEndingTitle, std::min(f, 8) + 9,
                                kPriority);
    } else if (f < 300) {
        const int32_t c = std::min(f - 120, 24);
        if (8 - c / 3 > 0)
            d->PutCenteredRop(120, 120, pat_ombrel::kPatSecondEndingTitle, 17 - c / 3, kPriority);
        d->PutCenteredRop(120, 120, pat_ombrel::kPatEndingPictures, std::min(f - 120, 16) / 2 + 9, kPriority);
    } else if (f < 500) {
        CrossFade(f, pat_ombrel::kPatEndingPictures, pat_ombrel::kPatEndingPictures + 1, 300, false);
        if (f >= 380) d->PutCentered(120, 228, pat_ombrel::kPatSecondEndingCaption, 257);
    } else if (f < 580) {
        CrossFade(f, pat_ombrel::kPatEndingPictures + 1, pat_ombrel::kPatEndingPictures + 2, 500, false);
    } else if (f < 660) {
        CrossFade(f, pat_ombrel::kPatEndingPictures + 2, pat_ombrel::kPatEndingPictures + 3, 580, false);
    } else if (f < 860) {
        CrossFade(f, pat_ombrel::kPatEndingPictures + 3, pat_ombrel::kPatEndingPictures + 4, 660, false);
        if (f >= 760) d->PutCentered(120, 228, pat_ombrel::kPatSecondEndingTitle, 257);
    } else if (f < 900) {
        NoiseBars();
    }
    for (int32_t i = 0; i <= 11; ++i) FastCredit(f, pat_ombrel::kPatFastCredits + i, 920 + 16 * i);
    for (int32_t i = 0; i <= 6; ++i) FastCredit(f, pat_ombrel::kPatFastCredits + 2 + i, 1400 + 16 * i);
    for (int32_t i = 0; i <= 51; ++i) SlowCredit(f, pat_ombrel::kPatCreditRoll + i, 1880 + 24 * i);
    Slide(f, 1880);
    if (f >= 3640 && f < 3940)
        d->PutCenteredRop(120, 120, pat_ombrel::kPatFastCredits + 1, std::min((f - 3640) / 5, 8) + 9,
                          kPriority);
    if (f >= 3940 && f < kLastFrame9) {
        NoiseBars();
        if (f == 3940) soundManager->PlaySe(kSeNoiseLong, 1);
    }
    if (f == kLastFrame9) soundManager->StopSe(kSeNoiseLong);
}

// --- variant 12: the ending of the final boss's other end -----------------------------------------

void VumiToBeContinued::RunVariant12(int32_t f) {
    VumiDraw* d = draw;
    if (f == 0) {
        pool->Reset();
        ownTunnel->Reset();
        ownTunnel->pattern = pat_ombrel::kPatTunnel;
        ownTunnel->mode = 4;
        ownTunnel->velY = 600;
    }
    // Marks rise from below only while the pool runs; between the windows it stands still.
    if (f < 400 || (f >= 620 && f < 760)) {
        if (f % 8 == 0) AddMark(f < 400 ? 26000 : 24000);
        pool->Run(120, 120);
    }
    auto dimmed = [d](int32_t x, int32_t y, int32_t pattern, int32_t c) {
        if (8 - c / 3 > 0) d->PutCenteredRop(x, y, pattern, 8 - c / 3, kPriority);
    };

    if (f < 400) {
        d->PutCenteredRop(120, 120 + f / 20, pat_ombrel::kPatEndingPictures + 4, std::min(f, 8), kPriority);
    } else if (f < 600) {
        dimmed(120, 140, pat_ombrel::kPatEndingPictures + 4, std::min(f - 400, 24));
        d->PutCenteredRop(120, 120, pat_ombrel::kPatEndingPictures + 5, 8, kPriority);
    } else if (f < 610) {
        d->PutCentered(120, 120, kPatLightBeam, 250);
        const int32_t k = std::min(f - 600, 8);
        if (8 - k > 0) d->PutCenteredRop(120, 120, pat_ombrel::kPatEndingPictures + 5, 8 - k, kPriority);
        d->PutCentered(120, 120, pat_ombrel::kPatEndingPictures + 6, kPriority);
    } else if (f < 620) {
        d->PutCentered(120, 120, kPatLightBeam, 250);
        const int32_t k = std::min(f - 610, 8);
        if (8 - k > 0) d->PutCenteredRop(120, 120, pat_ombrel::kPatEndingPictures + 6, 17 - k, kPriority);
        d->PutCentered(120, 120, pat_ombrel::kPatEndingPictures + 7, kPriority);
    } else if (f < 760) {
        const int32_t c = std::min(f - 620, 24);
        if (8 - c / 3 >= 0)
            d->PutCenteredRop(120, 120, pat_ombrel::kPatEndingPictures + 7, 17 - c / 3, kPriority);
        d->PutCenteredRop(120, 140 + (f - 620) / 7, pat_ombrel::kPatEndingPictures + 4, 8, kPriority);
    } else if (f < 860) {
        dimmed(120, 160, pat_ombrel::kPatEndingPictures + 4, std::min(f - 760, 24));
        d->PutCenteredRop(120, 100 + (f - 760) / 5, pat_ombrel::kPatEndingPictures + 8, 8, kPriority);
    } else if (f < 980) {
        if (f <= 899) {
            // Held at the start of its fade, which therefore begins at 899.
            ownTunnel->mode = 5;
            ownTunnel->tick = 0;
        }
        const int32_t count = 40 - (f - 860);
        if (count > 0)
            d->PutCenteredRop(120, 120 - 4 * (f - 860), pat_ombrel::kPatEndingPictures + 8, count / 5,
                              kPriority);
    }

    for (int32_t i = 0; i <= 51; ++i) SlowCredit(f, pat_ombrel::kPatCreditRoll + i, 900 + 24 * i);

    if (f >= 2660 && f < 2840) {
        const int32_t u = f - 2660;
        const int32_t a = u < 160 ? std::min(u, 40) : 200 - u;
        d->PutCenteredRop(120, 120, pat_ombrel::kPatClosingCard, a / 5 + 9, kPriority);
    } else if (f >= 2840 && f < 2860) {
        d->PutCenteredRop(120, 120, pat_ombrel::kPatEndingPictures + 9, 17, kPriority);
    } else if (f >= 2860 && f < 3060) {
        d->PutCentered(120, 120, pat_ombrel::kPatEndingPictures + 9, kPriority);
    } else if (f >= 3060 && f < 3160) {
        CrossFade(f, pat_ombrel::kPatEndingPictures + 9, pat_ombrel::kPatEndingPictures + 10, 3060, true);
    } else if (f >= 3160 && f < 3260) {
        CrossFade(f, pat_ombrel::kPatEndingPictures + 10, pat_ombrel::kPatEndingPictures + 11, 3160, true);
    } else if (f >= 3260 && f < 3560) {
        d->PutCentered(120, 120, pat_ombrel::kPatEndingPictures + 12, kPriority);
        const int32_t c = std::min(f - 3260, 40);
        if (8 - c / 5 > 0) d->PutCenteredRop(120, 120, kPatLightBeam, 17 - c / 5, 258);
        if (f >= 3341) d->PutCentered(120, 208, pat_ombrel::kPatThirdEndingCaption, 257);
    } else if (f >= 3560 && f < 3660) {
        CrossFade(f, pat_ombrel::kPatEndingPictures + 12, pat_ombrel::kPatEndingPictures + 13, 3560, true);
    } else if (f >= 3660 && f < 3700) {
        CrossFade(f, pat_ombrel::kPatEndingPictures + 13, pat_ombrel::kPatEndingPictures + 14, 3660, true);
    } else if (f >= 3700 && f < 3800) {
        CrossFade(f, pat_ombrel::kPatEndingPictures + 14, pat_ombrel::kPatEndingPictures + 15, 3700, true);
    } else if (f >= 3800 && f < 4100) {
        d->PutCentered(120, 120, pat_ombrel::kPatEndingPictures + 16, kPriority);
        const int32_t c = std::min(f - 3800, 48);
        if (8 - c / 6 > 0) d->PutCenteredRop(120, 120, kPatLightBeam, 17 - c / 6, 258);
        if (f >= 3881) d->PutCentered(120, 208, pat_ombrel::kPatTunnel, 257);
    } else if (f >= 4100 && f < 4300) {
        const int32_t k = std::min(f - 4100, 200) / 15;
        if (8 - k > 0) d->PutCenteredRop(120, 120, pat_ombrel::kPatEndingPictures + 16, 17 - k, 258);
    } else if (f >= 4300 && f < 4500) {
        const int32_t u = f - 4300;
        const int32_t k = u <= 160 ? std::min(u, 16) / 2 : (200 - u) / 5;
        d->PutCenteredRop(120, 120, kPastOmbrel, k + 9, 257);
    }

    ownTunnel->Run();
}
