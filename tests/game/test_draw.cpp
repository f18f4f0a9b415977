/*
 * Tests the display list from queueing to pixels. Entry points turn their arguments into command
 * records, linked into a tree by priority; Render walks the tree in order, executes each command
 * and leaves the list empty for the next batch. The first group replaces Execute to look at order
 * alone, the second reads the queued records without rendering, and the third renders to a real
 * surface and compares pixels with hand-computed values, a reference routine or direct library
 * calls. Patterns and ROP tables are global, so the fixtures must set them up before a draw and
 * take them down afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "draw_fixtures.h"
#include "game/services/custom_table.h"
#include "game/services/draw.h"
#include "orlix/blit.h"
#include "orlix/rop.h"
#include "orlix/rotate.h"
#include "orlix/tables.h"

namespace {

using drawfx::DrawTest;
using drawfx::MakePattern;
using drawfx::Screen;

// Records the order in which commands are drawn, by their x field.
class OrderDraw : public VumiDraw {
public:
    // The table pointer may be null because Execute is replaced below and reads no raster table.
    // The capacity is a parameter so that a test can reach a full list with few commands.
    explicit OrderDraw(int32_t capacity = 2048) : VumiDraw(capacity, nullptr) {}
    // The surface is not touched, which is why these tests can call Render with a null one.
    void Execute(Orlix::ORLIX*, int32_t i) override { drawn.push_back(commands[i].x); }
    std::vector<int32_t> drawn;
};

// The tag travels in the x field, where OrderDraw reads it back; the other coordinates and the
// colours are zero because they have no influence on order.
void Line(VumiDraw& d, int32_t tag, int32_t priority) {
    d.DrawLine(tag, 0, 0, 0, 0, 0, 0, priority);
}

// A starts the tree, B goes to its lower side, E to its higher side, and C and D join A as equals.
// Equals come out latest first, so D, C, A are drawn between B and E, and A covers the others.
TEST(DisplayList, PriorityOrderWithTiesFirstSubmittedOnTop) {
    OrderDraw d;
    Line(d, 'A', 5);
    Line(d, 'B', 3);
    Line(d, 'C', 5);
    Line(d, 'D', 5);
    Line(d, 'E', 7);
    d.Render(nullptr);
    EXPECT_EQ(d.drawn, (std::vector<int32_t>{'B', 'D', 'C', 'A', 'E'}));
    // Every followed link is back at -1 and the list is empty.
    for (int i = 0; i < 5; ++i) {
        // -1 means no link. Records are reused by the next batch, so a link left over from this
        // one would lead the next walk into stale commands.
        EXPECT_EQ(d.commands[i].less, -1);
        EXPECT_EQ(d.commands[i].greater, -1);
        EXPECT_EQ(d.commands[i].equal, -1);
    }
    EXPECT_EQ(d.count, 0);
    EXPECT_EQ(d.framesRendered, 1);
}

// An unsigned comparison would put -10 and -5 behind 100000. The two commands at -5 also show the
// tie rule below zero: tag 5 was submitted after tag 2 and is drawn before it.
TEST(DisplayList, NegativePrioritiesSortAsSignedNumbers) {
    OrderDraw d;
    Line(d, 1, 0);
    Line(d, 2, -5);
    Line(d, 3, 100000);
    Line(d, 4, -10);
    Line(d, 5, -5);
    d.Render(nullptr);
    EXPECT_EQ(d.drawn, (std::vector<int32_t>{4, 5, 2, 1, 3}));
}

TEST(DisplayList, FullListDropsUntilTheNextRender) {
    OrderDraw d;
    for (int i = 0; i < 2048; ++i) Line(d, i, i % 7);  // a bushy tree
    EXPECT_EQ(d.count, 2048);
    // The list already holds its 2048 commands, so this one is dropped without disturbing the
    // count or the tree, even though its priority would have put it among the first.
    Line(d, 9999, 0);
    EXPECT_EQ(d.count, 2048);
    d.Render(nullptr);
    EXPECT_EQ(d.drawn.size(), 2048u);
    EXPECT_EQ(std::count(d.drawn.begin(), d.drawn.end(), 9999), 0);
    d.drawn.clear();
    // With 2048 equals the links form a single chain as long as the list can hold, so this also
    // exercises the walk at its greatest depth, on records that the previous render has just
    // released.
    for (int i = 0; i < 2048; ++i) Line(d, i, 0);  // one long chain of equal priority
    EXPECT_EQ(d.count, 2048);
    d.Render(nullptr);
    ASSERT_EQ(d.drawn.size(), 2048u);
    EXPECT_EQ(d.drawn.front(), 2047);  // the first submitted ends on top, drawn last
    EXPECT_EQ(d.drawn.back(), 0);
}

// Priority orders commands only within one batch. Each Render empties the list, so what is queued
// afterwards lands on top whatever its priority, and framesRendered counts calls, including one
// with nothing to draw.
TEST(DisplayList, TwoRendersInARowAndAnEmptyRender) {
    OrderDraw d;
    d.Render(nullptr);
    EXPECT_TRUE(d.drawn.empty());
    EXPECT_EQ(d.framesRendered, 1);
    Line(d, 1, 50);
    d.Render(nullptr);  // a scene's own render in mid-frame
    Line(d, 2, -50);    // lower priority, but queued after it
    Line(d, 3, 10);
    d.Render(nullptr);
    EXPECT_EQ(d.drawn, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(d.framesRendered, 3);
}

// Many priorities, submitted in no order, against a plain sort: lower priorities first, of equal
// ones the later submitted first. Frames ended by a render, by a discard or by a full list.
TEST(DisplayList, ManyPrioritiesDrawAsTheSortWould) {
    // A capacity of 600 lets the 700-command frame overflow and the 600-command frame fill the
    // list exactly.
    OrderDraw d(600);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        // The fixed seed and the wrapping 32-bit arithmetic give the same sequence on each run.
        // The result lies in 0 to n - 1, taken from the upper half of the state, and n must not be
        // zero.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 16) % n);
    };
    enum End { kRender, kDiscard };
    // Each discarded frame is followed by a rendered one, so links that Discard failed to reset
    // would show up as a wrong order there. The frame with no commands checks that an empty list
    // between full ones does no harm.
    const struct {
        int32_t commands, priorities;
        End end;
    } frames[] = {{500, 300, kRender}, {300, 40, kDiscard}, {700, 80, kRender}, {1, 1, kRender},
                  {400, 3, kDiscard},  {200, 200, kRender}, {0, 1, kRender},    {600, 1000, kRender}};
    for (const auto& f : frames) {
        // Negating the tag lets an ordinary ascending sort express the tie rule: tags 3 and 8 at
        // priority 24 become (24, -3) and (24, -8), and the pair of tag 8 sorts first.
        std::vector<std::pair<int32_t, int32_t>> want;  // (priority, -tag)
        for (int32_t tag = 0; tag < f.commands; ++tag) {
            // The step of 37 spreads the values out and the offset makes some negative: 0 gives
            // -500, 13 gives -19 and 14 gives 18. Small ranges force many ties.
            const int32_t priority = next(static_cast<uint32_t>(f.priorities)) * 37 - 500;
            Line(d, tag, priority);
            // The 600 must match the capacity given to d above, since commands past it are dropped
            // and must not be expected.
            if (tag < 600) want.push_back({priority, -tag});
        }
        d.drawn.clear();
        if (f.end == kDiscard) {
            d.Discard();
            EXPECT_EQ(d.count, 0);
            // All 600 records are checked, not just those this frame used, because any of them may
            // be taken by the next frame.
            for (int32_t i = 0; i < 600; ++i)
                EXPECT_TRUE(d.commands[i].less == -1 && d.commands[i].greater == -1 &&
                            d.commands[i].equal == -1);
            continue;
        }
        d.Render(nullptr);
        std::sort(want.begin(), want.end());
        std::vector<int32_t> order;
        for (const auto& w : want) order.push_back(-w.second);
        EXPECT_EQ(d.drawn, order) << f.commands << " commands, " << f.priorities << " priorities";
    }
}

// The fields of the one command an entry point queued.
struct Fields {
    // The order matters: the expected values are written positionally and the whole struct is
    // compared as raw bytes. The parameters follow the record, not the argument lists; DrawLine
    // with colours 10, 20, 30 stores them as p3 = 10, p5 = 20 and p4 = 30.
    int32_t x, y, priority, pattern, scaleX, scaleY, p1, p2, p3, p4, p5, rop, mode, angle;
};

// When queued is false the call must leave the list empty, and f is not looked at.
struct EntryCase {
    const char* name;
    std::function<void(VumiDraw&)> call;
    bool queued;
    Fields f;
};

class EntryPoints : public DrawTest {
protected:
    // The sizes are chosen for the cases. Pattern 10 has an odd height, so halving it truncates to
    // 4; 11 is square for the scaled cases; 12 has the full 240 x 240 that raster drawing
    // requires, and 13 misses it by one row.
    void SetUp() override {
        DrawTest::SetUp();
        auto solid = [](int, int) -> uint8_t { return 5; };
        ASSERT_EQ(MakePattern(10, 16, 9, 0, solid), 10);
        ASSERT_EQ(MakePattern(11, 16, 16, 0, solid), 11);
        ASSERT_EQ(MakePattern(12, 240, 240, -1, solid), 12);
        ASSERT_EQ(MakePattern(13, 240, 239, -1, solid), 13);
    }
};

// Scale 256 is life size, and ROP variants use the plain mode plus 16. Centring subtracts half the
// scaled size: 16 pixels at 512 are 32 wide, so x 100 becomes 84. Perspective spreads positions
// from 120: at z 512, x 130 becomes 120 + 10 * 512 / 256 = 140, less half of 32 gives 124.
// Rotation instead keeps the centre in x and y, the half size in p1 and p2, and scales by 65536 /
// z: 512 gives 128, while 70000 would truncate to 0 and nothing is queued.
TEST_F(EntryPoints, QueuedFields) {
    // clang-format off
    const EntryCase cases[] = {
        {"Put", [](VumiDraw& d) { d.Put(3, 4, 10, 9); }, true, {3, 4, 9, 10, 256, 256, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"PutRop", [](VumiDraw& d) { d.PutRop(3, 4, 10, 13, 9); }, true, {3, 4, 9, 10, 256, 256, 0, 0, 0, 0, 0, 13, 16, 0}},
        {"PutRotate", [](VumiDraw& d) { d.PutRotate(3, 4, 10, 64, 9); }, true, {3, 4, 9, 10, 256, 256, 8, 4, 0, 0, 0, 0, 7, 64}},
        {"PutWaveV", [](VumiDraw& d) { d.PutWaveV(3, 4, 10, 30, 7, 9); }, true, {3, 4, 9, 10, 256, 256, 0, 0, 30, 7, 0, 0, 2, 0}},
        {"PutWaveV period 0", [](VumiDraw& d) { d.PutWaveV(3, 4, 10, 0, 7, 9); }, false, {}},
        {"PutWaveVRop", [](VumiDraw& d) { d.PutWaveVRop(3, 4, 10, 30, 7, 14, 9); }, true, {3, 4, 9, 10, 256, 256, 0, 0, 30, 7, 0, 14, 18, 0}},
        {"PutWaveH", [](VumiDraw& d) { d.PutWaveH(3, 4, 10, 30, -5, 7, 9); }, true, {3, 4, 9, 10, 256, 256, 0, 0, 30, 7, -5, 0, 4, 0}},
        {"PutWaveColumns", [](VumiDraw& d) { d.PutWaveColumns(3, 4, 10, 6, 5, 7, 9); }, true, {3, 4, 9, 10, 256, 256, 0, 0, 6, 7, 5, 0, 8, 0}},
        {"PutWaveColumns frequency 0", [](VumiDraw& d) { d.PutWaveColumns(3, 4, 10, 0, 5, 7, 9); }, false, {}},
        {"PutWaveHRop", [](VumiDraw& d) { d.PutWaveHRop(3, 4, 10, 14, 30, -5, 7, 9); }, true, {3, 4, 9, 10, 256, 256, 0, 0, 30, 7, -5, 14, 20, 0}},
        {"PutScaled", [](VumiDraw& d) { d.PutScaled(3, 4, 512, 128, 10, 9); }, true, {3, 4, 9, 10, 512, 128, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"PutScaledRop", [](VumiDraw& d) { d.PutScaledRop(3, 4, 512, 128, 10, 14, 9); }, true, {3, 4, 9, 10, 512, 128, 0, 0, 0, 0, 0, 14, 17, 0}},
        {"PutRaster", [](VumiDraw& d) { d.PutRaster(3, 4, 12, 9, 2); }, true, {3, 4, 9, 12, 0, 0, 0, 0, 0, 0, 0, 0, 6, 2}},
        {"PutRaster 240x239", [](VumiDraw& d) { d.PutRaster(3, 4, 13, 9, 2); }, false, {}},
        {"PutRasterRop", [](VumiDraw& d) { d.PutRasterRop(3, 4, 12, 14, 9, 5); }, true, {3, 4, 9, 12, 0, 0, 0, 0, 0, 0, 0, 14, 22, 5}},
        {"PutCentered", [](VumiDraw& d) { d.PutCentered(100, 50, 10, 9); }, true, {92, 46, 9, 10, 256, 256, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"PutCenteredRop", [](VumiDraw& d) { d.PutCenteredRop(100, 50, 10, 14, 9); }, true, {92, 46, 9, 10, 256, 256, 0, 0, 0, 0, 0, 14, 16, 0}},
        {"PutCenteredScaled", [](VumiDraw& d) { d.PutCenteredScaled(100, 100, 512, 256, 11, 9); }, true, {84, 92, 9, 11, 512, 256, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"PutCenteredScaledRop", [](VumiDraw& d) { d.PutCenteredScaledRop(100, 100, 512, 256, 11, 14, 9); }, true, {84, 92, 9, 11, 512, 256, 0, 0, 0, 0, 0, 14, 17, 0}},
        {"PutRotateDepth z 0", [](VumiDraw& d) { d.PutRotateDepth(3, 4, 10, 64, 0); }, true, {3, 4, 0, 10, 131072, 131072, 8, 4, 0, 0, 0, 0, 7, 64}},
        {"PutRotateDepth z 256", [](VumiDraw& d) { d.PutRotateDepth(3, 4, 10, 64, 256); }, true, {3, 4, 256, 10, 256, 256, 8, 4, 0, 0, 0, 0, 7, 64}},
        {"PutRotateDepthRop", [](VumiDraw& d) { d.PutRotateDepthRop(3, 4, 10, 14, 64, 512); }, true, {3, 4, 512, 10, 128, 128, 8, 4, 0, 0, 0, 14, 23, 64}},
        {"PutWaveColumnsCentered", [](VumiDraw& d) { d.PutWaveColumnsCentered(100, 50, 10, 6, 5, 7, 9); }, true, {92, 46, 9, 10, 256, 256, 0, 0, 6, 7, 5, 0, 8, 0}},
        {"PutWaveColumnsCenteredRop", [](VumiDraw& d) { d.PutWaveColumnsCenteredRop(100, 50, 10, 6, 5, 7, 14, 9); }, true, {92, 46, 9, 10, 256, 256, 0, 0, 6, 7, 5, 14, 24, 0}},
        {"PutWaveHCentered", [](VumiDraw& d) { d.PutWaveHCentered(100, 50, 10, 30, -5, 7, 9); }, true, {92, 46, 9, 10, 256, 256, 0, 0, 30, 7, -5, 0, 4, 0}},
        {"PutWaveHCenteredRop", [](VumiDraw& d) { d.PutWaveHCenteredRop(100, 50, 10, 30, -5, 7, 14, 9); }, true, {92, 46, 9, 10, 256, 256, 0, 0, 30, 7, -5, 14, 20, 0}},
        {"PutWaveVCentered", [](VumiDraw& d) { d.PutWaveVCentered(100, 50, 10, 30, 7, 9); }, true, {92, 46, 9, 10, 256, 256, 0, 0, 30, 7, 0, 0, 2, 0}},
        {"PutWaveVCenteredRop", [](VumiDraw& d) { d.PutWaveVCenteredRop(100, 50, 10, 30, 7, 14, 9); }, true, {92, 46, 9, 10, 256, 256, 0, 0, 30, 7, 0, 14, 18, 0}},
        {"PutPerspective", [](VumiDraw& d) { d.PutPerspective(130, 120, 11, 512); }, true, {124, 104, 512, 11, 512, 512, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"PutPerspectiveRop", [](VumiDraw& d) { d.PutPerspectiveRop(130, 120, 11, 14, 512); }, true, {124, 104, 512, 11, 512, 512, 0, 0, 0, 0, 0, 14, 17, 0}},
        {"PutPerspectiveWaveH period 0", [](VumiDraw& d) { d.PutPerspectiveWaveH(130, 120, 11, 0, 3, 7, 512); }, true, {124, 104, 512, 11, 512, 512, 0, 0, 0, 7, 3, 0, 5, 0}},
        {"PutRotatePerspective z 512", [](VumiDraw& d) { d.PutRotatePerspective(130, 120, 11, 32, 512); }, true, {140, 120, 512, 11, 128, 128, 8, 8, 0, 0, 0, 0, 7, 32}},
        {"PutRotatePerspective z 0", [](VumiDraw& d) { d.PutRotatePerspective(130, 120, 11, 32, 0); }, true, {120, 120, 0, 11, 65536, 65536, 8, 8, 0, 0, 0, 0, 7, 32}},
        {"PutRotatePerspective z 70000", [](VumiDraw& d) { d.PutRotatePerspective(130, 120, 11, 32, 70000); }, false, {}},
        {"PutRotatePerspectiveRop", [](VumiDraw& d) { d.PutRotatePerspectiveRop(130, 120, 11, 14, 32, 256); }, true, {130, 120, 256, 11, 256, 256, 8, 8, 0, 0, 0, 14, 23, 32}},
        {"PutPerspectiveScaled", [](VumiDraw& d) { d.PutPerspectiveScaled(130, 120, 300, 200, 11, 512); }, true, {124, 104, 512, 11, 300, 200, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"PutPerspectiveScaledRop", [](VumiDraw& d) { d.PutPerspectiveScaledRop(130, 120, 300, 200, 11, 14, 512); }, true, {124, 104, 512, 11, 300, 200, 0, 0, 0, 0, 0, 14, 17, 0}},
        {"DrawLine", [](VumiDraw& d) { d.DrawLine(1, 2, 3, 4, 10, 20, 30, 9); }, true, {1, 2, 9, 0, 0, 0, 3, 4, 10, 30, 20, 0, 9, 0}},
        {"DrawBox", [](VumiDraw& d) { d.DrawBox(1, 2, 3, 4, 10, 20, 30, 9); }, true, {1, 2, 9, 0, 0, 0, 3, 4, 10, 30, 20, 0, 10, 0}},
        {"DrawCircle", [](VumiDraw& d) { d.DrawCircle(1, 2, 10, 3, 10, 20, 30, 9); }, true, {1, 2, 9, 0, 0, 0, 10, 3, 10, 30, 20, 0, 11, 0}},
        {"Put free pattern", [](VumiDraw& d) { d.Put(3, 4, 500, 9); }, false, {}},
        {"Put pattern -1", [](VumiDraw& d) { d.Put(3, 4, -1, 9); }, false, {}},
        {"Put pattern 2048", [](VumiDraw& d) { d.PutCentered(3, 4, 2048, 9); }, false, {}},
    };
    // clang-format on
    for (const EntryCase& c : cases) {
        // A new list for each case keeps the command at index 0. No raster tables are needed
        // because nothing is rendered.
        VumiDraw d(2048, nullptr);
        c.call(d);
        ASSERT_EQ(d.count, c.queued ? 1 : 0) << c.name;
        if (!c.queued) continue;
        const DrawCommand& q = d.commands[0];
        const Fields got{q.x,      q.y,      q.priority, q.pattern, q.scaleX, q.scaleY, q.param1,
                         q.param2, q.param3, q.param4,   q.param5,  q.rop,    q.mode,   q.angle};
        // Comparing bytes is valid because both structs consist of fourteen int32_t members with
        // no padding between them.
        EXPECT_EQ(std::memcmp(&got, &c.f, sizeof got), 0)
            << c.name << ": x " << got.x << " y " << got.y << " pri " << got.priority << " pat "
            << got.pattern << " scale " << got.scaleX << "x" << got.scaleY << " p " << got.p1 << "," << got.p2
            << "," << got.p3 << "," << got.p4 << "," << got.p5 << " rop " << got.rop << " mode " << got.mode
            << " angle " << got.angle;
        // Lines, boxes and circles have no pattern, so their width stays 0; the other commands
        // copy the width from the pattern when they are queued.
        const bool shape = q.mode >= kDrawLine && q.mode <= kDrawCircle;
        EXPECT_EQ(q.width, shape ? 0 : (q.pattern == 10 ? 16 : q.pattern == 11 ? 16 : 240)) << c.name;
    }
}

// The glyph map gives 0 for a space, 1 to 10 for the digits and 11 to 36 for the letters in either
// case. The advance for glyphs 8 wide is 8 + 4 = 12 pixels.
TEST_F(EntryPoints, TextUsesTheGlyphMapAndAnAdvanceOfOneAndAHalfGlyphs) {
    const int font = 100;
    for (int g = 0; g < 45; ++g)
        ASSERT_EQ(MakePattern(font + g, 8, 6, 0, [](int, int) -> uint8_t { return 1; }), font + g);
    VumiDraw d(2048, nullptr);
    d.DrawString(100, 50, "a1 b", 3, font);
    ASSERT_EQ(d.count, 4);
    // The space is not skipped: it queues glyph 0 like any other character, so four characters
    // make four commands.
    const int32_t glyphs[] = {11, 2, 0, 12};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.commands[i].x, 100 + 12 * i - 4);  // centred: 8 / 2 to the left
        // Centred vertically as well: 50 less half the glyph height of 6.
        EXPECT_EQ(d.commands[i].y, 47);
        EXPECT_EQ(d.commands[i].pattern, font + glyphs[i]);
        EXPECT_EQ(d.commands[i].priority, 512);
        EXPECT_EQ(d.commands[i].mode, kDrawPlain);
    }
    VumiDraw r(2048, nullptr);
    r.DrawStringRop(0, 0, "09AZaz/,.()_<>~\xC8", 14, 7, font);
    // The last two characters, a tilde and a byte above 127, have no glyph of their own and fall
    // back to glyph 0. The byte above 127 is negative where char is signed, so the lookup must
    // cope with that.
    const int32_t want[] = {1, 10, 11, 36, 11, 36, 37, 38, 39, 40, 41, 42, 43, 44, 0, 0};
    ASSERT_EQ(r.count, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(r.commands[i].pattern, font + want[i]) << i;
        EXPECT_EQ(r.commands[i].rop, 14);
        EXPECT_EQ(r.commands[i].mode, kDrawPlainRop);
        EXPECT_EQ(r.commands[i].priority, 512);
    }
}

// Gives each ROP table a different, computable result, so a pixel on the screen tells which table
// it went through.
class Modes : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        for (int i = 0; i < kRopTableCount; ++i) {
            tables[i].assign(65536, 0);
            // Table i draws s over d as (s + d + i) & 255: every table differs.
            for (int s = 0; s < 256; ++s)
                for (int d = 0; d < 256; ++d) tables[i][s * 256 + d] = static_cast<uint8_t>(s + d + i);
            // The global array only borrows the vector's buffer, so the vector must not be resized
            // while the pointer is installed.
            g_ropTables[i] = tables[i].data();
        }
    }
    void TearDown() override {
        // The buffers die with the fixture, so the global pointers have to be cleared first or a
        // later test could read freed memory.
        for (auto& t : g_ropTables) t = nullptr;
        DrawTest::TearDown();
    }
    std::vector<uint8_t> tables[kRopTableCount];
};

// The pattern's colours encode their position as 10 + x + 4 * y, so a shifted or mirrored copy
// would show. Its top left pixel has the key colour 0.
TEST_F(Modes, PlainAndRopDrawingAndTheRopRule) {
    MakePattern(10, 4, 3, 0, [](int x, int y) -> uint8_t { return x == 0 && y == 0 ? 0 : 10 + x + 4 * y; });
    Screen screen;
    VumiDraw d(2048, nullptr);
    d.Put(20, 30, 10, 0);
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(20, 30), 0);  // transparent
    EXPECT_EQ(screen.At(21, 30), 11);
    EXPECT_EQ(screen.At(23, 32), 10 + 3 + 8);

    // Above 25 the rule uses table 7; 24 and 25 use their own tables.
    for (int rop : {7, 24, 25, 26, 1000}) {
        screen.Fill(3);
        d.PutRop(20, 30, 10, rop, 0);
        d.Render(&screen.surface);
        const int used = rop > 25 ? 7 : rop;
        // The pattern pixel is 11 and the background 3, so index 24 gives 11 + 3 + 24 = 38, while
        // 26 and 1000 both give 11 + 3 + 7 = 21.
        EXPECT_EQ(screen.At(21, 30), static_cast<uint8_t>(11 + 3 + used)) << rop;
    }
    // A negative index draws nothing.
    screen.Fill(3);
    d.PutRop(20, 30, 10, -1, 0);
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(21, 30), 3);
}

// Submit is called directly because the entry points cannot produce most of these mode numbers. An
// unknown mode must pass through Render without effect, whether negative, just past a used one or
// far out of range.
TEST_F(Modes, ModesWithoutADrawingLeaveTheScreen) {
    MakePattern(10, 8, 8, -1, [](int, int) -> uint8_t { return 77; });
    Screen screen;
    screen.Fill(9);
    const std::vector<uint8_t> before = screen.Pixels();
    VumiDraw d(2048, nullptr);
    for (int mode : {3, 5, 12, 13, 14, 15, 19, 21, 25, 26, -1, 100})
        d.Submit(10, 10, 0, 10, 8, 8, 256, 256, 0, 0, 30, 1, 1, 0, 0, mode);
    // The mode is not checked when a command is queued; Render is where such a command comes to
    // nothing.
    EXPECT_EQ(d.count, 12);  // they take records all the same
    d.Render(&screen.surface);
    EXPECT_EQ(screen.Pixels(), before);
}

// The remainder by 255 limits the colours to 0 to 254, which leaves 255 free as a marker and lets
// a test add 1 without wrapping round to 0.
uint8_t Picture(int x, int y) {
    return static_cast<uint8_t>((x * 3 + y * 7) % 255);
}  // never 255

// With the identity table, screen pixel (x, y) shows picture pixel (x + ox, y + oy), wrapped at
// 240 on both axes. Offsets (250, 5) put picture pixel (10, 5) in the top left corner, and (-10,
// -1) put (230, 239) there.
TEST_F(Modes, RasterIdentityAndWrap) {
    MakePattern(12, 240, 240, -1, Picture);
    VumiCustomTable tables;  // no files here: every table is the identity
    Screen screen;
    VumiDraw d(2048, &tables);
    struct Case {
        int ox, oy;
    };
    for (const Case c : {Case{0, 0}, Case{10, 0}, Case{0, 239}, Case{250, 5}, Case{-10, -1}}) {
        d.PutRaster(c.ox, c.oy, 12, 0, 3);
        d.Render(&screen.surface);
        bool same = true;
        screen.ForEach([&](uint8_t& p, int x, int y) {
            // The remainder of a negative number is negative in C++, so 240 is added and the
            // remainder taken again: -10 gives 230.
            const int sx = ((x + c.ox) % 240 + 240) % 240;
            const int sy = ((y + c.oy) % 240 + 240) % 240;
            same = same && p == Picture(sx, sy);
        });
        EXPECT_TRUE(same) << c.ox << "," << c.oy;
    }
    // Edited after it was drawn with, the table draws as edited: row 7 mirrored.
    for (int x = 0; x < 240; ++x) tables.EditTable(3)[7 * 240 + x] = 7 * 65536 + 239 - x;
    // Rows 7 and 8 are both checked afterwards, to show that the edit takes effect and stays
    // confined to its row.
    d.PutRaster(0, 0, 12, 0, 3);
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(0, 7), Picture(239, 7));
    EXPECT_EQ(screen.At(0, 8), Picture(0, 8));
}

TEST_F(Modes, RasterTableRemapsAndTransparencyDiffersByMode) {
    // An opaque picture with some pixels of colour 255.
    MakePattern(12, 240, 240, -1, [](int x, int y) -> uint8_t { return x == 5 ? 255 : Picture(x, y); });
    VumiCustomTable tables;
    // Table 1 mirrors the picture left to right.
    for (int k = 0; k < 57600; ++k) tables.EditTable(1)[k] = (k / 240) * 65536 + (239 - k % 240);
    Screen screen;
    VumiDraw d(2048, &tables);

    screen.Fill(1);
    d.PutRaster(0, 0, 12, 0, 1);
    d.Render(&screen.surface);
    // Screen column 0 reads picture column 239, whose colour is (717 + 49) % 255 = 1. That equals
    // the fill colour, so it is the pixel at column 234 that shows the draw took place.
    EXPECT_EQ(screen.At(0, 7), Picture(239, 7));
    EXPECT_EQ(screen.At(234, 7), 255);  // mode 6 draws every pixel of a picture without a key colour

    screen.Fill(1);
    d.PutRasterRop(0, 0, 12, 2, 0, 1);
    d.Render(&screen.surface);
    // Picture colour 1 over background 1 through table 2 gives 1 + 1 + 2 = 4.
    EXPECT_EQ(screen.At(0, 7), static_cast<uint8_t>(Picture(239, 7) + 1 + 2));
    // Screen column 234 reads picture column 239 - 234 = 5, the one holding 255, and the fill
    // colour survives there.
    EXPECT_EQ(screen.At(234, 7), 1);  // mode 22 leaves colour 255 undrawn

    // With a key colour, mode 6 skips it.
    MakePattern(14, 240, 240, 0, [](int x, int y) -> uint8_t { return x < 3 ? 0 : Picture(x, y) + 1; });
    screen.Fill(9);
    d.PutRaster(0, 0, 14, 0, 0);
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(1, 1), 9);
    // The first column past the transparent ones: 3 * 3 + 7 + 1 = 17.
    EXPECT_EQ(screen.At(3, 1), Picture(3, 1) + 1);
}

TEST_F(Modes, RasterEntriesFarOutsideThePictureStayInside) {
    MakePattern(12, 240, 240, -1, Picture);
    VumiCustomTable tables;
    int32_t* t = tables.EditTable(4);
    for (int k = 0; k < 57600; ++k) t[k] = static_cast<int32_t>(0x80008000u + static_cast<uint32_t>(k * 977));
    Screen screen;
    VumiDraw d(2048, &tables);
    d.PutRaster(2'000'000'000, -2'000'000'000, 12, 0, 4);
    d.Render(&screen.surface);  // the sanitizers watch every read
    // No pixel value is compared here, so outside a sanitizer build this test shows little more
    // than that the draw returns.
    SUCCEED();
}

// Every screen pixel of a raster draw by the rule itself: the table entry's signed column and row,
// moved by the offsets and wrapped into the picture; the key colour (or for ROP draws its low
// byte) left out.
std::vector<uint8_t> RasterReference(std::vector<uint8_t> screen, int width, int height, const int32_t* table,
                                     int64_t ox, int64_t oy, int transparent, const uint8_t* rop,
                                     const std::function<uint8_t(int, int)>& px) {
    // Working in 64 bits keeps offsets near the 32-bit limits from overflowing when a table column
    // or row is added. The second remainder brings negatives into range: -1 becomes 239.
    auto wrap = [](int64_t v) { return static_cast<int>(((v % 240) + 240) % 240); };
    for (int y = 0; y < std::min(240, height); ++y)
        for (int x = 0; x < std::min(240, width); ++x) {
            // The low 16 bits are the column and the high 16 bits the row, each signed. An entry
            // of 0x0000FFFF therefore means column -1 of row 0, not column 65535.
            const int32_t e = table[y * 240 + x];
            const uint8_t s = px(wrap(int16_t(e & 0xFFFF) + ox), wrap(int16_t(uint32_t(e) >> 16) + oy));
            // The table is always 240 entries wide while the screen buffer is as wide as the
            // surface, hence the two different strides.
            uint8_t& d = screen[size_t(y) * width + x];
            if (rop == nullptr) {
                // A negative key means that no colour is left out. The comparison uses the whole
                // number, unlike the ROP branch, where only the low byte counts: a key of -1
                // leaves out colour 255 there, and 300 leaves out colour 44.
                if (transparent < 0 || s != transparent) d = s;
            } else if (s != (transparent & 0xFF)) {
                d = rop[s * 256 + d];
            }
        }
    return screen;
}

// Runs the optimised raster draw against the plain reference above. The cases combine the kinds of
// table rows with keys inside and outside the byte range, and with surfaces both smaller and
// larger than the 240 x 240 picture, so clipping and the untouched area are compared too.
TEST_F(Modes, RasterMatchesTheRuleForAnyTableOffsetAndScreen) {
    auto px = [](int x, int y) -> uint8_t { return static_cast<uint8_t>(x * 3 + y * 7 + (x * y >> 5)); };
    VumiCustomTable tables;
    // 0: identity; 1: inside the picture, scattered; 2: rows mixing inside and far outside,
    // negative included; 3: every entry outside.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int k = 0; k < 57600; ++k) {
        tables.EditTable(1)[k] = int32_t((next() >> 8) % 240 | ((next() >> 8) % 240) << 16);
        // Each third row holds raw random words, while the others copy the scattered but valid
        // rows of table 1. Rows that need wrapping thus lie beside rows that do not, and the draw
        // has to choose for each row.
        tables.EditTable(2)[k] = (k / 240) % 3 == 0 ? int32_t(next()) : tables.GetTable(1)[k];
        // Setting the top bit of both halves makes column and row negative in all entries.
        tables.EditTable(3)[k] = int32_t(next() | 0x80008000u);
    }
    struct Case {
        int table;
        int64_t ox, oy;
        int transparent;
        bool rop;
        int width, height;
    };
    const Case cases[] = {
        {0, 0, 0, -1, false, 240, 240},      {0, 17, 239, 0, false, 240, 240},
        {1, -5, 300, 5, false, 240, 240},    {1, 7, 11, 255, true, 240, 240},
        {1, 100, -100, 300, true, 240, 240}, {2, 3, 4, -1, false, 240, 240},
        {2, -1, -1, 9, true, 240, 240},      {3, 2'000'000'000, -2'000'000'000, 3, false, 240, 240},
        {3, 1, 2, -1, true, 240, 240},       {1, 33, 44, 6, false, 173, 61},
        {2, 5, 6, 6, true, 97, 239},         {0, 239, 1, -1, false, 320, 200},
    };
    for (const Case& c : cases) {
        const int n = MakePattern(12, 240, 240, c.transparent, px);
        ASSERT_EQ(n, 12);
        Orlix::ORLIX surface;
        OrlixInit(&surface);
        OrlixSize(&surface, c.width, c.height, -1, nullptr);
        std::vector<uint8_t> before(size_t(c.width) * c.height);
        // A varied background shows pixels that were wrongly written or wrongly skipped, which a
        // uniform fill could hide.
        for (size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 13 + 1);
        auto pixels = [&](const std::function<void(uint8_t&, int, int)>& f) {
            SurfaceInfo info;
            // Getting the surface info gives access to the pixels until the Unlock below, and the
            // lock has to be released before the surface is rendered to. ASSERT_TRUE needs a
            // function returning void, which this lambda is.
            ASSERT_TRUE(GetSurfaceInfo(&info, &surface));
            for (int y = 0; y < info.height; ++y)
                for (int x = 0; x < info.width; ++x) f(*info.At(x, y), x, y);
            g_screenOps.Unlock(&surface);
        };
        pixels([&](uint8_t& p, int x, int y) { p = before[size_t(y) * c.width + x]; });
        VumiDraw d(16, &tables);
        const int32_t ox = static_cast<int32_t>(c.ox), oy = static_cast<int32_t>(c.oy);
        if (c.rop)
            d.PutRasterRop(ox, oy, 12, 3, 0, c.table);
        else
            d.PutRaster(ox, oy, 12, 0, c.table);
        d.Render(&surface);
        std::vector<uint8_t> got(before.size());
        pixels([&](uint8_t& p, int x, int y) { got[size_t(y) * c.width + x] = p; });
        // The key is read back from the pattern, so the reference works with the value the draw
        // itself sees.
        const int key = g_patterns[12].transparent;
        const auto want = RasterReference(before, c.width, c.height, tables.GetTable(c.table), ox, oy, key,
                                          c.rop ? g_ropTables[3] : nullptr, px);
        EXPECT_EQ(got, want) << "table " << c.table << " offsets " << c.ox << "," << c.oy << " key "
                             << c.transparent << (c.rop ? " rop" : "") << " screen " << c.width << "x"
                             << c.height;
        // The surface and pattern 12 are released in each round, because the next case creates
        // both again with its own size and key.
        OrlixEnd(&surface);
        PatFree(12);
    }
}

// A column wave moves each pattern column up or down by its own amount. Colours encode the
// position as 20 + x + 16 * y, and pixel (1, 1) has the key colour.
TEST_F(Modes, ColumnWaveClipsAndShifts) {
    auto px = [](int x, int y) -> uint8_t { return x == 1 && y == 1 ? 0 : 20 + x + 16 * y; };
    MakePattern(10, 16, 4, 0, px);
    Screen screen;
    VumiDraw d(2048, nullptr);

    // Amplitude 0: unshifted, top-left at (x, y).
    d.PutWaveColumns(50, 60, 10, 8, 0, 0, 0);
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(50, 60), 20);
    EXPECT_EQ(screen.At(51, 61), 0);  // transparent pixel skipped
    EXPECT_EQ(screen.At(65, 63), 20 + 15 + 48);

    // Starting left of the screen: the first visible column is pattern column 3.
    screen.Fill(0);
    d.PutWaveColumns(-3, 0, 10, 8, 0, 0, 0);
    d.Render(&screen.surface);
    // Pattern columns 0 to 2 lie left of the screen, so column 0 shows 20 + 3.
    EXPECT_EQ(screen.At(0, 0), 23);
    // At the right edge drawing stops; nothing wraps to the left.
    screen.Fill(0);
    d.PutWaveColumns(236, 100, 10, 8, 0, 0, 0);
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(239, 100), 23);
    EXPECT_EQ(screen.At(0, 100), 0);
    // In a linear buffer the pixel after (239, 100) is (0, 101), so a missing right clip would
    // show here rather than in row 100.
    EXPECT_EQ(screen.At(0, 101), 0);

    // A wave: column c moves by sin((f * c + phase) & 255) * amplitude / 256, rows clipped.
    screen.Fill(0);
    d.PutWaveColumns(100, 0, 10, 64, 10, 0, 0);  // quarter turns: 0, +10, 0, -10, ...
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(100, 0), 20);
    // Column 1 has the angle 64, a quarter of the 256-step turn, where the sine is 256, so it
    // moves down by 256 * 10 / 256 = 10 rows.
    EXPECT_EQ(screen.At(101, 10), 21);
    EXPECT_EQ(screen.At(101, 0), 0);
    EXPECT_EQ(screen.At(103, 0), 0);  // column 3 lies above the screen
    // Column 4 reaches angle 256, which the mask turns back into 0, so it is unshifted again.
    EXPECT_EQ(screen.At(104, 0), 24);
    EXPECT_EQ(g_sinTable[64], 256);

    // Through a ROP table.
    screen.Fill(4);
    // The centre (58, 62) of a 16 x 4 pattern puts its top left corner at (50, 60).
    d.PutWaveColumnsCenteredRop(58, 62, 10, 8, 0, 0, 3, 0);
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(50, 60), static_cast<uint8_t>(20 + 4 + 3));
}

TEST_F(Modes, ShapesThroughTheDrawingContext) {
    Screen screen;
    VumiDraw d(2048, nullptr);
    // The fill differs from both 0 and the pen colour, so the check at the centre proves that the
    // inside was left alone rather than cleared.
    screen.Fill(50);
    d.DrawCircle(100, 100, 10, 3, 200, 200, 200, 0);
    d.Render(&screen.surface);
    int outline = 0, outside = 0;
    screen.ForEach([&](uint8_t& p, int x, int y) {
        if (p == 200) {
            ++outline;
            // The radius is 10 and the pen 3 wide, so the outline may reach one pixel further out,
            // to 89 and 111 around the centre 100.
            if (x < 89 || x > 111 || y < 89 || y > 111) ++outside;  // the pen straddles the outline
        }
    });
    EXPECT_GT(outline, 40);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(screen.At(100, 100), 50);  // outline only
    EXPECT_EQ(screen.At(100, 91), 200);

    screen.Fill(0);
    d.DrawLine(10, 20, 15, 20, 77, 77, 77, 0);
    d.DrawBox(30, 30, 34, 33, 90, 90, 90, 0);
    d.Render(&screen.surface);
    EXPECT_EQ(screen.At(10, 20), 77);
    EXPECT_EQ(screen.At(14, 20), 77);
    EXPECT_EQ(screen.At(15, 20), 0);  // the end point is left out
    for (int x = 30; x <= 34; ++x) {
        EXPECT_EQ(screen.At(x, 30), 90);
        // The box includes both corners given, columns 30 to 34 and rows 30 to 33, unlike the
        // line, which stops before its end point.
        EXPECT_EQ(screen.At(x, 33), 90);
    }
    EXPECT_EQ(screen.At(32, 31), 0);
}

}  // namespace

namespace {

// Each library-drawn mode hands its fields to the library in the right order: the list's picture
// equals the one the library draws when called directly with the arguments the mode names.
TEST_F(Modes, LibraryModesPassTheirFieldsInOrder) {
    // Apart from the key pixel the colours run from 30 to 229, so none equals the background 7;
    // through table 5 they become 42 to 241, which does not meet 7 either.
    auto px = [](int x, int y) -> uint8_t { return x == 2 && y == 3 ? 0 : 30 + (x * 5 + y * 11) % 200; };
    MakePattern(10, 24, 20, 0, px);
    Screen listed, direct;
    VumiDraw d(2048, nullptr);
    const uint8_t* t5 = g_ropTables[5];
    struct Case {
        const char* name;
        std::function<void()> queue;
        std::function<void(Orlix::ORLIX*)> draw;
    };
    const Case cases[] = {
        {"Plain", [&] { d.Put(50, 60, 10, 0); },
         [&](Orlix::ORLIX* s) { DrawPattern(s, 50, 60, 10, 256, BlitCopy, nullptr); }},
        {"PlainRop", [&] { d.PutRop(50, 60, 10, 5, 0); },
         [&](Orlix::ORLIX* s) { DrawPattern(s, 50, 60, 10, 256, BlitRop, t5); }},
        {"Scaled", [&] { d.PutScaled(50, 60, 512, 384, 10, 0); },
         [&](Orlix::ORLIX* s) { RasterBlit(s, 50, 60, 10, 512, 384, BlitCopyScaled, nullptr); }},
        {"ScaledRop", [&] { d.PutScaledRop(50, 60, 512, 384, 10, 5, 0); },
         [&](Orlix::ORLIX* s) { RasterBlit(s, 50, 60, 10, 512, 384, BlitRopScaled, t5); }},
        {"WaveV", [&] { d.PutWaveV(50, 60, 10, 12, 40, 0); },
         [&](Orlix::ORLIX* s) { WaveRasterDraw(s, 50, 60, 10, 256, 12, 40, BlitCopy, nullptr); }},
        {"WaveVRop", [&] { d.PutWaveVRop(50, 60, 10, 12, 40, 5, 0); },
         [&](Orlix::ORLIX* s) { WaveRasterDraw(s, 50, 60, 10, 256, 12, 40, BlitRop, t5); }},
        {"WaveH", [&] { d.PutWaveH(50, 60, 10, 12, 300, 40, 0); },  // the amplitude keeps its low 8 bits
         [&](Orlix::ORLIX* s) { WaveRasterDraw2(s, 50, 60, 10, 256, 12, 44, 40, BlitCopy, nullptr); }},
        {"WaveHRop", [&] { d.PutWaveHRop(50, 60, 10, 5, 12, -7, 40, 0); },
         [&](Orlix::ORLIX* s) { WaveRasterDraw2(s, 50, 60, 10, 256, 12, -7, 40, BlitRop, t5); }},
        {"Rotate", [&] { d.PutRotate(50, 60, 10, 20, 0); },
         [&](Orlix::ORLIX* s) { RotateDraw(s, 50, 60, 10, 12, 10, 20, 256); }},
        {"RotateRop", [&] { d.PutRotateDepthRop(50, 60, 10, 5, 20, 512); },
         [&](Orlix::ORLIX* s) { RotateDrawRop(s, 50, 60, 10, 12, 10, 20, 128, t5); }},
    };
    for (const Case& c : cases) {
        listed.Fill(7);
        direct.Fill(7);
        c.queue();
        d.Render(&listed.surface);
        c.draw(&direct.surface);
        EXPECT_EQ(listed.Pixels(), direct.Pixels()) << c.name;
        // Two untouched screens would also be equal, so the comparison above means something only
        // if the list really drew.
        EXPECT_NE(listed.Pixels(), std::vector<uint8_t>(240 * 240, 7)) << c.name << " drew nothing";
    }
}

}  // namespace
