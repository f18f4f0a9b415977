/*
 * Gives the scenes their common view of the context and the rules for changing and showing the
 * run's values. Score, time, reserve and gauge are held as pointers into the context, so a change
 * made through one scene is seen by the others. The Add methods clamp the values and pass gauge
 * overflow on as score; the Draw methods split them into decimal digits and queue one sprite per
 * digit.
 */
#include "game/scenes/object.h"

#include <algorithm>
#include <limits>

#include "game/patterns.h"
#include "game/scenes/management.h"
#include "game/services/draw.h"
#include "game/services/ranking.h"
#include "game/services/saturating.h"

namespace {

constexpr int32_t kWarnTime = 30000;              // ms: the clock turns to the warning colours
constexpr int32_t kWarnGauge = 900000;            // the gauge turns to the warning colours and blinks
constexpr int32_t kDigitsA = kPatDigitsA;         // milliseconds, gauge decimals, multiplier
// Glyph 0 of this font is the blank, as in the login alphabet, so the digit 0 is one further on.
constexpr int32_t kDigitsB = kPatTextFont + 1;    // the text font's digits: minutes, seconds, gauge percent
constexpr int32_t kDigitsC = kPatWarningDigitsA;  // reserve; warning milliseconds and decimals
constexpr int32_t kDigitsD = kPatWarningDigitsB;  // warning minutes, seconds and percent
constexpr int32_t kScoreZero = kPatScoreDigits + 9;  // the score column counts down from here
constexpr int32_t kDimRop = 13;
constexpr int32_t kDigitPriority = 512;

}  // namespace

VumiObject::VumiObject(VumiManagement* context)
    : draw(context->draw),
      control(context->control),
      player(context->player),
      enemy(context->enemy),
      hits(context->hits),
      logo(context->logo),
      tunnel(context->tunnel),
      sound(context->sound),
      ranking(context->ranking),
      score(&context->score),
      timeLeft(&context->timeLeft),
      timeReserve(&context->timeReserve),
      gauge(&context->gauge) {
    context->score = 0;
}

int32_t VumiObject::Run(Orlix::ORLIX*) {
    return 0;
}

// One call changes one clock: a drain larger than the reserve is not carried over to the time
// left. With no reserve, 10 ms left and a delta of -16, the time becomes -6 and the next call sets
// it to 0; from there a positive delta cannot revive it.
void VumiObject::AddTime(int32_t delta) {
    if (*timeReserve > 0)
        *timeReserve = ClampToInt32(int64_t{*timeReserve} + delta);
    else if (*timeLeft > 0)
        *timeLeft = ClampToInt32(int64_t{*timeLeft} + delta);
    else
        *timeLeft = 0;
}

void VumiObject::AddToScore(int64_t points) {
    int64_t sum;
    // Overflow needs both operands to have the same sign, so the sign of points tells which end
    // was passed.
    if (__builtin_add_overflow(*score, points, &sum))
        sum = points > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    *score = sum;
}

void VumiObject::AddScore(int64_t points) {
    AddToScore(points);
    ranking->totalScore += static_cast<uint64_t>(points);
}

void VumiObject::AddGauge(int64_t delta, int32_t multiplier) {
    // Wide arithmetic: a large damage setting must not wrap the gauge.
    const int64_t g = int64_t{*gauge} + delta;
    if (g >= kGaugeFull) {
        // Dividing before multiplying drops the units: a gauge of 999950 plus 85 is 35 over, which
        // at multiplier 2 gives 3 * 2 * 10 = 60.
        const int64_t bonus = ((g - kGaugeFull) / 10) * multiplier * 10;
        AddToScore(bonus);
        ranking->totalScore += static_cast<uint64_t>(bonus);
        ranking->overflowScore += static_cast<uint64_t>(bonus);
        *gauge = kGaugeFull;
    } else if (g < 0) {
        // Division truncates towards zero, so g = -35 counts as -3 tens, and the minus sign turns
        // the result into a positive bonus.
        const int64_t bonus = -((g / 10) * multiplier * 10);
        AddToScore(bonus);
        ranking->totalScore += static_cast<uint64_t>(bonus);
        *gauge = 0;
    } else {
        *gauge = static_cast<int32_t>(g);
    }
}

// Draws a column with the units at the top. 305 gives 5, 0, 3 and then fifteen dimmed zeros; the
// inner zero stays lit because q is still 30 there.
void VumiObject::DrawScore(int32_t x, int32_t y) {
    int64_t q = *score;
    for (int32_t i = 0; i < 18; ++i) {
        if (q > 0)
            draw->PutCentered(x, y + 7 * i, kScoreZero - static_cast<int32_t>(q % 10), kDigitPriority);
        else
            draw->PutCenteredRop(x, y + 7 * i, kScoreZero, kDimRop, kDigitPriority);
        q /= 10;
    }
}

void VumiObject::DrawTime(int32_t x, int32_t y) {
    // The one frame in which the time stands below 0 shows zeros.
    const int32_t t = std::max(*timeLeft, 0);
    const bool warn = t <= kWarnTime;
    const int32_t big = warn ? kDigitsD : kDigitsB;
    const int32_t small = warn ? kDigitsC : kDigitsA;
    // Takes the last digit of value, so callers divide first and leave the higher digits in place.
    auto digit = [this](int32_t px, int32_t py, int32_t set, int32_t value) {
        draw->PutCentered(px, py, set + value % 10, kDigitPriority);
    };

    if (*timeReserve > 0) {
        int32_t r = *timeReserve;
        // Shows the lowest four digits, from right to left.
        for (int32_t k = 0; k < 4; ++k, r /= 10) digit(x + 60 - 9 * k, y + 12, kDigitsC, r);
    }
    const int32_t minutes = t / 60000;
    digit(x + 10, y, big, minutes);
    digit(x, y, big, minutes / 10);
    // For t = 125678 the clock reads 02, 05 and 678.
    const int32_t seconds = (t / 1000) % 60;
    digit(x + 30, y, big, seconds);
    digit(x + 20, y, big, seconds / 10);
    const int32_t ms = t % 1000;
    digit(x + 60, y, small, ms);
    digit(x + 51, y, small, ms / 10);
    digit(x + 42, y, small, ms / 100);
}

void VumiObject::DrawGauge(int32_t x, int32_t y) {
    const int32_t g = *gauge;
    // The rounding term lights the first column at g = 11251, and a full gauge gives exactly 80
    // columns.
    const int64_t bars = (int64_t{g} * 80 + 99999) / kGaugeFull;
    for (int32_t i = 0; i < bars; ++i) draw->PutCentered(237 - i, 236, kPatDamageGaugeColumn, 513);

    ++blink;
    // Placed after the columns, so just the digits blink: hidden for 8 calls, shown for 8.
    if (g >= kWarnGauge && blink % 16 < 8) return;

    const bool warn = g >= kWarnGauge;
    const int32_t big = warn ? kDigitsD : kDigitsB;
    const int32_t small = warn ? kDigitsC : kDigitsA;
    if (g == kGaugeFull) draw->PutCentered(x, y, big + 1, kDigitPriority);
    // A gauge of 437512 shows as 43 and 7512; at the top, percent is 100 and the leading 1 is
    // drawn above.
    const int32_t percent = g / 10000;
    draw->PutCentered(x + 20, y, big + percent % 10, kDigitPriority);
    draw->PutCentered(x + 10, y, big + percent / 10 % 10, kDigitPriority);
    int32_t decimals = g % 10000;
    for (int32_t k = 0; k < 4; ++k, decimals /= 10)
        draw->PutCentered(x + 60 - 9 * k, y - 2, small + decimals % 10, kDigitPriority);
}

void VumiObject::DrawNumber4(int32_t x, int32_t y, int32_t value) {
    int32_t q = value;
    for (int32_t i = 0; i < 4; ++i, q /= 10) {
        if (q > 0)
            draw->PutCentered(x + 36 - 9 * i, y, kDigitsA + q % 10, kDigitPriority);
        else
            draw->PutCenteredRop(x + 36 - 9 * i, y, kDigitsA, kDimRop, kDigitPriority);
    }
}
