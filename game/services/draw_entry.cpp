// The display list's entry points: each derives one command's fields and submits it.
#include <cstdint>

#include "game/services/draw.h"
#include "orlix/pattern.h"

namespace {

// 0 also lies within the range PatternSize accepts, so the mode, not this number, tells a shape
// from a picture.
constexpr int32_t kNoPicture = 0;  // what a shape command carries as its pattern: it draws none

// The pattern's size; false for a number outside the table or a free entry (nothing is queued).
bool PatternSize(int32_t pattern, int32_t* w, int32_t* h) {
    // A failed lookup writes neither w nor h, so callers must return before reading them or, as
    // DrawText does, set them beforehand. The range test comes first because it guards the table
    // index.
    if (pattern < 0 || pattern >= kPatternLimit) return false;
    // The size is copied into the command when it is queued; replacing the pattern before Render
    // does not change the width and height already stored.
    const PatternEntry& e = g_patterns[pattern];
    if (e.header == nullptr) return false;
    *w = e.width;
    *h = e.height;
    return true;
}

// Scales by s / 256, so 256 leaves v as it is. The product is formed in 64 bits, since two large
// 32-bit factors would overflow, and the division truncates toward zero: -3 at 128 gives -1, not
// -2.
int32_t Scale256(int64_t v, int64_t s) {
    return static_cast<int32_t>(v * s / 256);
}

// Position that moves away from the field's middle by d / 256, the pattern centred on it.
int32_t PerspectiveCoord(int32_t v, int32_t size, int32_t d) {
    // With d = 128, v = 180 and size = 32, the distance 60 scales to 30 and the half size 16 to 8,
    // so the result is 30 - 8 + 120 = 142. With d = 256 it is v - size / 2, here 164.
    return Scale256(static_cast<int64_t>(v) - 120, d) - Scale256(size / 2, d) + 120;
}

// Digits take 1 to 10, letters 11 to 36 with both cases sharing a glyph, punctuation 37 to 44.
// DrawText adds the result to the font's pattern number, so a font's patterns must lie
// consecutively in this order.
int32_t GlyphIndex(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 11;
    if (c >= 'a' && c <= 'z') return c - 'a' + 11;
    switch (c) {
        case '/':
            return 37;
        case ',':
            return 38;
        case '.':
            return 39;
        case '(':
            return 40;
        case ')':
            return 41;
        case '_':
            return 42;
        case '<':
            return 43;
        case '>':
            return 44;
        // Any other byte, the space included, gets index 0, the font's first pattern, and so still
        // takes a command if that pattern exists.
        default:
            return 0;
    }
}

// The forms with and without a ROP table share their derivations; the mode says which one.
void CenteredScaled(VumiDraw* d, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                    int32_t rop, int32_t priority, int32_t mode) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    // The corner moves by half of the scaled size: 64 pixels at scale 128 become 32, so x moves
    // left by 16. The command still carries the unscaled w and h beside the scales.
    d->Submit(x - Scale256(w, scaleX) / 2, y - Scale256(h, scaleY) / 2, priority, pattern, w, h, scaleX,
              scaleY, 0, 0, 0, 0, 0, rop, 0, mode);
}

void RotatePerspective(VumiDraw* d, int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t angle,
                       int32_t z, int32_t mode) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    // z = 256 gives 256, the full scale, and z = 512 gives 128. Zero cannot be a divisor and gets
    // the same scale as z = 1.
    const int32_t s = z == 0 ? 65536 : 65536 / z;
    if (s == 0) return;  // |z| above 65,536: no position can be computed
    // The distance from the middle is divided by s / 256: with z = 512, s is 128 and x = 180 lands
    // at 60 * 256 / 128 + 120 = 240.
    const int32_t px = static_cast<int32_t>((static_cast<int64_t>(x) - 120) * 256 / s + 120);
    const int32_t py = static_cast<int32_t>((static_cast<int64_t>(y) - 120) * 256 / s + 120);
    // z is the priority too, so larger values are drawn later. The position is not shifted by half
    // the size; the halves travel as param1 and param2 instead.
    d->Submit(px, py, z, pattern, w, h, s, s, w / 2, h / 2, 0, 0, 0, rop, angle, mode);
}

void PerspectiveScaled(VumiDraw* d, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                       int32_t rop, int32_t depth, int32_t mode) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    // The depth is also the priority, so larger depths are drawn over smaller ones.
    // PerspectiveCoord centres for a pattern scaled by depth; a different scaleX or scaleY does
    // not move the corner it computes.
    d->Submit(PerspectiveCoord(x, w, depth), PerspectiveCoord(y, h, depth), depth, pattern, w, h, scaleX,
              scaleY, 0, 0, 0, 0, 0, rop, 0, mode);
}

}  // namespace

// Shorthand for the common case: a pattern at full scale with up to three mode parameters.
#define VUMI_SUBMIT_PATTERN(X, Y, PRIORITY, P3, P5, P4, ROP, ANGLE, MODE, P1, P2) \
    Submit(X, Y, PRIORITY, pattern, w, h, 256, 256, P1, P2, P3, P5, P4, ROP, ANGLE, MODE)

void VumiDraw::Put(int32_t x, int32_t y, int32_t pattern, int32_t priority) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    // The macro reads pattern, w and h from the scope it is used in, so PatternSize must have
    // filled them first. Its last two arguments are param1 and param2, which Submit takes ahead of
    // the other parameters.
    VUMI_SUBMIT_PATTERN(x, y, priority, 0, 0, 0, 0, 0, kDrawPlain, 0, 0);
}

void VumiDraw::PutRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t priority) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    // rop is stored without a range test here; g_ropTables has 32 entries, so valid indexes run
    // from 0 to 31.
    VUMI_SUBMIT_PATTERN(x, y, priority, 0, 0, 0, rop, 0, kDrawPlainRop, 0, 0);
}

void VumiDraw::PutRotate(int32_t x, int32_t y, int32_t pattern, int32_t angle, int32_t priority) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x, y, priority, 0, 0, 0, 0, angle, kDrawRotate, w / 2, h / 2);
}

void VumiDraw::PutWaveV(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t phase,
                        int32_t priority) {
    int32_t w, h;
    if (period == 0 || !PatternSize(pattern, &w, &h)) return;
    // This wave has no amplitude, so param5 stays 0 while the period goes to param3 and the phase
    // to param4.
    VUMI_SUBMIT_PATTERN(x, y, priority, period, 0, phase, 0, 0, kDrawWaveV, 0, 0);
}

void VumiDraw::PutWaveVRop(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t phase, int32_t rop,
                           int32_t priority) {
    int32_t w, h;
    if (period == 0 || !PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x, y, priority, period, 0, phase, rop, 0, kDrawWaveVRop, 0, 0);
}

void VumiDraw::PutWaveH(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t amplitude,
                        int32_t phase, int32_t priority) {
    int32_t w, h;
    if (period == 0 || !PatternSize(pattern, &w, &h)) return;
    // Submit takes param5 ahead of param4, so the amplitude lands in param5 and the phase in
    // param4. Swapping them would still compile, as both are int32_t.
    VUMI_SUBMIT_PATTERN(x, y, priority, period, amplitude, phase, 0, 0, kDrawWaveH, 0, 0);
}

void VumiDraw::PutWaveColumns(int32_t x, int32_t y, int32_t pattern, int32_t frequency, int32_t amplitude,
                              int32_t phase, int32_t priority) {
    int32_t w, h;
    if (frequency == 0 || !PatternSize(pattern, &w, &h)) return;
    // The frequency fills param3, the place where the other waves carry their period, and zero is
    // refused in the same way.
    VUMI_SUBMIT_PATTERN(x, y, priority, frequency, amplitude, phase, 0, 0, kDrawWaveColumns, 0, 0);
}

// rop stands before period here but after phase in PutWaveHCenteredRop; a call with the wrong
// order still compiles.
void VumiDraw::PutWaveHRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t period,
                           int32_t amplitude, int32_t phase, int32_t priority) {
    int32_t w, h;
    if (period == 0 || !PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x, y, priority, period, amplitude, phase, rop, 0, kDrawWaveHRop, 0, 0);
}

void VumiDraw::PutScaled(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                         int32_t priority) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    // x and y go in without regard to the scale; PutCenteredScaled is the form that subtracts half
    // the scaled size.
    Submit(x, y, priority, pattern, w, h, scaleX, scaleY, 0, 0, 0, 0, 0, 0, 0, kDrawScaled);
}

void VumiDraw::PutScaledRop(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                            int32_t rop, int32_t priority) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    Submit(x, y, priority, pattern, w, h, scaleX, scaleY, 0, 0, 0, 0, 0, rop, 0, kDrawScaledRop);
}

void VumiDraw::PutRaster(int32_t x, int32_t y, int32_t pattern, int32_t priority, int32_t table) {
    int32_t w, h;
    // Raster tables address a 240 x 240 picture, so other sizes are refused. PatternSize must
    // stand first: when it fails, w and h are unset and the || stops before reading them.
    if (!PatternSize(pattern, &w, &h) || w != 240 || h != 240) return;
    // The table number travels in the angle field, and the scales are 0 rather than 256. No range
    // test is made here; tables run from 0 to 5.
    Submit(x, y, priority, pattern, w, h, 0, 0, 0, 0, 0, 0, 0, 0, table, kDrawRaster);
}

void VumiDraw::PutRasterRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t priority,
                            int32_t table) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h) || w != 240 || h != 240) return;
    Submit(x, y, priority, pattern, w, h, 0, 0, 0, 0, 0, 0, 0, rop, table, kDrawRasterRop);
}

void VumiDraw::PutCentered(int32_t x, int32_t y, int32_t pattern, int32_t priority) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    // Halves are whole pixels: at x = 100 a pattern 15 wide starts at 93, one 16 wide at 92.
    VUMI_SUBMIT_PATTERN(x - w / 2, y - h / 2, priority, 0, 0, 0, 0, 0, kDrawPlain, 0, 0);
}

void VumiDraw::PutCenteredRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t priority) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x - w / 2, y - h / 2, priority, 0, 0, 0, rop, 0, kDrawPlainRop, 0, 0);
}

void VumiDraw::PutCenteredScaled(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                                 int32_t priority) {
    CenteredScaled(this, x, y, scaleX, scaleY, pattern, 0, priority, kDrawScaled);
}

void VumiDraw::PutCenteredScaledRop(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                                    int32_t rop, int32_t priority) {
    CenteredScaled(this, x, y, scaleX, scaleY, pattern, rop, priority, kDrawScaledRop);
}

void VumiDraw::PutRotateDepth(int32_t x, int32_t y, int32_t pattern, int32_t angle, int32_t z) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    // z = 0 gives twice the scale of z = 1, whereas RotatePerspective makes the two equal. A |z|
    // above 65,536 gives scale 0 and is still queued, since x and y are not divided by it.
    const int32_t s = z == 0 ? 131072 : 65536 / z;
    Submit(x, y, z, pattern, w, h, s, s, w / 2, h / 2, 0, 0, 0, 0, angle, kDrawRotate);
}

void VumiDraw::PutRotateDepthRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t angle,
                                 int32_t z) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    const int32_t s = z == 0 ? 131072 : 65536 / z;
    Submit(x, y, z, pattern, w, h, s, s, w / 2, h / 2, 0, 0, 0, rop, angle, kDrawRotateRop);
}

void VumiDraw::PutWaveColumnsCentered(int32_t x, int32_t y, int32_t pattern, int32_t frequency,
                                      int32_t amplitude, int32_t phase, int32_t priority) {
    int32_t w, h;
    if (frequency == 0 || !PatternSize(pattern, &w, &h)) return;
    // Centring counts the pattern's own size alone; the amplitude does not enter into it.
    VUMI_SUBMIT_PATTERN(x - w / 2, y - h / 2, priority, frequency, amplitude, phase, 0, 0, kDrawWaveColumns,
                        0, 0);
}

void VumiDraw::PutWaveColumnsCenteredRop(int32_t x, int32_t y, int32_t pattern, int32_t frequency,
                                         int32_t amplitude, int32_t phase, int32_t rop, int32_t priority) {
    int32_t w, h;
    if (frequency == 0 || !PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x - w / 2, y - h / 2, priority, frequency, amplitude, phase, rop, 0,
                        kDrawWaveColumnsRop, 0, 0);
}

void VumiDraw::PutWaveHCentered(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t amplitude,
                                int32_t phase, int32_t priority) {
    int32_t w, h;
    if (period == 0 || !PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x - w / 2, y - h / 2, priority, period, amplitude, phase, 0, 0, kDrawWaveH, 0, 0);
}

void VumiDraw::PutWaveHCenteredRop(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t amplitude,
                                   int32_t phase, int32_t rop, int32_t priority) {
    int32_t w, h;
    if (period == 0 || !PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x - w / 2, y - h / 2, priority, period, amplitude, phase, rop, 0, kDrawWaveHRop, 0,
                        0);
}

void VumiDraw::PutWaveVCentered(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t phase,
                                int32_t priority) {
    int32_t w, h;
    if (period == 0 || !PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x - w / 2, y - h / 2, priority, period, 0, phase, 0, 0, kDrawWaveV, 0, 0);
}

void VumiDraw::PutWaveVCenteredRop(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t phase,
                                   int32_t rop, int32_t priority) {
    int32_t w, h;
    if (period == 0 || !PatternSize(pattern, &w, &h)) return;
    VUMI_SUBMIT_PATTERN(x - w / 2, y - h / 2, priority, period, 0, phase, rop, 0, kDrawWaveVRop, 0, 0);
}

void VumiDraw::PutPerspective(int32_t x, int32_t y, int32_t pattern, int32_t d) {
    // One d sets both scales, the position and the priority. At 256 the corner is the one
    // PutCentered would compute.
    PerspectiveScaled(this, x, y, d, d, pattern, 0, d, kDrawScaled);
}

void VumiDraw::PutPerspectiveRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t d) {
    PerspectiveScaled(this, x, y, d, d, pattern, rop, d, kDrawScaledRop);
}

void VumiDraw::PutPerspectiveWaveH(int32_t x, int32_t y, int32_t pattern, int32_t period, int32_t amplitude,
                                   int32_t phase, int32_t d) {
    int32_t w, h;
    if (!PatternSize(pattern, &w, &h)) return;
    Submit(PerspectiveCoord(x, w, d), PerspectiveCoord(y, h, d), d, pattern, w, h, d, d, 0, 0, period,
           amplitude, phase, 0, 0, kDrawPerspectiveWaveH);
}

void VumiDraw::PutRotatePerspective(int32_t x, int32_t y, int32_t pattern, int32_t angle, int32_t z) {
    // The plain form carries rop 0, which is a table index as well, so the mode must decide
    // whether a table applies.
    RotatePerspective(this, x, y, pattern, 0, angle, z, kDrawRotate);
}

void VumiDraw::PutRotatePerspectiveRop(int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t angle,
                                       int32_t z) {
    RotatePerspective(this, x, y, pattern, rop, angle, z, kDrawRotateRop);
}

void VumiDraw::PutPerspectiveScaled(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                                    int32_t d) {
    PerspectiveScaled(this, x, y, scaleX, scaleY, pattern, 0, d, kDrawScaled);
}

void VumiDraw::PutPerspectiveScaledRop(int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t pattern,
                                       int32_t rop, int32_t d) {
    PerspectiveScaled(this, x, y, scaleX, scaleY, pattern, rop, d, kDrawScaledRop);
}

void VumiDraw::DrawString(int32_t x, int32_t y, const char* text, int32_t /*priority*/, int32_t font) {
    DrawText(x, y, text, 0, font, false);
}

void VumiDraw::DrawStringRop(int32_t x, int32_t y, const char* text, int32_t rop, int32_t /*priority*/,
                             int32_t font) {
    DrawText(x, y, text, rop, font, true);
}

// Text always stands in front of the pictures (priority 512), whatever the caller asked for.
void VumiDraw::DrawText(int32_t x, int32_t y, const char* text, int32_t rop, int32_t font, bool withRop) {
    if (text == nullptr) return;
    int32_t w0 = 0, h0 = 0;
    // The font number is the pattern of glyph 0, and its width spaces the whole text. If that
    // pattern is missing, w0 stays 0 and all characters land on x.
    PatternSize(font, &w0, &h0);
    int32_t c = x;
    // Each glyph found takes one command, and Submit drops commands once the list is full, so a
    // long text can lose its end.
    for (const char* p = text; *p != '\0'; ++p) {
        const int32_t glyph = font + GlyphIndex(static_cast<uint8_t>(*p));
        if (withRop) {
            PutCenteredRop(c, y, glyph, rop, 512);
        } else {
            // x is the middle of the first character, not the left edge of the text. A glyph
            // without a pattern queues nothing, but c still advances and leaves a gap.
            PutCentered(c, y, glyph, 512);
        }
        // Characters stand one and a half widths apart: a width of 8 gives a step of 12, so text
        // at x = 100 has its middles at 100, 112, 124 and so on.
        c += w0 + w0 / 2;
    }
}

void VumiDraw::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t red, int32_t green,
                        int32_t blue, int32_t priority) {
    // The end point goes to param1 and param2. The colours follow Submit's order: red is param3,
    // green param5 and blue param4.
    Submit(x1, y1, priority, kNoPicture, 0, 0, 0, 0, x2, y2, red, green, blue, 0, 0, kDrawLine);
}

void VumiDraw::DrawBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t red, int32_t green,
                       int32_t blue, int32_t priority) {
    // The layout is that of DrawLine, with the second corner in place of the end point, so only
    // the mode tells the two apart.
    Submit(x1, y1, priority, kNoPicture, 0, 0, 0, 0, x2, y2, red, green, blue, 0, 0, kDrawBox);
}

void VumiDraw::DrawCircle(int32_t x, int32_t y, int32_t radius, int32_t penWidth, int32_t red, int32_t green,
                          int32_t blue, int32_t priority) {
    // param1 and param2 hold the radius and pen width here, not a second point, so their meaning
    // depends on the mode.
    Submit(x, y, priority, kNoPicture, 0, 0, 0, 0, radius, penWidth, red, green, blue, 0, 0, kDrawCircle);
}
