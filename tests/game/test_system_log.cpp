// The system log: its opening, page turns, closing, icons and statistics digits.
#include <algorithm>
#include <cstring>
#include <memory>

#include "game/enemies/enemy.h"
#include "game/scenes/system_log.h"
#include "game/services/ranking.h"
#include "sound_scene_fixture.h"

namespace {

// Steps the system log scene one call at a time and checks its fields, the draws of the last call
// and the sounds played. Open makes the nine calls that bring the scene to rest, where buttons are
// read; Press holds keys for a single call and lets them go, so that the next Press is a new one.
// Icons and DigitsOn pick their pictures out of the recorded draws by pattern number. Tests that
// need a certain page set it directly, after the opening.
constexpr int32_t kLocked = 1445;
constexpr int32_t kIcon0 = 1446;
constexpr int32_t kTop = 1474;
constexpr int32_t kBar = 1475;
constexpr int32_t kArrow = 1347;
constexpr int32_t kDigit0 = 237;

class SystemLogTest : public SoundSceneFixture<VumiSystemLog> {
protected:
    // The nine calls of the opening; the last one already browses.
    void Open() {
        for (int i = 0; i < 9; ++i) Call();
        // A failed ASSERT in a helper leaves just the helper; the calling test goes on.
        ASSERT_EQ(scene->phase, kSyslogBrowsing);
    }
    // One call with the keys newly pressed, then let go.
    int32_t Press(std::initializer_list<int> keys) {
        for (int k : keys) Hold(k, true);
        const int32_t r = Call();
        for (int k : keys) Hold(k, false);
        return r;
    }
    // The icons drawn in a column (x of each row's icon, pattern), by row.
    std::vector<RecordedDraw> Icons() const {
        std::vector<RecordedDraw> out;
        // Keeps the order of drawing. During a page slide the entering page therefore fills the
        // first eight places and the leaving page the last eight.
        for (const RecordedDraw& d : draw.Of("PutCenteredRop"))
            if (d[2] == kLocked || (d[2] >= kIcon0 && d[2] < kIcon0 + 26)) out.push_back(d);
        return out;
    }
    // The digit pictures drawn on one row, left to right.
    std::vector<RecordedDraw> DigitsOn(int32_t y) const {
        std::vector<RecordedDraw> out;
        for (const RecordedDraw& d : draw.Of("PutCenteredRop"))
            if (d[1] == y && d[2] >= kDigit0 && d[2] < kDigit0 + 10) out.push_back(d);
        // Tests read the number from left to right, whatever order the scene draws its digits in.
        std::sort(out.begin(), out.end(),
                  [](const RecordedDraw& a, const RecordedDraw& b) { return a[0] < b[0]; });
        return out;
    }
};

TEST_F(SystemLogTest, OpeningSlidesThePicturesAndThePageInOverNineCalls) {
    struct Row {
        int call;
        int32_t topY, barY, rop, iconX;
    };
    // With d = 9 - call, the top picture stands at 16 + d * d, the bar at 188 - d * d and the
    // icons at 120 - d * d, while the ROP index is 8 + call. Call 5 has d = 4, which gives 32,
    // 172, 104 and 13.
    const Row rows[] = {
        {1, 80, 124, 9, 56},   {2, 65, 139, 10, 71},  {5, 32, 172, 13, 104},
        {8, 17, 187, 16, 119}, {9, 16, 188, 17, 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        scene->Reset();
        // Runs the calls before the one to be checked; the next line makes that call itself.
        for (int n = 1; n < row.call; ++n) Call();
        EXPECT_EQ(Call(), kSceneRunning);
        const auto top = draw.WithPattern(kTop);
        ASSERT_FALSE(top.empty());
        EXPECT_EQ(top[0][1], row.topY);
        EXPECT_EQ(top[0][3], row.rop);
        EXPECT_EQ(draw.WithPattern(kBar)[0][1], row.barY);
        const auto icons = Icons();
        ASSERT_EQ(icons.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(icons[i][0], row.iconX);
            EXPECT_EQ(icons[i][1], 28 + 20 * i);
        }
        // The page text and the count, twice while opening.
        const auto pageText = draw.TextsAt(36, 188);
        ASSERT_FALSE(pageText.empty());
        // The page is shown counted from one. The 26 icons take four pages of eight, the last
        // holding two.
        EXPECT_EQ(pageText[0].text, "1/4");
        EXPECT_EQ(draw.TextsAt(190, 16)[0].text, "0/26");
        EXPECT_EQ(scene->phase, row.call < 9 ? kSyslogOpening : kSyslogBrowsing);
    }
}

TEST_F(SystemLogTest, ButtonsAreReadOnlyAtRest) {
    for (int n = 0; n < 4; ++n) Call();
    // This is the fifth of the nine opening calls. Neither the close button nor Right may have an
    // effect, at once or later.
    Press({'Z', plat::vk::Right});
    for (int n = 0; n < 4; ++n) Call();
    EXPECT_EQ(scene->phase, kSyslogBrowsing);
    EXPECT_EQ(scene->page, 0);
    // During a page slide too.
    Press({plat::vk::Right});
    // Comes while the slide of the first press is still running, so it must be dropped: the page
    // ends at 1 and a single sound is heard.
    Press({plat::vk::Right});
    for (int n = 0; n < 8; ++n) Call();
    EXPECT_EQ(scene->page, 1);
    EXPECT_EQ(effects.Take(), std::vector<int>{10});
}

TEST_F(SystemLogTest, PageTurnsByKeysWithTheirSounds) {
    struct Case {
        int32_t page;
        std::vector<int> keys;
        int32_t pageAfter, slideAfter;
        uint8_t phaseAfter;
        std::vector<int> sounds;
    };
    const int R = plat::vk::Right, L = plat::vk::Left;
    // A slide of 8 brings the new page in from the right, -8 from the left. Right is handled
    // before Left and both before the closing buttons, so one call can turn forward, turn back and
    // close. At either end of the pages the key does nothing and makes no sound.
    const Case cases[] = {
        {0, {R}, 1, 8, kSyslogBrowsing, {10}},
        {2, {R}, 3, 8, kSyslogBrowsing, {10}},
        {3, {R}, 3, 0, kSyslogBrowsing, {}},
        {0, {L}, 0, 0, kSyslogBrowsing, {}},
        {2, {L}, 1, -8, kSyslogBrowsing, {10}},
        // Right, then Left: forward and back, the page sliding in from the left.
        {0, {R, L}, 0, -8, kSyslogBrowsing, {10, 10}},
        {2, {R, L}, 2, -8, kSyslogBrowsing, {10, 10}},
        {3, {R, L}, 2, -8, kSyslogBrowsing, {10}},  // Right cannot turn: Left does
        {1, {R, 'Z'}, 2, 8, kSyslogClosing, {10, 9}},
        {1, {R, L, 'Z'}, 1, -8, kSyslogClosing, {10, 10, 9}},
        {1, {'X'}, 1, 0, kSyslogClosing, {9}},
        {1, {'C'}, 1, 0, kSyslogClosing, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "page " << c.page << " keys " << c.keys.size() << " first " << c.keys[0]);
        // Some cases leave the scene closing, so each one starts again from the opening.
        scene->Reset();
        Open();
        scene->page = c.page;
        // Takes away the sounds made so far, so that the comparison holds this call's alone.
        effects.Take();
        for (int k : c.keys) Hold(k, true);
        Call();
        for (int k : c.keys) Hold(k, false);
        EXPECT_EQ(scene->page, c.pageAfter);
        EXPECT_EQ(scene->slide, c.slideAfter);
        EXPECT_EQ(scene->phase, c.phaseAfter);
        EXPECT_EQ(effects.Take(), c.sounds);
    }
}

// Right and Left in one frame: forward, then back; the page on show slides in again from the left.
TEST_F(SystemLogTest, RightAndLeftTogetherTurnForwardAndBack) {
    Open();
    scene->page = 1;
    // With every bit set, each picture shows its own number, which tells the pages apart.
    scene->ranking->achievements = ~uint64_t{0};
    effects.Take();
    Press({plat::vk::Right, plat::vk::Left});
    EXPECT_EQ(effects.Take(), (std::vector<int>{10, 10}));
    Call();
    const auto icons = Icons();
    ASSERT_EQ(icons.size(), 16u);
    EXPECT_EQ(icons[0][2], kIcon0 + 8);
    // The offset is twice the square of the slide: 2 * 8 * 8 = 128, to the left because the slide
    // is negative.
    EXPECT_EQ(icons[0][0], 120 - 128);
    // The slide stands at -7 here. Seven calls bring it to 0, and the eighth draws the page at
    // rest.
    for (int n = 0; n < 8; ++n) Call();
    EXPECT_EQ(scene->page, 1);
    EXPECT_EQ(scene->slide, 0);
    EXPECT_EQ(Icons()[0][0], 120);
}

TEST_F(SystemLogTest, TurningForwardSlidesBothPagesAndKicksTheRightArrow) {
    Open();
    scene->ranking->achievements = ~uint64_t{0};
    Press({plat::vk::Right});
    struct Frame {
        int32_t slide;  // at the start of the call
        int32_t newX, oldX;
        int32_t rightArrowX;  // -1: not drawn
    };
    // The entering page stands at 120 + 2 * slide * slide, the leaving one at 120 - 2 * (8 -
    // slide) squared. Slide 2 gives 120 + 8 = 128 and 120 - 72 = 48. In these rows the right arrow
    // is drawn on the even slides and missing on the odd ones.
    const Frame frames[] = {{8, 248, 120, 80}, {7, 218, 118, -1}, {2, 128, 48, 74}, {1, 122, 22, -1}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.slide);
        while (scene->slide != f.slide) Call();
        // This call draws with the slide reached by the loop above and then counts it down, so the
        // expected places belong to the value before the call.
        Call();
        const auto icons = Icons();
        ASSERT_EQ(icons.size(), 16u);
        // The new page (icons 8 to 15), then the page being left (0 to 7).
        EXPECT_EQ(icons[0][2], kIcon0 + 8);
        EXPECT_EQ(icons[0][0], f.newX);
        EXPECT_EQ(icons[8][2], kIcon0 + 0);
        EXPECT_EQ(icons[8][0], f.oldX);
        std::vector<int32_t> rightArrows, leftArrows;
        for (const RecordedDraw& d : draw.Of("PutRotateDepthRop")) {
            // Both arrows use the same picture; the value at 4 tells them apart, 0 being the right
            // one.
            ASSERT_EQ(d[2], kArrow);
            (d[4] == 0 ? rightArrows : leftArrows).push_back(d[0]);
        }
        EXPECT_EQ(leftArrows, std::vector<int32_t>{24});
        EXPECT_EQ(rightArrows,
                  f.rightArrowX < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{f.rightArrowX});
    }
    // The call with slide 1 still drew both pages. This one starts at 0 and draws the new page
    // alone.
    Call();
    EXPECT_EQ(scene->slide, 0);
    EXPECT_EQ(Icons().size(), 8u);
}

TEST_F(SystemLogTest, ClosingFadesThePageAndReturnsOneOnItsThirtySecondCall) {
    Open();
    scene->page = 2;
    scene->ranking->achievements = ~uint64_t{0};
    effects.Take();
    // The call that reads the button starts the closing but is not part of its count; t = 1 is the
    // call after it.
    EXPECT_EQ(Press({'Z'}), kSceneRunning);
    EXPECT_EQ(effects.Take(), std::vector<int>{9});
    for (int t = 1; t <= 32; ++t) {
        SCOPED_TRACE(t);
        const int32_t r = Call();
        EXPECT_EQ(r, t == 32 ? kSceneDone : kSceneRunning);
        const auto top = draw.WithPattern(kTop);
        ASSERT_EQ(top.size(), 1u);
        // The top picture moves with the square of the time, from 16 at t = 1 to 16 + 128 = 144 at
        // t = 32, while its ROP index falls from 16 to 9.
        EXPECT_EQ(top[0][1], 16 + t * t / 8);
        EXPECT_EQ(top[0][3], 9 + (32 - t) / 4);
        const auto icons = Icons();
        if (t < 8) {
            ASSERT_EQ(icons.size(), 8u);
            EXPECT_EQ(icons[0][2], kIcon0 + 16);
            EXPECT_EQ(icons[7][2], kIcon0 + 23);
            EXPECT_EQ(icons[0][0], 120);
            // The icons fade from 16 at t = 1 to 10 at t = 7 and are gone from t = 8, long before
            // the top picture has finished.
            EXPECT_EQ(icons[0][3], 17 - t);
        } else {
            EXPECT_TRUE(icons.empty());
        }
    }
    // A new visit starts over on the first page.
    scene->Reset();
    EXPECT_EQ(Call(), kSceneRunning);
    EXPECT_EQ(scene->page, 0);
    EXPECT_EQ(scene->phase, kSyslogOpening);
}

TEST_F(SystemLogTest, IconsFollowTheAchievementBitsAndTheLastPageHoldsTwo) {
    // Bits 26 and 40 lie past the last icon and must neither be counted nor drawn. Bits 0, 3 and
    // 25 give the 3 of "3/26".
    scene->ranking->achievements = (1ull << 0) | (1ull << 3) | (1ull << 25) | (1ull << 26) | (1ull << 40);
    Open();
    std::vector<int32_t> patterns;
    for (const RecordedDraw& d : Icons()) patterns.push_back(d[2]);
    EXPECT_EQ(patterns, (std::vector<int32_t>{kIcon0, kLocked, kLocked, kIcon0 + 3, kLocked, kLocked, kLocked,
                                              kLocked}));
    EXPECT_EQ(draw.TextsAt(190, 16)[0].text, "3/26") << "only bits 0 to 25 count";
    // Setting the page directly starts no slide, so the next call draws the last page alone.
    scene->page = 3;
    Call();
    patterns.clear();
    std::vector<int32_t> rows;
    for (const RecordedDraw& d : Icons()) {
        patterns.push_back(d[2]);
        rows.push_back(d[1]);
    }
    // The fourth page starts at icon 24, which is locked here, and ends with icon 25.
    EXPECT_EQ(patterns, (std::vector<int32_t>{kLocked, kIcon0 + 25}));
    EXPECT_EQ(rows, (std::vector<int32_t>{28, 48}));
    EXPECT_EQ(draw.TextsAt(36, 188)[0].text, "4/4");
}

TEST_F(SystemLogTest, StatisticsDigitsAreDimUpToTheFirstNonZeroDigit) {
    struct Case {
        const char* what;
        uint64_t score, count, time;
        int32_t row;
        const char* digits;  // as shown
        const char* bright;  // 'b' bright, 'd' dim
    };
    // Play time counts 40 to the second, 2400 to the minute and 144000 to the hour. Hours have
    // four places: 10001 shows as 0001, all bright because the digit cut off was not zero, and a
    // score past 18 digits behaves alike. Hours, minutes and seconds each judge their leading
    // zeros alone, so the 00 minutes after bright hours are dim.
    const Case cases[] = {
        {"time 0", 0, 0, 0, 228, "00000000", "dddddddd"},
        {"hours 10001, one second", 0, 0, 144000ull * 10001 + 40, 228, "00010001", "bbbbdddb"},
        {"59:59", 0, 0, 144000ull * 2 + 2400 * 59 + 40 * 59 + 39, 228, "00025959", "dddbbbbb"},
        {"count 105", 0, 105, 0, 220, "000000000000000105", "dddddddddddddddbbb"},
        {"score past 18 digits", 1000000000000000005ull, 0, 0, 204, "000000000000000005",
         "bbbbbbbbbbbbbbbbbb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->ranking->totalScore = c.score;
        scene->ranking->playCount = c.count;
        scene->ranking->playTime = c.time;
        scene->Reset();
        Open();
        // The digits are counted on a call at rest, after the nine calls of the opening.
        Call();
        const auto digits = DigitsOn(c.row);
        // Has to stop the test on a difference, since the loop below uses one index for the digits
        // and both strings.
        ASSERT_EQ(digits.size(), std::strlen(c.digits));
        for (size_t i = 0; i < digits.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(digits[i][2], kDigit0 + (c.digits[i] - '0'));
            EXPECT_EQ(digits[i][3], c.bright[i] == 'b' ? 17 : 13);
        }
    }
}

TEST_F(SystemLogTest, PlayTimeFieldsStandWhereTheSeparatorsLeaveRoom) {
    // 1234 hours, 56 minutes and 7 seconds, which fill eight digits.
    scene->ranking->playTime = 144000ull * 1234 + 2400 * 56 + 40 * 7;
    Open();
    Call();
    std::vector<int32_t> xs;
    for (const RecordedDraw& d : DigitsOn(228)) xs.push_back(d[0]);
    // Digits stand 6 apart, with 12 between two fields. The separators sit in the middle of those
    // gaps: 119 between 113 and 125, 137 between 131 and 143.
    EXPECT_EQ(xs, (std::vector<int32_t>{95, 101, 107, 113, 125, 131, 143, 149}));
    std::vector<int32_t> separators;
    for (const RecordedDraw& d : draw.WithPattern(352)) separators.push_back(d[0]);
    EXPECT_EQ(separators, (std::vector<int32_t>{119, 137}));
    for (const char* label : {"TotalScore", "Total M.C.", "PlayCount", "PlayTime"}) {
        const bool found = std::any_of(draw.texts.begin(), draw.texts.end(),
                                       [&](const RecordedText& t) { return t.text == label && t.x == 8; });
        EXPECT_TRUE(found) << label;
    }
}

TEST_F(SystemLogTest, StreaksFallAndRiseEverySixFramesInEveryPhase) {
    auto count = [&](int32_t type) {
        int n = 0;
        // Goes through every slot of the enemy records, as streaks may lie anywhere among them.
        for (int32_t i = 0; i < context->enemy->Capacity(); ++i) n += context->enemy->Record(i).type == type;
        return n;
    };
    for (int n = 0; n < 8; ++n) Call();
    EXPECT_EQ(count(901) + count(902), 0) << "none while opening";
    // Eight calls were made already, so the first of these nine ends the opening and the other
    // eight run at rest.
    Open();
    for (int n = 0; n < 12; ++n) Call();
    // Twelve calls with a streak every six give two of each type. The calls at rest inside Open
    // may add more, so the test asks for a minimum.
    EXPECT_GE(count(901), 2);
    EXPECT_GE(count(902), 2);
}

}  // namespace
