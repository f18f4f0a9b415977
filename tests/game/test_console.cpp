#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_fixtures.h"
#include "game/services/console.h"
#include "game/services/draw.h"

namespace {

const ConsoleLine& Row(const VumiConsole& c, int r) {
    return c.ring[(c.head + r) % VumiConsole::kRing];
}

// Which visible row holds a line whose text starts with `text`, or -1.
int RowOf(const VumiConsole& c, const std::string& text) {
    for (int r = 0; r < VumiConsole::kRows; ++r)
        if (Row(c, r).active == 1 && text == Row(c, r).text) return r;
    return -1;
}

TEST(Console, TypingSpeedAndHold) {
    VumiConsole c;
    c.AddLine("ABC", 2);
    c.AddLine("XY", 0);
    std::vector<int> shownFirst, shownSecond;
    for (int frame = 1; frame <= 24; ++frame) {
        c.Update(nullptr);
        const int a = RowOf(c, "ABC"), b = RowOf(c, "XY");
        shownFirst.push_back(a >= 0 ? Row(c, a).shown : -1);
        shownSecond.push_back(b >= 0 ? Row(c, b).shown : -1);
    }
    // Taken at the end of frame 1: characters in frames 2 to 4, length 7 in frame 8, busy until
    // frame 1 + 3 + 5 + 2 = 11, at whose end the next line is taken.
    EXPECT_EQ(shownFirst[0], 0);
    EXPECT_EQ(shownFirst[1], 1);
    EXPECT_EQ(shownFirst[3], 3);
    EXPECT_EQ(shownFirst[7], 7);
    EXPECT_EQ(shownSecond[9], -1);
    EXPECT_EQ(shownSecond[10], 0);  // entered in frame 11
    EXPECT_EQ(shownSecond[11], 1);
    EXPECT_EQ(shownSecond[16], 6);
    EXPECT_EQ(RowOf(c, "ABC"), 10);  // moved up one row when the second line came in
    EXPECT_EQ(RowOf(c, "XY"), 11);
}

TEST(Console, InstantLinesAndBlankRows) {
    VumiConsole c;
    c.AddLine("HELLO", -1);
    c.AddLine("", 0);
    c.AddLine("Z", 0);
    c.Update(nullptr);  // frame 1: HELLO taken
    c.Update(nullptr);  // frame 2: shown whole
    EXPECT_EQ(Row(c, 11).shown, 9);
    EXPECT_EQ(c.pending, 2);
    c.Update(nullptr);  // frame 3: free again, the blank line is taken
    EXPECT_EQ(c.pending, 1);
    // The blank row takes 5 + 0 frames: frames 4 to 8, the next line is taken in frame 8.
    for (int f = 4; f <= 7; ++f) c.Update(nullptr);
    EXPECT_EQ(c.pending, 1);
    c.Update(nullptr);
    EXPECT_EQ(c.pending, 0);
    EXPECT_EQ(RowOf(c, "Z"), 11);
}

TEST(Console, IdleScrollAfter120FramesThenEvery41) {
    VumiConsole c;
    c.AddLine("A", 0);
    int frame = 0;
    // Taken in frame 1, free from frame 1 + 1 + 5 = 7 on.
    while (frame < 7) {
        c.Update(nullptr);
        ++frame;
    }
    std::vector<int> moves;
    int row = RowOf(c, "A");
    EXPECT_EQ(row, 11);
    for (; frame < 7 + 120 + 41 * 3;) {
        c.Update(nullptr);
        ++frame;
        const int now = RowOf(c, "A");
        if (now != row) moves.push_back(frame);
        row = now;
    }
    EXPECT_EQ(moves, (std::vector<int>{7 + 120, 7 + 161, 7 + 202, 7 + 243}));
}

TEST(Console, TwelveLinesScrollTheTopRowAway) {
    VumiConsole c;
    for (int i = 0; i < 14; ++i) c.AddLine(std::string(1, static_cast<char>('A' + i)).c_str(), -1);
    for (int f = 0; f < 14 * 2; ++f) c.Update(nullptr);
    EXPECT_EQ(RowOf(c, "N"), 11);
    EXPECT_EQ(RowOf(c, "C"), 0);
    EXPECT_EQ(RowOf(c, "B"), -1);
    // The four slots past the visible rows stay empty.
    for (int r = 12; r < 16; ++r) EXPECT_EQ(Row(c, r).active, 0);
}

TEST(Console, QueueLimitClearQueueAndClear) {
    VumiConsole c;
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(c.AddLine("line", 0));
    EXPECT_FALSE(c.AddLine("lost", 0));
    EXPECT_EQ(c.pending, 32);
    EXPECT_EQ(std::string(c.queue[31].text), "line");

    VumiConsole q;
    q.AddLine("TYPING", 0);
    q.AddLine("WAITING", 0);
    q.Update(nullptr);
    q.Update(nullptr);
    EXPECT_TRUE(q.ClearQueue());
    for (int f = 0; f < 40; ++f) q.Update(nullptr);
    EXPECT_EQ(Row(q, RowOf(q, "TYPING")).shown, 10);  // finished normally
    EXPECT_EQ(RowOf(q, "WAITING"), -1);

    VumiConsole k;
    k.AddLine("ONE", 0);
    k.Update(nullptr);
    k.Update(nullptr);
    EXPECT_TRUE(k.Clear());
    for (int r = 0; r < 12; ++r) EXPECT_EQ(Row(k, r).active, 0);
    k.AddLine("TWO", 0);
    k.Update(nullptr);
    EXPECT_EQ(RowOf(k, "TWO"), 11);
}

TEST(Console, BlockOfLinesQueuesInOrderBehindWaitingLines) {
    VumiConsole c;
    c.AddLine("EARLIER", 5);
    const ConsoleText block[] = {{"FIRST", 40}, {"", -1}, {"THIRD", 0}};
    EXPECT_TRUE(c.AddLines(block));
    ASSERT_EQ(c.pending, 4);
    // Slot pending - 1 is the oldest: the line that waited before, then the block as written.
    const ConsoleText expected[] = {{"EARLIER", 5}, {"FIRST", 40}, {"", -1}, {"THIRD", 0}};
    for (int i = 0; i < 4; ++i) {
        const ConsoleLine& line = c.queue[c.pending - 1 - i];
        EXPECT_EQ(std::string(line.text), expected[i].text) << i;
        EXPECT_EQ(line.holdFrames, expected[i].hold) << i;
        EXPECT_EQ(line.length, static_cast<int32_t>(std::string(expected[i].text).size()) + 4) << i;
        EXPECT_EQ(line.active, 1) << i;
        EXPECT_EQ(line.shown, 0) << i;
    }

    // A block that does not fit: what fits is queued, the rest is lost, and the result says so.
    VumiConsole full;
    for (int i = 0; i < 31; ++i) full.AddLine("line", 0);
    const ConsoleText two[] = {{"FITS", 0}, {"LOST", 0}};
    EXPECT_FALSE(full.AddLines(two));
    EXPECT_EQ(full.pending, 32);
    EXPECT_EQ(std::string(full.queue[0].text), "FITS");
}
TEST(Console, LongTextsAreCutAt251Bytes) {
    VumiConsole c;
    const std::string longText(400, 'x');
    c.AddLine(longText.c_str(), 0);
    EXPECT_EQ(std::string(c.queue[0].text).size(), 251u);
    EXPECT_EQ(c.queue[0].length, 255);
    for (int i = 251; i < 256; ++i) EXPECT_EQ(c.queue[0].text[i], '\0');
}

TEST(Console, GlyphsAndTrailTables) {
    struct Case {
        int code, glyph;
    };
    for (const Case k :
         {Case{32, 0}, Case{'A', 33}, Case{126, 94}, Case{127, 0}, Case{0x80, 0}, Case{0x9F, 0},
          Case{0xA0, 96}, Case{0xDF, 159}, Case{0xE0, 0}, Case{0xFF, 0}, Case{10, 0}}) {
        EXPECT_EQ(VumiConsole::GlyphOf(static_cast<uint8_t>(k.code)), k.glyph) << k.code;
    }
    EXPECT_EQ(VumiConsole::TrailRop(1), 16);
    EXPECT_EQ(VumiConsole::TrailRop(2), 15);
    EXPECT_EQ(VumiConsole::TrailRop(3), 14);
    EXPECT_EQ(VumiConsole::TrailRop(4), 13);
    EXPECT_EQ(VumiConsole::TrailRop(90), 13);
}

class ConsoleDrawing : public drawfx::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // Glyph g is a solid 5 x 5 block of colour g + 1 (no key colour).
        for (int g = 0; g < 160; ++g)
            drawfx::MakePattern(VumiConsole::kGlyphBase + g, 5, 5, -1,
                                [g](int, int) -> uint8_t { return static_cast<uint8_t>(g + 1); });
        // Table t writes t * 8 + (s & 7): which table and which glyph show in one byte.
        for (int t = 13; t <= 16; ++t) {
            tables[t].resize(65536);
            for (int s = 0; s < 256; ++s)
                for (int d = 0; d < 256; ++d) tables[t][s * 256 + d] = static_cast<uint8_t>(t * 8 + (s & 7));
            g_ropTables[t] = tables[t].data();
        }
    }
    void TearDown() override {
        for (auto& t : g_ropTables) t = nullptr;
        DrawTest::TearDown();
    }
    std::vector<uint8_t> tables[32];
};

TEST_F(ConsoleDrawing, EachCharacterUsesTheTableOfItsPlaceInTheTrail) {
    drawfx::Screen screen;
    VumiConsole c;
    c.DrawText(&screen.surface, 20, 10, 5, "ABCDE");
    const int tableOf[5] = {13, 13, 14, 15, 16};
    for (int i = 0; i < 5; ++i) {
        const int glyph = 'A' + i - 32;
        EXPECT_EQ(screen.At(20 + 6 * i + 2, 12), tableOf[i] * 8 + ((glyph + 1) & 7)) << i;
        EXPECT_EQ(screen.At(20 + 6 * i + 5, 12), 0);  // the 6th column of the cell stays clear
    }
    // Fewer characters when a NUL comes first.
    screen.Fill(0);
    c.DrawText(&screen.surface, 0, 0, 9, "AB");
    EXPECT_NE(screen.At(8, 2), 0);
    EXPECT_EQ(screen.At(14, 2), 0);
}

TEST_F(ConsoleDrawing, UpdateDrawsRowsSixPixelsApart) {
    drawfx::Screen screen;
    VumiConsole c;
    c.SetPosition(20, 10);
    c.AddLine("A", -1);
    c.AddLine("B", -1);
    for (int f = 0; f < 4; ++f) {
        screen.Fill(0);
        c.Update(&screen.surface);
    }
    // A in row 10 (y 70), B in row 11 (y 76), both whole.
    EXPECT_EQ(screen.At(22, 72), 13 * 8 + (('A' - 32 + 1) & 7));
    EXPECT_EQ(screen.At(22, 78), 13 * 8 + (('B' - 32 + 1) & 7));
    EXPECT_EQ(screen.At(22, 66), 0);
}

}  // namespace
