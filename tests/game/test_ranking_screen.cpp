// The ranking screen's phases and returns, its rows, and the statistics' achievements.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "game/services/ranking.h"
#include "tests/enemies/recording_draw.h"

namespace {

// Starts each test from the default records, with a recorder in place of real drawing. A test sets
// screenFrame to jump straight to the phase it wants to look at.
class RankingScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ranking.SetDefaults(); }

    // Calls until the screen returns something; the result and the number of calls.
    std::pair<int32_t, int> RunScreen(uint16_t keys = 0, int keyFrom = -1) {
        // The count includes the call that returns the result. The limit of 2000 turns a screen
        // that never ends into a failed comparison.
        for (int n = 1; n <= 2000; ++n) {
            // The keys are held from phase keyFrom on, counted within a block of 500 frames so
            // that the same numbers serve both starting points. A keyFrom of -1 means that no key
            // is ever held.
            const int32_t r =
                ranking.DrawScreen(keyFrom >= 0 && ranking.screenFrame % 500 >= keyFrom ? keys : 0);
            if (r != kRankingShowing) return {r, n};
        }
        return {kRankingShowing, 2000};
    }

    // The ranking keeps a pointer to the recorder, so the recorder is declared first: it is built
    // before the ranking and destroyed after it.
    RecordingDraw draw;
    VumiRanking ranking{&draw, 128};
};

// Phases 0 to 440 make 441 calls. The last one leaves the frame at 440, so further calls give the
// same result. Starting at 500 runs the same phases, but ends in a demo.
TEST_F(RankingScreenTest, FromZeroItReturnsToTheTitleAt440AndFrom500ADemoFollowsAt940) {
    ranking.screenFrame = 0;
    EXPECT_EQ(RunScreen(), (std::pair<int32_t, int>(kRankingToTitle, 441)));
    EXPECT_EQ(ranking.screenFrame, 440);
    draw.Clear();
    EXPECT_EQ(ranking.DrawScreen(0), kRankingToTitle) << "the result stays";
    EXPECT_TRUE(draw.calls.empty()) << "nothing is drawn from 440 on";
    ranking.screenFrame = 500;
    EXPECT_EQ(RunScreen(), (std::pair<int32_t, int>(kRankingToDemo, 441)));
}

TEST_F(RankingScreenTest, KeyWhileTheRowsStandStartsTheClosing) {
    struct Case {
        int32_t start;
        int keyFrom;  // phase from which the key is held
        int32_t result;
        int calls;
    };
    // A key that takes effect sends the phase to 400, and phases 401 to 440 then take 40 more
    // calls. Held from the start it acts in phase 20, the 21st call, so the screen ends after 21 +
    // 40 = 61 calls.
    const Case cases[] = {
        {0, 0, kRankingToTitle, 21 + 40},       // held from the start: no effect before 20, then 400 at once
        {0, 200, kRankingToTitle, 201 + 40},    // pressed at 200
        {0, 401, kRankingToTitle, 441},         // too late to change anything
        {500, 100, kRankingToTitle, 101 + 40},  // a key during an idle ranking leads to the title, not a demo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyFrom);
        ranking.screenFrame = c.start;
        const auto [r, n] = RunScreen(0x10, c.keyFrom);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(n, c.calls);
    }
}

TEST_F(RankingScreenTest, RowsShowRankNameScoreShipWeaponAndArea) {
    ranking.count = 1;
    RankingRecord& r = ranking.records[0];
    std::memcpy(r.name, "AB.", 4);
    r.score = 10000;
    r.playerType = 1;
    r.weapon = 1;
    r.area = 3;
    // By phase 100 the opening is over and the rows stand at their final places.
    ranking.screenFrame = 100;
    draw.Clear();
    ranking.DrawScreen(0);
    // Rank 1 is one digit in the third place.
    std::vector<RecordedDraw> digits;
    // In these draws the first two values are the position and the third is the pattern. Rank
    // digits use patterns 1 to 10, the digit plus one, so rank 1 is pattern 2.
    for (const RecordedDraw& d : draw.Of("PutCenteredRop"))
        if (d[1] == 64 && d[2] >= 1 && d[2] <= 10) digits.push_back(d);
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(digits[0][0], 24);
    EXPECT_EQ(digits[0][2], 2);
    // Eighteen score places: 13 dim zeros, then 1 0 0 0 0 bright.
    std::vector<RecordedDraw> score;
    // Score digits have their own patterns, 237 plus the digit, which separates them from the rank
    // on the same line.
    for (const RecordedDraw& d : draw.Of("PutCenteredRop"))
        if (d[1] == 64 && d[2] >= 237 && d[2] <= 246) score.push_back(d);
    ASSERT_EQ(score.size(), 18u);
    for (int k = 0; k < 18; ++k) {
        EXPECT_EQ(score[k][0], 40 + 6 * k);
        // The fourth value is the brightness: 8 / 2 + 9 = 13 for a leading zero and 8 + 9 = 17
        // from the first significant digit on. The five digits of 10000 begin at place 13.
        EXPECT_EQ(score[k][3], k < 13 ? 8 / 2 + 9 : 8 + 9) << k;
        EXPECT_EQ(score[k][2], k == 13 ? 238 : 237) << k;
    }
    EXPECT_EQ(draw.WithPattern(1341).size(), 1u);
    EXPECT_EQ(draw.WithPattern(1343).size(), 1u);
    EXPECT_EQ(draw.WithPattern(46 + 3).size(), 1u);
}

// The score of -5 gives 18 dim zeros, and the 7 gives 17 more and one bright digit. The other
// default records are still in the table, but count hides them.
TEST_F(RankingScreenTest, NegativeScoreIsAllDimZerosAndOnlyCountRowsAreDrawn) {
    ranking.count = 2;
    ranking.records[0].score = -5;
    ranking.records[1].score = 7;
    ranking.screenFrame = 100;
    draw.Clear();
    ranking.DrawScreen(0);
    int bright = 0;
    int dim = 0;
    for (const RecordedDraw& d : draw.Of("PutCenteredRop")) {
        if (d[2] < 237 || d[2] > 246) continue;
        (d[3] == 13 ? dim : bright) += 1;
    }
    EXPECT_EQ(dim, 18 + 17);
    EXPECT_EQ(bright, 1);
    // Rows slide in from alternate sides during the opening.
    ranking.screenFrame = 10;
    draw.Clear();
    ranking.DrawScreen(0);
    EXPECT_EQ(draw.WithPattern(1340).size() + draw.WithPattern(1341).size(), 2u);
    std::vector<int32_t> ships;
    for (const RecordedDraw& d : draw.calls)
        if (d.op == "PutCenteredRop" && (d[2] == 1340 || d[2] == 1341)) ships.push_back(d[0]);
    // In phase 10 the rows are still 50 pixels from their place at 164, the first to the right and
    // the second to the left.
    EXPECT_EQ(ships, (std::vector<int32_t>{50 + 164, -50 + 164}));
}

TEST_F(RankingScreenTest, SubtitleAndPictureAppearOnTime) {
    ranking.count = 0;
    for (int32_t t : {0, 4, 5, 29, 30}) {
        ranking.screenFrame = t;
        draw.Clear();
        ranking.DrawScreen(0);
        bool subtitleVisible = false;
        // The subtitle may be submitted before it can be seen. A draw by another operation than
        // PutCenteredRop counts as visible only when its fourth value is above 0.
        for (const RecordedDraw& d : draw.WithPattern(1339))
            subtitleVisible = d.op == "PutCenteredRop" || d[3] > 0;
        EXPECT_EQ(subtitleVisible, t >= 5) << t;
        EXPECT_EQ(draw.WithPattern(1344).empty(), t < 30) << t;
    }
}

// A pointer to member lets one table of cases set a different statistic each time.
struct AchievementCase {
    uint64_t VumiRanking::*field;
    uint64_t value;
    uint64_t bits;
};

// Each statistic owns two neighbouring bits, and passing the higher threshold sets both. An
// overflowScore of 1000000 gives bit 16 alone and 1000000000 gives bits 16 and 17, hence the 3
// shifted by 16.
TEST_F(RankingScreenTest, AchievementsFromTheStatisticsAtTheirThresholds) {
    const AchievementCase cases[] = {
        {&VumiRanking::overflowScore, 999999, 0},
        {&VumiRanking::overflowScore, 1000000, 1ULL << 16},
        {&VumiRanking::overflowScore, 1000000000, 3ULL << 16},
        {&VumiRanking::totalScore, 999999999, 0},
        {&VumiRanking::totalScore, 1000000000, 1ULL << 18},
        {&VumiRanking::totalScore, 1000000000000ULL, 3ULL << 18},
        {&VumiRanking::playCount, 50, 1ULL << 20},
        {&VumiRanking::playCount, 100, 3ULL << 20},
        {&VumiRanking::totalCubes, 1000, 1ULL << 22},
        {&VumiRanking::totalCubes, 1000000, 3ULL << 22},
        {&VumiRanking::playTime, 719999, 0},
        {&VumiRanking::playTime, 1440000, 3ULL << 24},
    };
    for (const AchievementCase& c : cases) {
        // Bits are never cleared, so each case needs a new ranking or it would inherit those of
        // the case before.
        VumiRanking r(&draw, 128);
        r.SetDefaults();
        r.achievements = 1;  // bits are only ever set
        r.*c.field = c.value;
        r.UpdateAchievements(50, 50);
        EXPECT_EQ(r.achievements, c.bits | 1) << c.value;
    }
}

TEST_F(RankingScreenTest, CountAchievementsSeesOnlyTheTwentySixBits) {
    // Only bits 0 and 1 lie within the counted range of 0 to 25; bits 26 and 40 must not add to
    // the result.
    ranking.achievements = (1ULL << 26) | (1ULL << 40) | 0x3;
    EXPECT_EQ(ranking.CountAchievements(), 2);
    ranking.achievements = (1ULL << 26) - 1;
    EXPECT_EQ(ranking.CountAchievements(), 26);
}

}  // namespace
