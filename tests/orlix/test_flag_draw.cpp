// Flagged draws: the blitter table, vertical modes, flips and the record's rectangle.
#include "orlix/flag_draw.h"
#include "orlix/flag_draw_internal.h"
#include "orlix/pattern_pixels.h"
#include "tests/orlix/graphics_fixtures.h"

namespace {

// Registers one pattern, 9 wide and 6 high, as number 0. Its hotspot (2, 1) is subtracted from the
// draw position, so a record at (2, 1) puts the pattern's corner at (0, 0).
class FlagDrawTest : public gfx::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        pic = gfx::Holes(9, 6, 4, 0, 5);
        pic.hotX = 2;
        pic.hotY = 1;
        ASSERT_EQ(gfx::RegisterPatterns(0, {pic}), 1);
    }
    // Takes the record by value and forces pattern 0, so the tests can leave that field alone.
    // Background pixels are 0.
    gfx::Canvas Render(PatDrawRecord r, int w = 40, int h = 30) {
        gfx::Canvas c(w, h, 0);
        r.pattern = 0;
        RenderPatternDefault(c.info, r);
        return c;
    }
    DarPattern pic;
};

// In the index, bit 0 mirrors, bit 1 scales, bits 2 to 4 hold the kind and bit 5 selects
// spreading. (2 << 2) | 3 is 11: kind 2, scaled and mirrored. Kinds 5 to 7 have no blitter of
// their own and fall back to a plain copy.
TEST_F(FlagDrawTest, BlitterTableFollowsTheFlagBits) {
    EXPECT_EQ(g_orlixBlitters[0], BlitCopy);
    EXPECT_EQ(g_orlixBlitters[1], BlitCopyMirror);
    EXPECT_EQ(g_orlixBlitters[2], BlitCopyScaled);
    EXPECT_EQ(g_orlixBlitters[3], BlitCopyScaledMirror);
    EXPECT_EQ(g_orlixBlitters[2 | 32], BlitCopySpread);
    EXPECT_EQ(g_orlixBlitters[1 | 32], BlitCopyMirror);  // spread without scaling changes nothing
    EXPECT_EQ(g_orlixBlitters[1 << 2], BlitRop);
    EXPECT_EQ(g_orlixBlitters[(2 << 2) | 3], BlitSrcMapScaledMirror);
    EXPECT_EQ(g_orlixBlitters[(3 << 2) | 35], BlitStippleSpreadMirror);
    EXPECT_EQ(g_orlixBlitters[4 << 2], BlitDstMap);
    for (int kind = 5; kind < 8; ++kind) EXPECT_EQ(g_orlixBlitters[kind << 2], BlitCopy);
}

TEST_F(FlagDrawTest, PlainDrawMatchesDrawPattern) {
    PatDrawRecord r;
    r.x = 10;
    r.y = 7;
    gfx::Canvas want(40, 30, 0);
    DrawPatternInfo(want.info, 10, 7, 0, 256, BlitCopy, nullptr);
    EXPECT_EQ(Render(r).pixels, want.pixels);
    r.flags = kDrawScaleX;  // scale 256: the same draw
    EXPECT_EQ(Render(r).pixels, want.pixels);
    r.flags = 3 << 2;  // stipple -1 is switched off: a copy
    r.stipple = -1;
    EXPECT_EQ(Render(r).pixels, want.pixels);
    // Bits 8 to 10 of the flags hold the vertical mode. An amplitude of 0x100 has a low byte of 0,
    // so the wave moves nothing.
    r.flags = 2 << 8;  // horizontal wave without amplitude
    r.period = 20;
    r.amplitude = 0x100;  // only the low byte counts
    EXPECT_EQ(Render(r).pixels, want.pixels);
    // Mode 6 draws nothing at all, hence the empty canvas.
    r.flags = 6 << 8;
    EXPECT_EQ(Render(r).pixels, std::vector<uint8_t>(40 * 30, 0));
}

TEST_F(FlagDrawTest, VerticalSpreadDrawsEverySecondRow) {
    PatDrawRecord r;
    r.x = 2;
    r.y = 2;  // the hotspot is scaled too: the top edge stays at 0
    r.flags = 7 << 8;
    // 512 is twice the neutral 256, so 6 rows become 12. The scaled hotspot row is 1 × 2 = 2, and
    // y = 2 minus 2 gives the top edge 0.
    r.scaleY = 512;
    gfx::Canvas c = Render(r), plain = Render(PatDrawRecord{0, 0, 2, 1});
    for (int row = 0; row < 12; ++row)
        for (int x = 0; x < 9; ++x) {
            // Row 7 shows pattern row 3, while row 6 stays background.
            const uint8_t v = c.At(x, row);
            // Each span's first row is counted from the bottom.
            if (row % 2 == 1)
                EXPECT_EQ(v, plain.At(x, row / 2)) << x << "," << row;
            else
                EXPECT_EQ(v, 0) << x << "," << row;
        }
    // Vertical scaling 512 doubles every row.
    r.flags = 1 << 8;
    gfx::Canvas d = Render(r);
    for (int row = 0; row < 12; ++row)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(d.At(x, row), plain.At(x, row / 2));
}

TEST_F(FlagDrawTest, FlipPutsTheFirstStoredRowOnTop) {
    PatDrawRecord r;
    r.x = 2;
    r.y = 1;
    r.flags = kDrawFlip;
    gfx::Canvas c = Render(r), plain = Render(PatDrawRecord{0, 0, 2, 1});
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(c.At(x, row), plain.At(x, 5 - row));
    // Clipped at the top, a flipped draw loses the pattern's bottom rows.
    r.y = -1;
    // The top edge is now at -2, so two rows are cut off. The first visible row is row 2 of the
    // flipped picture, which is row 5 - 2 = 3 of the plain one.
    gfx::Canvas clipped = Render(r);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(clipped.At(x, row), plain.At(x, 3 - row));
}

TEST_F(FlagDrawTest, WavesStayInsideTheTarget) {
    for (int mode : {2, 3, 4, 5, 7})
        for (int period : {-7, 1, 9, 300})
            for (int y : {-4, 10, 27}) {
                PatDrawRecord r;
                // Even modes also scale horizontally and odd ones do not, so both kinds of row
                // drawing meet the clip edges.
                r.flags = (mode << 8) | (mode & 1 ? 0 : kDrawScaleX) | kDrawMirror;
                r.x = 3;
                r.y = y;
                r.scaleX = 700;
                r.scaleY = 300;
                r.period = period;
                // An amplitude of 90 is far more than the 20 pixels of the canvas, so rows are
                // pushed towards and past both sides.
                r.amplitude = 90;
                r.phase = 17;
                gfx::Canvas c(20, 30, 0);
                // The clip is narrower than the canvas; columns 0 and 19 lie outside it and reveal
                // any pixel written beyond its edges.
                c.info.clipLeft = 2;
                c.info.clipRight = 18;
                RenderPatternDefault(c.info, PatDrawRecord{r.flags, 0, r.x, r.y, r.scaleX, r.scaleY, r.period,
                                                           r.amplitude, r.phase, nullptr, -1, 0});
                for (int row = 0; row < 30; ++row) {
                    ASSERT_EQ(c.At(0, row), 0);
                    ASSERT_EQ(c.At(19, row), 0);
                }
            }
}

TEST_F(FlagDrawTest, RecordRectangle) {
    const BlitRect clip{0, 0, 40, 30};
    PatDrawRecord r;
    r.pattern = 0;
    r.x = -8;  // left edge at -10, right at -1: just outside
    r.y = 5;
    EXPECT_EQ(ClipPatternRect(clip, r, nullptr), 0);
    // Three more pixels take the right edge from -1 to 2, so the rectangle now reaches into the
    // clip.
    r.flags = 1 << 9;  // a horizontal wave's amplitude widens the rectangle
    r.amplitude = 3;
    EXPECT_EQ(ClipPatternRect(clip, r, nullptr), 1);
    BlitRect out;
    r.flags = 0;
    r.x = 10;
    EXPECT_EQ(ClipPatternRect(clip, r, &out), 1);
    // Position minus hotspot gives 10 - 2 = 8 and 5 - 1 = 4; adding 9 and 6 gives 17 and 10, the
    // first column and row outside.
    EXPECT_EQ(out.left, 8);
    EXPECT_EQ(out.top, 4);
    EXPECT_EQ(out.right, 17);
    EXPECT_EQ(out.bottom, 10);
    // A number with no registered pattern yields 0, not an error.
    r.pattern = 5;  // free
    EXPECT_EQ(ClipPatternRect(clip, r, nullptr), 0);
}

}  // namespace
