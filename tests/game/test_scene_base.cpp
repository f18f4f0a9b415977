/*
 * Checks the time, gauge and score arithmetic and the number drawing that a VumiObject does, by
 * running it on a test context with a recorder in place of real drawing. A test sets counters on
 * the shared context, calls one scene method, then reads either the changed counters or the
 * recorded calls. Recorded calls pile up until cleared, so a test that draws again calls
 * draw.Clear() first. The patterns expected are a digit set's base plus the digit, except in the
 * score column, where the digit is subtracted from 100.
 */
#include <climits>

#include "game/scenes/object.h"
#include "game/services/ranking.h"
#include "tests/enemies/recording_draw.h"
#include "tests/game/context_fixture.h"

namespace {

// The scene holds raw pointers to the context and the recorder, so it is built after the base
// fixture has made the context and destroyed before the base tears it down.
class SceneBaseTest : public ContextFixture {
protected:
    void SetUp() override {
        ContextFixture::SetUp();
        scene = std::make_unique<VumiObject>(context.get());
        scene->draw = &draw;
    }
    void TearDown() override {
        scene.reset();
        ContextFixture::TearDown();
    }

    // Digits drawn, as patterns, at the given row.
    std::vector<int32_t> PatternsAtY(int32_t y) const {
        // Keeps the order of recording, so the vectors compared in the tests fix the drawing order
        // as well as the digits.
        std::vector<int32_t> out;
        for (const auto& c : draw.calls)
            if (c[1] == y) out.push_back(c[2]);
        return out;
    }

    RecordingDraw draw;
    std::unique_ptr<VumiObject> scene;
};

TEST_F(SceneBaseTest, AddTimeUsesTheReserveFirst) {
    struct Case {
        int32_t left, reserve, delta;
        int32_t leftAfter, reserveAfter;
    };
    const Case cases[] = {
        {100000, 10, -25, 100000, -15},  // the reserve keeps its remainder
        {100000, -15, -25, 99975, -15},  // then the time drains
        {50, 0, -100, -50, 0},           // below 0 for one frame
        {-50, 0, -25, 0, 0},             // then 0
        {0, 0, -25, 0, 0},               // a delta with nothing left is lost
        {0, 0, 500, 0, 0},
        {INT_MAX - 5, 0, 100, INT_MAX, 0},  // no wrap-around
    };
    for (const Case& c : cases) {
        context->timeLeft = c.left;
        context->timeReserve = c.reserve;
        scene->AddTime(c.delta);
        EXPECT_EQ(context->timeLeft, c.leftAfter) << c.left << " " << c.reserve << " " << c.delta;
        EXPECT_EQ(context->timeReserve, c.reserveAfter) << c.left << " " << c.reserve << " " << c.delta;
    }
}

// The gauge stays within 0 to 1,000,000 and what falls outside becomes score, rounded down to
// tens. From 999,999, adding 25 passes the top by 24, which pays 20; from 0, taking 25 also pays
// 20, but only the excess at the top counts as overflow score. The two extreme deltas need 64-bit
// arithmetic: negating INT_MIN, or adding INT_MAX to a full gauge, does not fit in 32 bits.
TEST_F(SceneBaseTest, AddGaugeOverflowsIntoScoreInWholeTens) {
    struct Case {
        int32_t gauge, delta;
        int32_t gaugeAfter;
        int64_t bonus;
        bool overflow;  // counted as gauge overflow score
    };
    const Case cases[] = {
        {999999, 25, 1000000, 20, true},
        {0, -25, 0, 20, false},
        {0, -5, 0, 0, false},
        {500000, 1234, 501234, 0, false},
        {1000000, 9, 1000000, 0, true},
        {1000000, INT_MAX, 1000000, int64_t{INT_MAX} / 10 * 10, true},  // a huge DAMAGE
        {0, INT_MIN, 0, -(int64_t{INT_MIN} / 10 * 10), false},
    };
    for (const Case& c : cases) {
        context->gauge = c.gauge;
        // A start other than 0 shows that the bonus is added to the score and does not replace it.
        context->score = 1000;
        context->ranking->totalScore = 0;
        context->ranking->overflowScore = 0;
        scene->AddGauge(c.delta, 1);
        EXPECT_EQ(context->gauge, c.gaugeAfter) << c.gauge << " " << c.delta;
        EXPECT_EQ(context->score, 1000 + c.bonus) << c.gauge << " " << c.delta;
        EXPECT_EQ(context->ranking->totalScore, static_cast<uint64_t>(c.bonus));
        EXPECT_EQ(context->ranking->overflowScore, c.overflow ? static_cast<uint64_t>(c.bonus) : 0u);
    }
}

TEST_F(SceneBaseTest, AddScoreCountsIntoTheLifetimeTotal) {
    context->ranking->totalScore = 5;
    scene->AddScore(10);
    // An amount beyond 32 bits, which would be lost if either total were narrowed on the way.
    scene->AddScore(int64_t{1} << 40);
    EXPECT_EQ(context->score, 10 + (int64_t{1} << 40));
    EXPECT_EQ(context->ranking->totalScore, 15u + (uint64_t{1} << 40));
    // One below the maximum, so that adding 100 must stop at INT64_MAX instead of wrapping to a
    // negative score.
    context->score = INT64_MAX - 1;
    scene->AddScore(100);
    EXPECT_EQ(context->score, INT64_MAX);
}

TEST_F(SceneBaseTest, GaugeBarsAndBlink) {
    struct Case {
        int32_t gauge;
        size_t bars;
    };
    // A full gauge has 80 bars, 12,500 apiece, yet the first bar already shows at 11,251, which is
    // 1,249 short of a whole step. The pairs around that edge and near the top pin the rounding.
    for (const Case& c : {Case{0, 0}, Case{11250, 0}, Case{11251, 1}, Case{987500, 79}, Case{1000000, 80}}) {
        context->gauge = c.gauge;
        draw.Clear();
        scene->blink = 8;  // a shown frame of the blink
        scene->DrawGauge(150, 10);
        EXPECT_EQ(draw.WithPattern(759).size(), c.bars) << c.gauge;
        if (c.bars) {
            EXPECT_EQ(draw.WithPattern(759).front()[0], 237);
            EXPECT_EQ(draw.WithPattern(759).front()[1], 236);
            EXPECT_EQ(draw.WithPattern(759).front()[3], 513);
        }
    }

    // From 900,000 the numbers blink, shown in 8 frames of 16, in the warning colours.
    context->gauge = 987500;
    // The loop leaves blink alone, so the change between shown and hidden frames has to come from
    // DrawGauge itself.
    scene->blink = 0;
    int shown = 0;
    for (int i = 0; i < 16; ++i) {
        draw.Clear();
        scene->DrawGauge(150, 10);
        // This gauge has 79 bars, so more than 79 calls means that digits were drawn too.
        if (draw.calls.size() > 79) {
            ++shown;
            // 98 percent in set D, decimals 7500 in set C, 2 px higher.
            EXPECT_EQ(PatternsAtY(10), (std::vector<int32_t>{147 + 8, 147 + 9}));
            EXPECT_EQ(PatternsAtY(8), (std::vector<int32_t>{102 + 0, 102 + 0, 102 + 5, 102 + 7}));
        }
    }
    EXPECT_EQ(shown, 8);

    // Below it, no blink and the normal colours; full shows the leading 1.
    context->gauge = 123456;
    draw.Clear();
    scene->DrawGauge(150, 10);
    // 123,456 reads as 12.3456 percent; the ones come first, giving 2, 1 and then 6, 5, 4, 3.
    EXPECT_EQ(PatternsAtY(10), (std::vector<int32_t>{46 + 2, 46 + 1}));
    EXPECT_EQ(PatternsAtY(8), (std::vector<int32_t>{1 + 6, 1 + 5, 1 + 4, 1 + 3}));
    context->gauge = 1000000;
    scene->blink = 8;
    draw.Clear();
    scene->DrawGauge(150, 10);
    // At 100 percent the leading 1 is recorded ahead of the two zeros, unlike the two-digit case,
    // where the ones come first.
    EXPECT_EQ(PatternsAtY(10), (std::vector<int32_t>{148, 147, 147}));
}

TEST_F(SceneBaseTest, TimeDigitsColoursAndReserve) {
    // 2:05.432 in the normal colours, reserve 0012 below it.
    context->timeLeft = 125432;
    context->timeReserve = 12;
    scene->DrawTime(100, 50);
    EXPECT_EQ(PatternsAtY(62), (std::vector<int32_t>{102 + 2, 102 + 1, 102 + 0, 102 + 0}));
    // Minutes, seconds and milliseconds follow one another, each with its lowest digit first: 02,
    // 05 and 432 are recorded as 2 0, 5 0, 2 3 4.
    EXPECT_EQ(PatternsAtY(50), (std::vector<int32_t>{46 + 2, 46 + 0, 46 + 5, 46 + 0, 1 + 2, 1 + 3, 1 + 4}));
    EXPECT_EQ(draw.calls.at(4)[0], 110);  // minutes' ones

    struct Case {
        int32_t left;
        int32_t minutesSet, msSet;
    };
    // The warning colours start at exactly 30,000 ms; one more is still normal. The negative time
    // must stay last, as the check after the loop reads what it left in the recorder.
    for (const Case& c : {Case{30000, 147, 102}, Case{30001, 46, 1}, Case{-40, 147, 102}}) {
        context->timeLeft = c.left;
        context->timeReserve = 0;
        draw.Clear();
        scene->DrawTime(100, 50);
        ASSERT_EQ(draw.calls.size(), 7u) << c.left;  // no reserve
        // A set is ten patterns in a row, so a range from its base to base + 9 tests the colour
        // without depending on the digit.
        EXPECT_GE(draw.calls[0][2], c.minutesSet) << c.left;
        EXPECT_LE(draw.calls[0][2], c.minutesSet + 9) << c.left;
        EXPECT_GE(draw.calls[6][2], c.msSet) << c.left;
        EXPECT_LE(draw.calls[6][2], c.msSet + 9) << c.left;
    }
    // A time below 0 shows zeros.
    for (const auto& c : draw.calls) {
        EXPECT_TRUE(c[2] == 147 || c[2] == 102) << c[2];
    }
}

TEST_F(SceneBaseTest, ScoreColumnAndFourDigits) {
    context->score = 0;
    scene->DrawScore(230, 4);
    ASSERT_EQ(draw.calls.size(), 18u);
    for (const auto& c : draw.calls) {
        // The y is compared with itself because it differs from digit to digit; the check on the
        // last one covers the 7 px spacing, 4 + 119 = 123.
        EXPECT_EQ(c.args, (std::vector<int32_t>{230, c[1], 100, 13, 512}));
    }
    EXPECT_EQ(draw.calls[17][1], 4 + 7 * 17);

    context->score = 9051;
    draw.Clear();
    scene->DrawScore(230, 4);
    ASSERT_EQ(draw.Of("PutCentered").size(), 4u);
    EXPECT_EQ(draw.calls[0][2], 100 - 1);
    EXPECT_EQ(draw.calls[1][2], 100 - 5);
    // Pattern 100 also stands for the unused leading places, so only the operation tells this zero
    // from those.
    EXPECT_EQ(draw.calls[2][2], 100 - 0);
    EXPECT_EQ(draw.calls[2].op, "PutCentered");  // an inner zero is a real digit
    EXPECT_EQ(draw.calls[3][2], 100 - 9);
    EXPECT_EQ(draw.Of("PutCenteredRop").size(), 14u);

    draw.Clear();
    scene->DrawNumber4(10, 20, 37);
    ASSERT_EQ(draw.calls.size(), 4u);
    // The ones stand rightmost and are drawn first, with 9 px between digits: x 46, 37, 28. The
    // leading zero in the third call takes the extra argument 13, as the score column's do.
    EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{46, 20, 1 + 7, 512}));
    EXPECT_EQ(draw.calls[1].args, (std::vector<int32_t>{37, 20, 1 + 3, 512}));
    EXPECT_EQ(draw.calls[2].args, (std::vector<int32_t>{28, 20, 1, 13, 512}));
}

}  // namespace
