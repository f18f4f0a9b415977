// The 30 blitters against a small reference model, and the drawing cases worked out by hand.
#include <array>
#include <random>

#include "orlix/blit.h"
#include "orlix/pattern_pixels.h"
#include "orlix/rop.h"
#include "tests/orlix/graphics_fixtures.h"

namespace {

enum Kind { kCopy, kRop, kSrcMap, kStipple, kDstMap };
// kPlain ignores the scale, kScaled fills the columns a stretched pixel covers, and kSpread writes
// one column per pixel and leaves the gaps alone. At 256 or below the last two give the same
// result.
enum Variant { kPlain, kScaled, kSpread };

// Pairs a blitter with the traits the model needs to imitate it; the name serves the failure
// message.
struct BlitterInfo {
    Blitter fn;
    Kind kind;
    Variant variant;
    bool mirror;
    const char* name;
};

// Token pasting builds the six variants of a family from its stem, so the five families below give
// the 30 entries. A new family needs all six functions under these name endings.
#define VUMI_FAMILY(K, kind)                                                                              \
    {Blit##K, kind, kPlain, false, "Blit" #K}, {Blit##K##Mirror, kind, kPlain, true, "Blit" #K "Mirror"}, \
        {Blit##K##Scaled, kind, kScaled, false, "Blit" #K "Scaled"},                                      \
        {Blit##K##ScaledMirror, kind, kScaled, true, "Blit" #K "ScaledMirror"},                           \
        {Blit##K##Spread, kind, kSpread, false, "Blit" #K "Spread"}, {                                    \
        Blit##K##SpreadMirror, kind, kSpread, true, "Blit" #K "SpreadMirror"                              \
    }
const BlitterInfo kBlitters[] = {VUMI_FAMILY(Copy, kCopy), VUMI_FAMILY(Rop, kRop),
                                 VUMI_FAMILY(SrcMap, kSrcMap), VUMI_FAMILY(Stipple, kStipple),
                                 VUMI_FAMILY(DstMap, kDstMap)};
#undef VUMI_FAMILY

// The reference: the picture unpacked to pixels and a mask, each target pixel worked out on its own.
struct Model {
    const DarPattern& pic;
    const BlitterInfo& b;
    // Holds 256 * 256 entries for kRop but 256 for the two map kinds; the copy and stipple kinds
    // don't read it.
    const uint8_t* table;
    uint32_t stipple;

    bool Opaque(int x, int y) const {
        return pic.transparent < 0 || pic.pixels[y * pic.width + x] != pic.transparent;
    }

    // The caller has already clipped tx and ty and skipped transparent pixels, so nothing is
    // checked here. Phase and mask matter to kStipple alone.
    void Apply(gfx::Canvas& c, int tx, int ty, uint8_t s, int phase, uint8_t mask) const {
        uint8_t& d = c.pixels[static_cast<size_t>(ty) * c.width + tx];
        switch (b.kind) {
            case kCopy:
                d = s;
                break;
            case kRop:
                // The source pixel picks the row of the table and the target pixel the column: s =
                // 2 over d = 3 reads entry 515.
                d = table[s * 256 + d];
                break;
            case kSrcMap:
                d = table[s];
                break;
            case kStipple:
                // The phase brings its bit up to bit 7. With mask 0xA0, phase 2 gives 0x280, where
                // bit 7 is set and the pixel is drawn; phase 1 gives 0x140, where it is clear.
                if ((mask << (phase & 7)) & 0x80) d = s;
                break;
            case kDstMap:
                d = table[d];
                break;
        }
    }

    void Draw(gfx::Canvas& c, int x, int y, int scale) const {
        const int visible = pic.visibleHeight < 0 ? pic.height : pic.visibleHeight;
        const int left = x - pic.hotX, top = y - pic.hotY;
        // The scale is in 1/256 steps and the width rounds down: 8 pixels at 300 cover 9 columns.
        // Height isn't scaled here.
        const int right = left + pic.width * scale / 256, bottom = top + visible;
        const int L = std::max(left, c.info.clipLeft), R = std::min(right, c.info.clipRight);
        const int T = std::max(top, c.info.clipTop), B = std::min(bottom, c.info.clipBottom);
        if (L >= R || T >= B) return;
        const int width = R - L, leftCut = L - left, rightCut = right - R;
        // A mirrored picture has its first columns at the right, so clipping there drops them.
        // Eight pixels on a canvas 5 wide give rightCut 3, and the walk starts with pixel 3 in
        // column 4.
        const int cut = b.mirror ? rightCut : leftCut;
        for (int r = 0; r < B - T; ++r) {
            // Rows go from the bottom of the clipped area upwards, and the stipple byte follows r,
            // so the lowest drawn row takes the low byte of the word whatever was clipped.
            const int ty = B - 1 - r;
            const int sy = visible - 1 - (bottom - B) - r;  // picture row, top first
            const uint8_t mask = static_cast<uint8_t>(stipple >> (8 * (r % 4)));
            // Columns are counted in picture order from the cut; mirroring turns them round within
            // the clipped width, so with width 5 column 0 lands on 4.
            auto put = [&](int col, int sx, int phase) {
                Apply(c, L + (b.mirror ? width - 1 - col : col), ty, pic.pixels[sy * pic.width + sx], phase,
                      mask);
            };
            if (b.variant == kPlain) {
                for (int t = 0; t < width; ++t) {
                    int sx = cut + t;
                    if (Opaque(sx, sy)) put(t, sx, x + sx);
                }
                continue;
            }
            const int64_t s = scale;
            bool done = false;
            // Walks the row one opaque run at a time. Later runs lie further along, so reaching
            // the clipped width ends the whole row, not just the run.
            for (int r0 = 0; r0 < pic.width && !done;) {
                while (r0 < pic.width && !Opaque(r0, sy)) ++r0;
                int r1 = r0;
                while (r1 < pic.width && Opaque(r1, sy)) ++r1;
                // Both restart with each run, so the stipple phase starts anew after a gap and a
                // new run may write the column where the previous one ended.
                int written = 0, last = -1;
                for (int i = r0; i < r1; ++i) {
                    const int64_t a = i * s - cut * 256LL;
                    // a is the pixel's near edge relative to the cut, in 1/256 columns. The test
                    // is strict, so a pixel ending exactly at the cut stays and is clamped to
                    // column 0. With cut 3 at scale 256, pixel 2 has a = -256 and takes column 0;
                    // pixel 3 also maps there and loses.
                    if (a < -s) continue;
                    const int col = a < 0 ? 0 : static_cast<int>(a >> 8);
                    if (col >= width) {
                        done = true;
                        break;
                    }
                    // Unlike the plain case, the phase grows with each write rather than with the
                    // picture column, and counts the left cut twice, also when mirrored.
                    const int phase = x + 2 * leftCut;
                    if (s <= 256) {
                        // When shrinking, several pixels share a column and the first wins: at
                        // 128, pixels 0 and 1 both map to column 0, so pixel 1 is dropped.
                        if (col > last) put(col, i, phase + written++), last = col;
                    } else if (b.variant == kSpread) {
                        put(col, i, phase + written++);
                    } else {
                        // The far edge is exclusive. At 300, pixel 4 covers column 4 alone, while
                        // pixel 5 runs from 1500 to 1800 and covers columns 5 and 6. A pixel
                        // ending exactly at the cut gets e = 0 and writes nothing.
                        const int e = static_cast<int>(std::min<int64_t>((a + s) >> 8, width));
                        for (int t = col; t < e; ++t) put(t, i, phase + written++);
                        if (e >= width) {
                            done = true;
                            break;
                        }
                    }
                }
                r0 = r1;
            }
        }
    }
};

class BlitTest : public gfx::StoreTest {};

void Draw(gfx::Canvas& c, int x, int y, int pattern, int scale, const BlitterInfo& b, const uint8_t* table,
          uint32_t stipple) {
    BlitParams p;
    p.x = x;
    p.y = y;
    p.pattern = pattern;
    p.scaleX = scale;
    p.table = table;
    p.stipple = stipple;
    // ClipPatternInfo prepares the parameters for the blitter, which must not run when it returns
    // 0.
    if (ClipPatternInfo(c.info, &p)) b.fn(&p);
}

TEST_F(BlitTest, EveryBlitterMatchesTheModel) {
    // The fixed seed lets a failing round be repeated.
    std::mt19937 rng(20261215);
    std::vector<uint8_t> rop(kRopSize), map(256);
    for (auto& v : rop) v = static_cast<uint8_t>(rng());
    for (auto& v : map) v = static_cast<uint8_t>(rng());
    const int scales[] = {40, 128, 200, 255, 256, 300, 512, 700, 1100};
    for (int round = 0; round < 160; ++round) {
        DarPattern pic = gfx::Holes(1 + static_cast<int>(rng() % 80), 1 + static_cast<int>(rng() % 12),
                                    static_cast<int>(rng() % 6), static_cast<int>(rng() % 256), rng());
        if (rng() % 5 == 0) pic.transparent = -1;
        pic.hotX = static_cast<int>(rng() % 9) - 4;
        pic.hotY = static_cast<int>(rng() % 9) - 4;
        pic.visibleHeight = 1 + static_cast<int>(rng() % pic.height);
        PatFreeFrom(0);
        ASSERT_EQ(gfx::RegisterPatterns(0, {pic}), 1);
        gfx::Canvas start(100, 40);
        for (auto& v : start.pixels) v = static_cast<uint8_t>(rng());
        start.info.clipLeft = static_cast<int>(rng() % 10);
        start.info.clipTop = static_cast<int>(rng() % 10);
        start.info.clipRight = 100 - static_cast<int>(rng() % 10);
        start.info.clipBottom = 40 - static_cast<int>(rng() % 10);
        // x runs from -60 to 109 and y from -20 to 59 on a 100x40 canvas, so some draws cross an
        // edge and some miss entirely; those must leave the pixels untouched.
        const int x = static_cast<int>(rng() % 170) - 60, y = static_cast<int>(rng() % 80) - 20;
        const uint32_t stipple = rng() % 4 == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(rng());
        const int scale = scales[rng() % std::size(scales)];
        for (const BlitterInfo& b : kBlitters) {
            const int s = b.variant == kPlain ? 256 : scale;
            const uint8_t* table = b.kind == kRop ? rop.data() : map.data();
            gfx::Canvas got = start, want = start;
            // The copied info still points at the pixels of start, so it is redirected; otherwise
            // the blitters would draw into start and spoil it for the next one. The model writes
            // through the pixels vector and needs no such step.
            got.info.bits = got.pixels.data();
            Draw(got, x, y, 0, s, b, table, stipple);
            Model{pic, b, table, stipple}.Draw(want, x, y, s);
            // Comparing the whole buffer also catches writes outside the clip rectangle.
            ASSERT_EQ(got.pixels, want.pixels)
                << b.name << " round " << round << " at " << x << "," << y << " scale " << s << " size "
                << pic.width << "x" << pic.height;
        }
    }
}

// A row of eight opaque pixels 10..17 drawn at the left edge of a wide canvas.
class RowTest : public BlitTest {
protected:
    void SetUp() override {
        BlitTest::SetUp();
        DarPattern row;
        row.width = 8;
        row.height = 1;
        for (int i = 0; i < 8; ++i) row.pixels.push_back(static_cast<uint8_t>(10 + i));
        ASSERT_EQ(gfx::RegisterPatterns(0, {row}), 1);
    }
    // The canvas starts at 0, a value the row doesn't contain, so a 0 in the result is a column
    // left unwritten.
    std::vector<int> Row(Blitter fn, int x, int scale, int canvasWidth = 20) {
        gfx::Canvas c(canvasWidth, 1, 0);
        DrawPatternInfo(c.info, x, 0, 0, scale, fn, nullptr);
        return {c.pixels.begin(), c.pixels.end()};
    }
};

TEST_F(RowTest, ScaledAndSpreadByHand) {
    using V = std::vector<int>;
    EXPECT_EQ(Row(BlitCopyScaled, 0, 512),
              (V{10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 0, 0, 0, 0}));
    EXPECT_EQ(Row(BlitCopyScaled, 0, 128),
              (V{10, 12, 14, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Row(BlitCopySpread, 0, 512),
              (V{10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 16, 0, 17, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Row(BlitCopyScaledMirror, 0, 512),
              (V{17, 17, 16, 16, 15, 15, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10, 0, 0, 0, 0}));
    // Three pixels cut off at the left: a plain draw starts at pixel 3, the scaled road at
    // scale 1.0 shows the pixel just left of the cut in column 0.
    EXPECT_EQ(Row(BlitCopy, -3, 256, 6), (V{13, 14, 15, 16, 17, 0}));
    EXPECT_EQ(Row(BlitCopyScaled, -3, 256, 6), (V{12, 14, 15, 16, 17, 0}));
    // Mirrored and clipped at the right edge: the first columns of the pattern are dropped.
    EXPECT_EQ(Row(BlitCopyMirror, 0, 256, 5), (V{17, 16, 15, 14, 13}));
    // Without mirroring, the same clip drops the last three pixels instead of the first three.
    EXPECT_EQ(Row(BlitCopy, 0, 256, 5), (V{10, 11, 12, 13, 14}));
}

TEST_F(RowTest, StippleMasksAndMissingTables) {
    // The pattern has a single row, so just the low byte of the word takes part.
    auto stippled = [&](uint32_t word, int x) {
        gfx::Canvas c(12, 1, 0);
        BlitParams p;
        p.x = x;
        p.pattern = 0;
        p.stipple = word;
        EXPECT_EQ(ClipPatternInfo(c.info, &p), 1);
        BlitStipple(&p);
        return std::vector<int>(c.pixels.begin(), c.pixels.begin() + 8);
    };
    using V = std::vector<int>;
    EXPECT_EQ(stippled(0x00, 0), (V{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stippled(0xFF, 0), (V{10, 11, 12, 13, 14, 15, 16, 17}));
    // Column c draws when bit 7 - (c mod 8) is set.
    EXPECT_EQ(stippled(0xA0, 0), (V{10, 0, 12, 0, 0, 0, 0, 0}));
    // Blitters that look colours up draw nothing without a table.
    for (Blitter fn : {BlitRop, BlitRopScaled, BlitSrcMap, BlitDstMapSpreadMirror}) {
        gfx::Canvas c(12, 1, 3);
        DrawPatternInfo(c.info, 0, 0, 0, 256, fn, nullptr);
        EXPECT_EQ(c.pixels, std::vector<uint8_t>(12, 3));
    }
}

TEST_F(BlitTest, IdentityRopDrawsLikeCopy) {
    ASSERT_EQ(gfx::RegisterPatterns(0, {gfx::Holes(13, 7, 3)}), 1);
    // The caller owns the table and hands it back through DeleteRop. For the canvases to match, it
    // must return the source pixel whatever the target holds.
    uint8_t* identity = CreateRop();
    gfx::Canvas a(30, 20, 7), b(30, 20, 7);
    DrawPatternInfo(a.info, 5, 4, 0, 256, BlitCopy, nullptr);
    DrawPatternInfo(b.info, 5, 4, 0, 256, BlitRop, identity);
    EXPECT_EQ(a.pixels, b.pixels);
    DeleteRop(identity);
}

TEST_F(BlitTest, VerticalScalingRepeatsAndDropsRows) {
    DarPattern col;
    col.width = 1;
    col.height = 4;
    col.pixels = {1, 2, 3, 4};
    ASSERT_EQ(gfx::RegisterPatterns(0, {col}), 1);
    auto column = [&](int scaleY) {
        gfx::Canvas c(1, 10, 0);
        RasterBlitInfo(c.info, 0, 0, 0, 256, scaleY, BlitCopy, nullptr);
        return std::vector<int>(c.pixels.begin(), c.pixels.end());
    };
    using V = std::vector<int>;
    EXPECT_EQ(column(512), (V{1, 1, 2, 2, 3, 3, 4, 4, 0, 0}));
    // Halving keeps the lower row of each pair, 2 and 4, whereas halving the width keeps the first
    // pixel of each pair.
    EXPECT_EQ(column(128), (V{2, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(column(0), (V(10, 0)));
}

// A pattern whose records claim more bytes than its stride holds: the walkers stop at the stride.
TEST_F(BlitTest, WalkersStayInsideTheStride) {
    ASSERT_EQ(PatCreate(0, 6, 2, 5, -1), 0);
    // A 4-byte record and 6 pixels take 10 bytes, rounded up to 12. The offsets poked below depend
    // on this stride, with the second row starting at byte 12.
    PatternEntry& e = g_patterns[0];
    ASSERT_EQ(e.stride, 12);
    // Low byte first this makes a run of 0x7FFF pixels, where just 8 bytes of the row remain after
    // the record.
    e.runData[2] = 0xFF;  // first row: run of 0xFF.. bytes
    e.runData[3] = 0x7F;
    e.runData[12] = 0x02;  // second row: skip 2, run 0
    e.runData[14] = 0;
    e.runData[15] = 0;
    for (const BlitterInfo& b : kBlitters) {
        gfx::Canvas c(40, 4, 0);
        uint8_t table[kRopSize] = {};
        // No pixels are compared: the walkers have to finish without leaving the row. The second
        // draw adds a left cut and shrinking to reach the other paths.
        Draw(c, 0, 0, 0, b.variant == kPlain ? 256 : 700, b, table, 0xFFFFFFFF);
        Draw(c, -3, 1, 0, b.variant == kPlain ? 256 : 200, b, table, 0xFFFFFFFF);
    }
}

TEST_F(BlitTest, RectCopyAndFill) {
    std::vector<uint8_t> src(7 * 3), dst(9 * 3, 0);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i + 1);
    // Six of the seven source columns go to column 1 of a target with a different row step, so
    // columns 0, 7 and 8 must stay 0.
    RectCopy8(dst.data() + 1, 9, src.data(), 7, 6, 3);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(dst[r * 9 + x], x >= 1 && x < 7 ? src[r * 7 + x - 1] : 0);
    RectFill8(dst.data(), 9, 5, 2, 0xAB);
    EXPECT_EQ(dst[0], 0xAB);
    EXPECT_EQ(dst[9 + 4], 0xAB);
    // Column 5 is just past the fill and keeps the copied value, 12.
    EXPECT_EQ(dst[9 + 5], src[7 + 4]);
    EXPECT_EQ(dst[18], 0);  // only two rows filled
}

}  // namespace
