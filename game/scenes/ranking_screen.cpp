// The ranking screen and the achievement rules of the statistics.
#include <algorithm>
#include <array>

#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/ranking.h"
#include "game/services/scene_result.h"

int32_t VumiRanking::DrawEntry(int32_t x, int32_t y, int32_t index, int32_t rop) {
    const RankingRecord& record = records[index];
    const std::array<char, 4> name = record.NameText();
    draw->DrawStringRop(x + 8, y, name.data(), rop + 9, 256, kPatTextFont);
    constexpr int32_t kRankDivisors[3] = {100, 10, 1};
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t q = (index + 1) / kRankDivisors[k];
        if (q > 0) draw->PutCenteredRop(x + 8 + 8 * k, y + 14, kPatDigitsA + q % 10, rop + 9, 256);
    }
    int64_t divisor = 100000000000000000LL;  // 10^17: eighteen places
    for (int32_t k = 0; k < 18; ++k, divisor /= 10) {
        const int64_t q = record.score / divisor;
        if (q > 0)
            draw->PutCenteredRop(x + 40 + 6 * k, y + 14, kPatSmallFont + 1 + static_cast<int32_t>(q % 10),
                                 rop + 9, 256);
        else
            draw->PutCenteredRop(x + 40 + 6 * k, y + 14, kPatSmallFont + 1, rop / 2 + 9, 256);
    }
    draw->PutCenteredRop(x + 164, y + 14, record.playerType == 0 ? kPatRankingRazid : kPatRankingVidoz, 17,
                         256);
    draw->PutCenteredRop(x + 176, y + 14, record.weapon == 0 ? kPatRankingTracingLaser : kPatRankingVovizer,
                         17, 256);
    draw->PutCenteredRop(x + 208, y + 14, kPatTextFont + 1 + record.area, 17, 256);
    return 0;
}

int32_t VumiRanking::DrawScreen(uint16_t keys) {
    const int32_t t = screenFrame % 500;
    const int32_t rows = std::min(6, count);
    if (t < 440) {
        const bool opening = t <= 400;
        // The picture.
        if (t >= 30 && t < 50) {
            const int32_t s = (50 - t) * 10 + 256;
            draw->PutCenteredScaledRop(120, 120, s, s, kPatRankingBackground, (t - 30) / 4 + 12, 254);
        } else if (t >= 50 && opening) {
            draw->PutCenteredRop(120, 120, kPatRankingBackground, 17, 254);
        } else if (!opening) {
            const int32_t s = (t - 400) * 5 + 256;
            draw->PutCenteredScaledRop(120, 120, s, s, kPatRankingBackground, (440 - t) / 4 + 12, 254);
        }
        // The title and its frame.
        if (t < 20)
            draw->PutCenteredScaledRop(120, 15, 256, t * 5 + 56, kPatRankingTitle, t / 10 + 13, 256);
        else if (opening)
            draw->PutCenteredRop(120, 15, kPatRankingTitle, 17, 256);
        else
            draw->PutCenteredScaledRop(120, 15, 256, (440 - t) * 5 + 56, kPatRankingTitle,
                                       (440 - t) / 10 + 13, 256);
        if (t < 40)
            draw->PutCenteredScaledRop(120, 15, 256, (40 - t) * 20 + 128, kPatBandH, 17 - (40 - t) / 10, 257);
        else if (opening)
            draw->PutCenteredScaledRop(120, 15, 256, 128, kPatBandH, 17, 257);
        else
            draw->PutCenteredScaledRop(120, 15, 256, (t - 400) * 20 + 128, kPatBandH, 17 - (t - 400) / 10,
                                       257);
        // The subtitle.
        if (t < 30)
            draw->PutCenteredScaledRop(120, 30, 256, (t - 10) * 10 + 56, kPatRankingSubtitle,
                                       (t - 10) / 5 + 13, 256);
        else if (opening)
            draw->PutCenteredRop(120, 30, kPatRankingSubtitle, 17, 256);
        else
            draw->PutCenteredScaledRop(120, 30, 256, (t - 400) * 5 + 256, kPatRankingSubtitle,
                                       (440 - t) / 5 + 9, 256);
        // The rows slide in from alternate sides and out again.
        for (int32_t i = 0; i < rows; ++i) {
            int32_t offset = 0;
            if (t < 20) offset = (20 - t) * (20 - t) / 2;
            if (!opening) offset = (t - 400) * (t - 400) / 2;
            DrawEntry(i % 2 == 0 ? offset : -offset, 50 + 30 * i, i, 8);
        }
    }
    if (t >= 20 && t <= 400 && keys != 0) screenFrame = 400;
    if (screenFrame == 440) return kRankingToTitle;
    if (screenFrame == 940) return kRankingToDemo;
    ++screenFrame;
    return kRankingShowing;
}

void VumiRanking::UpdateAchievements(int32_t, int32_t) {
    struct Rule {
        int bit;
        const uint64_t* value;
        uint64_t threshold;
    };
    const Rule rules[] = {
        {16, &overflowScore, 1000000ULL},
        {17, &overflowScore, 1000000000ULL},
        {18, &totalScore, 1000000000ULL},
        {19, &totalScore, 1000000000000ULL},
        {20, &playCount, 50},
        {21, &playCount, 100},
        {22, &totalCubes, 1000},
        {23, &totalCubes, 1000000},
        {24, &playTime, 720000},
        {25, &playTime, 1440000},
    };
    for (const Rule& rule : rules)
        if (*rule.value >= rule.threshold) achievements |= 1ULL << rule.bit;
}

int32_t VumiRanking::CountAchievements() const {
    int32_t n = 0;
    for (int bit = 0; bit < 26; ++bit)
        if (achievements & (1ULL << bit)) ++n;
    return n;
}
