/*
 * Plays one timed screen show at a time, each picture worked out from a frame counter. Run chooses
 * the show by state, lets it draw through draw, then advances the counter. Within a show,
 * independent groups of branches each follow their own timeline, usually an entry, a rest and an
 * exit, with positions, scales and rop numbers as formulas of the time. The formulas lead into or
 * out of the resting values, so moving a time boundary means adjusting the formulas beside it.
 */
#include "game/services/logo.h"

#include <algorithm>

#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

// When a show calls this, Run still adds one afterwards and leaves frame at 1. The next show
// therefore starts from its first picture only if frame is set to 0 along with state.
void VumiLogo::End() {
    state = kLogoNone;
    frame = 0;
}

// Draws m rings at evenly spaced scales that close in as m falls. With step 10, m = 40 gives 656
// to 1436 and m = 1 a single ring at 266; m = 0 draws nothing.
void VumiLogo::Rings(int32_t m, int32_t step, int32_t pattern, int32_t rop) {
    for (int32_t i = 0; i < m; ++i) {
        const int32_t s = 256 + step * (2 * i + m);
        draw->PutCenteredScaledRop(120, 120, s, s, pattern, rop, 512);
    }
}

void VumiLogo::Run() {
    const int32_t t = frame;
    switch (state) {
        case kLogoTitle:
            RunTitle(t);
            break;
        case kLogoBannerOrigin:
        case kLogoBannerChaos:
        case kLogoBannerMirage:
        case kLogoBannerMebius:
        case kLogoBannerEschatology:
        case kLogoBannerSpare:
        case kLogoBannerRoam:
            // The banner gets its state rather than t, because it rereads frame after a possible
            // End.
            RunBanner(state);
            break;
        case kLogoBossWarning:
            RunWarning(t);
            break;
        case kLogoBossDestroyed:
            RunBossDestroyed(t);
            break;
        case kLogoRoamClosing:
            RunRoamClosing(t);
            break;
        case kLogoFinalLeadIn:
            RunFinalLeadIn(t);
            break;
        default:
            break;
    }
    // Advances even when no show is running.
    ++frame;
}

// The groups overlap in time: emblem up to 255, rings 64 to 255, name 70 to 259, bars 72 to 267,
// flying pieces 268 to 307. The last group runs beside them all from the start and ends the show
// at 700.
void VumiLogo::RunTitle(int32_t t) {
    VumiDraw* d = draw;
    // The emblem spins and grows in, rests, then spins the other way and shrinks away.
    if (t < 96)
        d->PutRotateDepthRop(120, 120, pat_title::kPatLogoGlobe, t / 11, (96 - t) * (96 - t) / 16,
                             640 - 4 * t);
    else if (t < 192)
        d->PutPerspective(120, 120, pat_title::kPatLogoGlobe, 256);
    else if (t < 256)
        d->PutRotateDepthRop(120, 120, pat_title::kPatLogoGlobe, (256 - t) / 7, -((t - 192) * (t - 192) / 12),
                             3 * t - 320);

    // Two parts that zoom in and out around their rest.
    if (t >= 64 && t < 96) {
        // Falls from 512 at t = 64 to 256 at t = 95, fast at first and then slower, so the rings
        // settle into their resting size.
        const int32_t s = (96 - t) * (96 - t) / 4 + 256;
        d->PutCenteredScaledRop(120, 120, s, s, pat_title::kPatLogoRings, (t - 64) / 4, s);
    } else if (t >= 96 && t < 192) {
        d->PutCentered(120, 120, pat_title::kPatLogoRings, 256);
    } else if (t >= 192 && t < 256) {
        // The reverse motion, speeding up from 256 to 1248 at t = 255.
        const int32_t s = (t - 192) * (t - 192) / 4 + 256;
        d->PutCenteredScaledRop(120, 120, s, s, pat_title::kPatLogoRings, (256 - t) / 7, s);
    }
    if (t >= 70 && t < 100) {
        // The same settling, six frames behind the rings: 481 at t = 70, 256 at t = 99.
        const int32_t s = (100 - t) * (100 - t) / 4 + 256;
        d->PutCenteredScaledRop(120, 120, s, s, pat_title::kPatLogoName, (t - 70) / 4, s);
    } else if (t >= 100 && t < 200) {
        d->PutCentered(120, 120, pat_title::kPatLogoName, 256);
    } else if (t >= 200 && t < 260) {
        const int32_t s = (t - 200) * (t - 200) / 4 + 256;
        d->PutCenteredScaledRop(120, 120, s, s, pat_title::kPatLogoName, (260 - t) / 7, s);
    }

    // Two bars that slide into place from below and from above, and back.
    for (int32_t side : {1, -1}) {
        // Both bars share one formula with the sign of side turned: at t = 72 they stand 81 pixels
        // off, at y 201 and 39.
        const int32_t pattern = side > 0 ? pat_title::kPatLogoRising : pat_title::kPatLogoFalling;
        if (t >= 72 && t < 108)
            d->PutCenteredRop(120, 120 + side * ((108 - t) * (108 - t) / 16), pattern, (t - 72) / 4, 256);
        else if (t >= 108 && t < 208)
            d->PutCentered(120, 120, pattern, 256);
        else if (t >= 208 && t < 268)
            d->PutCenteredRop(120, 120 + side * ((t - 208) * (t - 208) / 16), pattern, (268 - t) / 7, 256);
    }

    // Four pieces fly in from the four sides, drift apart, then shoot across.
    if (t >= 268 && t < 308) {
        const int32_t i = t - 268;
        // Falls from 100 to 1 in ten frames, creeps from 0 up to 9 in the next twenty, then runs
        // from 10 down to -71, which carries the pieces past their meeting place and out the other
        // way.
        const int32_t k = i < 10 ? (10 - i) * (10 - i) : i < 30 ? (i - 10) / 2 : 10 - (i - 30) * (i - 30);
        d->PutCenteredRop(110 + k, 90, pat_title::kPatLogoBarsH, 17, 256);
        d->PutCenteredRop(110 - k, 130, pat_title::kPatLogoBarsH + 1, 17, 256);
        d->PutCenteredRop(90, 110 - k, pat_title::kPatLogoBarsV, 17, 256);
        d->PutCenteredRop(130, 110 + k, pat_title::kPatLogoBarsV + 1, 17, 256);
    }

    if (t < 320) {
        // Separate statements fix the order in which the random numbers are drawn; as call
        // arguments that order would be unspecified.
        const int32_t r1 = RandomBelow(8);
        const int32_t r2 = RandomBelow(100);
        const int32_t r3 = RandomBelow(240);
        d->PutCenteredScaledRop(120, r3, 256, 156 + r2, kPatNoiseBars, 10 + r1, 300);
    } else if (t < 620) {
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t k = t - 320 - 8 * i;
            if (k > 0)
                d->PutCenteredRop(120, 40 + 20 * i, pat_title::kPatLogoText + i, 10 + std::min(k, 40) / 4,
                                  256);
        }
    } else if (t < 700) {
        // The rop rises from 8 at t = 620 to 18 at t = 699 while the text is held at 18.
        d->PutCenteredRop(120, 120, kPatLightBeam, 18 - (700 - t) / 8, 256);
        for (int32_t i = 0; i < 8; ++i)
            d->PutCenteredRop(120, 40 + 20 * i, pat_title::kPatLogoText + i, 18, 256);
    } else {
        // The beam is drawn once more on the closing frame, without the text.
        d->PutCentered(120, 120, kPatLightBeam, 256);
        End();
    }
}

// Both pictures are found by the state's distance from kLogoBannerOrigin, so the banner states and
// the two pattern series must keep the same order.
void VumiLogo::RunBanner(int32_t n) {
    VumiDraw* d = draw;
    const int32_t picA = kPatBannerLying + (n - kLogoBannerOrigin);
    const int32_t picB = kPatBannerStanding + (n - kLogoBannerOrigin);

    // Each group reads the counter afresh: the group that ends the banner leaves the others a 0.
    int32_t t = frame;
    // Two rules start at y 250 and 150 and pass each other at 200 when t = 25, which is the height
    // of picA and the moment it begins to open.
    auto crossV = [d](int32_t t) {
        d->PutCenteredRop(120, 250 - 2 * t, kPatRuleH, 20 - t / 4, 256);
        d->PutCenteredRop(120, 150 + 2 * t, kPatRuleH, 20 - t / 4, 256);
    };
    if (t < 25) {
        crossV(t);
    } else if (t < 45) {
        // The second scale grows from 56 to 246 before the picture rests at full size.
        const int32_t k = t - 25;
        d->PutCenteredScaledRop(130, 200, 256, 56 + 10 * k, picA, 15 + k / 4, 300);
        crossV(t);
    } else if (t < 125) {
        d->PutCenteredRop(130, 200, picA, 20, 300);
    } else if (t < 155) {
        // The wave arguments grow with k while the rop falls from 19 to 10, so the picture breaks
        // up as it goes.
        const int32_t k = t - 125;
        d->PutWaveHCenteredRop(130, 200, picA, 2 * k, 4 * k, 2 * k + 1, 19 - k / 3, 300);
    } else {
        End();
    }

    // On the closing frame this reads 0, so the two groups below draw their first picture once
    // more.
    t = frame;
    auto crossH = [d](int32_t t) {
        d->PutCenteredRop(250 - 2 * t, 120, kPatRuleV, 20 - t / 4, 256);
        d->PutCenteredRop(150 + 2 * t, 120, kPatRuleV, 20 - t / 4, 256);
    };
    if (t < 20) {
        crossH(t);
    } else if (t < 40) {
        // Slides diagonally from (180, 110) to (199, 129), one step short of its resting place at
        // (200, 130).
        d->PutCenteredRop(160 + t, 90 + t, picB, 15 + (t - 20) / 4, 300);
        crossH(t);
    } else if (t < 120) {
        d->PutCenteredRop(200, 130, picB, 20, 300);
    } else if (t < 140) {
        const int32_t k = t - 120;
        d->PutCenteredScaledRop(200, 130, 256 - 10 * k, 256 + 10 * k, picB, 19 - k / 4, 300);
    }

    t = frame;
    if (t < 36) {
        // Starts at 2056 and shrinks to 306. The band takes it as its second scale and the streak
        // as its first, so the two close in along different axes.
        const int32_t w = 256 + 50 * (36 - t);
        d->PutCenteredScaledRop(120, 210, 256, w, kPatBannerBand, 12 + t / 5, 256);
        d->PutCenteredScaledRop(210, 120, w, 256, kPatBannerStreak, 12 + t / 5, 256);
    } else if (t < 120) {
        d->PutCenteredRop(120, 210, kPatBannerBand, 20, 256);
        d->PutCenteredRop(210, 120, kPatBannerStreak, 20, 256);
    } else if (t < 160) {
        const int32_t k = t - 120;
        d->PutCenteredScaledRop(120, 210, 256, 256 + 50 * k, kPatBannerBand, 19 - k / 5, 256);
        d->PutCenteredScaledRop(210, 120, 256 + 50 * k, 256, kPatBannerStreak, 19 - k / 5, 256);
    }
}

// From t = 220 on this draws nothing, and it does not call End: the state stays until something
// else changes it.
void VumiLogo::RunWarning(int32_t t) {
    VumiDraw* d = draw;
    if (t < 40) {
        // One scale grows from 56 and the other shrinks from 656, and both would reach 256 at t =
        // 40, where the rest begins.
        d->PutCenteredScaledRop(210, 130, 56 + 5 * t, 656 - 10 * t, kPatBossWarningSide, 12 + t / 5, 300);
    } else if (t < 160) {
        d->PutCenteredRop(210, 130, kPatBossWarningSide, 20, 256);
    } else if (t < 200) {
        const int32_t k = t - 160;
        d->PutCenteredScaledRop(210, 130, 256 - 5 * k, 256 + 10 * k, kPatBossWarningSide, 20 - k / 4, 300);
    }

    if (t < 60) {
        // The stack of strips narrows to the middle from both ends: 24 strips at t = 0, a single
        // one at y 118 when t = 59.
        for (int32_t y = 2 * t; y < 240 - 2 * t; y += 10)
            d->PutCenteredRop(120, y, kPatBossWarningStrip, 12 + t / 5, 300);
        d->PutCenteredScaledRop(120, 120, 256, 2048 - 30 * t, kPatBossWarningStrip, 13 + t / 15, 300);
    } else if (t < 160) {
        d->PutCenteredRop(120, 120, kPatBossWarningStrip, 20, 256);
    } else if (t < 220) {
        const int32_t k = t - 160;
        // Opens the stack again from the middle: no strip at k = 0, 24 at k = 59.
        for (int32_t y = -2 * k; y < 2 * k; y += 10)
            d->PutCenteredRop(120, 120 + y, kPatBossWarningStrip, 19 - k / 6, 300);
        d->PutCenteredScaledRop(120, 120, 256, 256 + 30 * k, kPatBossWarningStrip, 19 - k / 6, 300);
    }

    if (t < 36) {
        d->PutCenteredScaledRop(120, 120, 256, 256 + 50 * (36 - t), kPatBannerBand, 9 + t / 4, 256);
    } else if (t < 160) {
        d->PutCenteredRop(120, 120, kPatBannerBand, 20, 256);
    } else if (t < 220) {
        const int32_t k = t - 160;
        d->PutCenteredScaledRop(120, 120, 256, 256 + 50 * k, kPatBannerBand, 19 - k / 6, 256);
    }

    if (t < 36) {
        d->PutCenteredScaledRop(210, 120, 256 + 50 * (36 - t), 256, kPatBandV, 9 + t / 4, 256);
    } else if (t < 160) {
        d->PutCenteredRop(210, 120, kPatBandV, 20, 256);
    } else if (t < 220) {
        const int32_t k = t - 160;
        d->PutCenteredScaledRop(210, 120, 256 + 50 * k, 256, kPatBandV, 19 - k / 6, 256);
    }
}

void VumiLogo::RunBossDestroyed(int32_t t) {
    VumiDraw* d = draw;
    if (t < 40) {
        // The sine values are used undivided: the scale swings between 1 and 513.
        d->PutCenteredScaledRop(210, 120, 257 + TableSin(29 * t), 257 + TableCos(31 * t),
                                kPatBossDestroyedSide, 9 + t / 4, 256);
        d->PutCenteredScaledRop(210, 120, 256 + 45 * (40 - t), 256, kPatBandV, 9 + t / 4, 256);
    } else if (t < 160) {
        d->PutCenteredRop(210, 120, kPatBandV, 19, 256);
        // New random values each frame make the picture shake in place and in size; drawing them
        // one by one keeps their order fixed.
        const int32_t r1 = RandomBelow(60);
        const int32_t r2 = RandomBelow(60);
        const int32_t r3 = RandomBelow(4);
        const int32_t r4 = RandomBelow(4);
        d->PutCenteredScaledRop(208 + r4, 118 + r3, 226 + r2, 226 + r1, kPatBossDestroyedSide, 19, 256);
    } else if (t < 200) {
        const int32_t k = t - 160;
        // Pulled wide and flat at once: by k = 39 the scales are 2206 and 61.
        d->PutCenteredScaledRop(210, 120, 256 + 50 * k, 256 - 5 * k, kPatBossDestroyedSide, 18 - k / 4, 256);
        d->PutCenteredScaledRop(210, 120, 256 + 50 * k, 256, kPatBandV, 18 - k / 4, 256);
    } else {
        End();
    }
}

void VumiLogo::RunRoamClosing(int32_t t) {
    VumiDraw* d = draw;
    if (t < 36) {
        d->PutCenteredScaledRop(120, 120, 256, 256 + 50 * (36 - t), kPatBandH, 12 + t / 5, 256);
    } else if (t < 200) {
        d->PutCenteredRop(120, 120, kPatBandH, 20, 256);
    } else if (t < 220) {
        const int32_t k = t - 200;
        d->PutCenteredScaledRop(120, 120, 256, 256 + 100 * k, kPatBandH, 9 - k / 3, 256);
    }

    if (t < 40) {
        // One ring fewer each frame, from 40 down to the last at t = 39.
        Rings(40 - t, 10, kPatRoamClosingRing, 9 + t / 5);
    } else if (t < 200) {
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t r1 = RandomBelow(3);
            const int32_t r2 = RandomBelow(3);
            // Four copies per frame, each with its own small offset, make the resting ring
            // tremble.
            d->PutCenteredRop(119 + r2, 119 + r1, kPatRoamClosingRing, 17, 512);
        }
    } else if (t < 220) {
        // The rings multiply again with a doubled step: none at t = 200, 19 at t = 219 with scales
        // from 636 to 1356.
        Rings(t - 200, 20, kPatRoamClosingRing, 9 + (220 - t) / 3);
    } else {
        End();
    }
}

void VumiLogo::RunFinalLeadIn(int32_t t) {
    VumiDraw* d = draw;
    if (t < 40) {
        Rings(40 - t, 10, kPatLeadInRing, 9 + t / 5);
    } else if (t < 320) {
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t r1 = RandomBelow(4);
            const int32_t r2 = RandomBelow(4);
            d->PutCenteredRop(118 + r2, 118 + r1, kPatLeadInRing, 17, 512);
        }
    } else if (t < 360) {
        Rings(t - 320, 10, kPatLeadInRing, 9 + (360 - t) / 5);
    } else {
        End();
        // Leaves before the tiles, so the closing frame draws nothing at all.
        return;
    }

    // A checkerboard that fills in from the bottom rows upward.
    for (int32_t r = 0; r <= 16; ++r) {
        for (int32_t c = 0; c <= 6; ++c) {
            // Keeps every second cell, shifted by one from row to row.
            if ((r + c) % 2 != 0) continue;
            // Grows along a row and from row to row, 0 at the top left to 306 at the bottom right,
            // so lower tiles reach the thresholds first. The tile with v = 150 appears at t = 106,
            // steps its rop from 9 to 12, and stays at 13 from t = 138; the whole board stands
            // from t = 288.
            const int32_t v = 3 * (6 * r + c);
            if (v >= 288 - t)
                d->PutCenteredRop(41 * c, 16 * r, kPatLatticeTile, 13, 256);
            else if (v >= 256 - t)
                d->PutCenteredRop(41 * c, 16 * r, kPatLatticeTile, 9 + (v - (256 - t)) / 8, 256);
        }
    }
}
