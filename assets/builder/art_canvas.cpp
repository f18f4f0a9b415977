/*
 * Rasterises shapes given as distance functions into four float planes and turns the result into
 * palette indices. The shape builders return closures; Fill and Glow sample them at pixel centres,
 * turn distance into coverage and pass it to Paint, which blends it into the planes. Colour stays
 * multiplied by coverage from there on, so Quantise has to divide it out again for soft edges.
 * Quantiser then maps the colours through a cache that Nearest fills on demand.
 */
#include "assets/builder/art_canvas.h"

#include <algorithm>
#include <cmath>

namespace assets::art {

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      r_(static_cast<size_t>(width) * height),
      g_(r_.size()),
      b_(r_.size()),
      a_(r_.size()) {}

// The index is not checked here, so callers must keep it inside the planes. Painting 1.0 at cover
// 0.5 on an empty pixel gives colour 0.5 and alpha 0.5; doing it again gives 0.75 and 0.75, so the
// two stay in step.
void Canvas::Paint(int i, Colour c, float cover, Blend blend) {
    if (cover <= 0) return;
    if (blend == Blend::kAdd) {
        r_[i] += c.r * cover;
        g_[i] += c.g * cover;
        b_[i] += c.b * cover;
        // Added light covers as much as its brightest channel: (0.5, 0.2, 0) at cover 0.5 raises
        // alpha by 0.25. Alpha stops at 1 while the colour channels may run past it; Nearest
        // clamps them.
        a_[i] = std::min(1.0f, a_[i] + cover * std::max({c.r, c.g, c.b}));
        return;
    }
    const float keep = 1.0f - cover;
    r_[i] = r_[i] * keep + c.r * cover;
    g_[i] = g_[i] * keep + c.g * cover;
    b_[i] = b_[i] * keep + c.b * cover;
    a_[i] = a_[i] * keep + cover;
}

void Canvas::Fill(const Sdf& shape, Colour colour, float opacity, Blend blend) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float d = shape(x + 0.5f, y + 0.5f);
            if (d >= 0.5f) continue;
            // Coverage falls linearly across the edge: 1 at distance -0.5, half at 0, none at 0.5.
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f) * opacity;
            Paint(y * width_ + x, colour, cover, blend);
        }
}

void Canvas::Glow(const Sdf& shape, Colour colour, float radius, float strength) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Points inside the shape count as distance 0, so the whole interior gets full
            // strength. The radius must be above 0 because the distance is divided by it.
            const float d = std::max(0.0f, shape(x + 0.5f, y + 0.5f));
            const float k = d / radius;
            // At three radii the falloff is exp(-9), about 0.0001, too faint to be worth painting.
            if (k > 3.0f) continue;
            Paint(y * width_ + x, colour, strength * std::exp(-k * k), Blend::kAdd);
        }
}

void Canvas::Pixel(int x, int y, Colour colour, float opacity) {
    // Paint takes a flat index, so without this test x == width_ would land on the first pixel of
    // the next row.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Paint(y * width_ + x, colour, opacity, Blend::kOver);
}

// Overwrites the planes instead of blending, so whatever was painted before is lost.
void Canvas::Clear(Colour colour, float opacity) {
    for (size_t i = 0; i < r_.size(); ++i) {
        r_[i] = colour.r * opacity;
        g_[i] = colour.g * opacity;
        b_[i] = colour.b * opacity;
        a_[i] = opacity;
    }
}

Colour Canvas::ColourAt(int x, int y) const {
    const size_t i = static_cast<size_t>(y) * width_ + x;
    return {r_[i], g_[i], b_[i]};
}

float Canvas::AlphaAt(int x, int y) const {
    return a_[static_cast<size_t>(y) * width_ + x];
}

namespace {
// Six bits give 64 levels per channel, so each of the two cache tables holds 262,144 cells.
constexpr int kCubeBits = 6;
constexpr int kCubeSide = 1 << kCubeBits;
constexpr float kCoverageCut = 0.3f;  // below this a pixel of a keyed pattern is left out
}  // namespace

// Keeps a reference: the palette must outlive the quantiser, and changing its colours later would
// leave stale answers in the cache.
Quantiser::Quantiser(const PaletteDesign& palette) : palette_(palette) {
    // -1 marks a cell not worked out yet. Indices run up to 255, which is why the cells are wider
    // than a byte.
    for (auto& c : cache_) c.assign(kCubeSide * kCubeSide * kCubeSide, -1);
}

uint8_t Quantiser::Nearest(Colour c, bool allowBlack) {
    auto level = [](float v) {
        // Rounds to the nearest level and clamps, so 0.5 becomes 32 and a glow at 1.2 becomes 63.
        return std::clamp(static_cast<int>(v * (kCubeSide - 1) + 0.5f), 0, kCubeSide - 1);
    };
    const int ri = level(c.r), gi = level(c.g), bi = level(c.b);
    // The answer depends on allowBlack, hence a table for either case. The slot is a reference, so
    // assigning it below fills the cache.
    int16_t& slot = cache_[allowBlack ? 1 : 0][(ri * kCubeSide + gi) * kCubeSide + bi];
    if (slot >= 0) return static_cast<uint8_t>(slot);
    // The cell's centre colour decides, so the answer never depends on which colour filled the cell first.
    const int r = ri * 255 / (kCubeSide - 1), g = gi * 255 / (kCubeSide - 1), b = bi * 255 / (kCubeSide - 1);
    int best = -1;
    long bestDist = 0;
    auto consider = [&](int index) {
        const plat::Rgb& p = palette_.colours[index];
        const long dr = p.r - r, dg = p.g - g, db = p.b - b;
        // Green differences weigh most and blue least.
        const long dist = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (best < 0 || dist < bestDist) {
            best = index;
            bestDist = dist;
        }
    };
    // Index 0 is the key of transparent patterns, so a visible dark pixel must not match it there
    // or it would turn into a hole.
    if (allowBlack) consider(0);
    for (int i = kFirstArtColour; i <= kLastArtColour; ++i) consider(i);
    consider(255);
    slot = static_cast<int16_t>(best);
    return static_cast<uint8_t>(best);
}

DarPattern Quantiser::Quantise(const Canvas& canvas, bool transparent) {
    DarPattern out;
    out.width = canvas.Width();
    out.height = canvas.Height();
    out.transparent = transparent ? 0 : -1;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Pixels below the coverage cut keep this 0, which is the transparent key set above.
            uint8_t index = 0;
            if (!transparent || canvas.AlphaAt(x, y) >= kCoverageCut) {
                Colour c = canvas.ColourAt(x, y);
                if (transparent) {
                    // Soft edges of a keyed pattern are lifted back to full strength: the screen
                    // behind them is unknown, so blending them towards black would only darken the rim.
                    const float a = std::max(canvas.AlphaAt(x, y), 1e-3f);
                    // Dividing by alpha undoes the premultiplication, up to a gain of 1.6. Alpha
                    // 0.8 needs 1.25 and is fully restored; alpha 0.5 would need 2 and ends at 80%
                    // of full strength.
                    c = Scale(c, std::min(1.0f / a, 1.6f));
                }
                index = Nearest(c, !transparent);
            }
            out.pixels[static_cast<size_t>(y) * out.width + x] = index;
        }
    return out;
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        const float k = std::sqrt(dx * dx + dy * dy);
        // Distance along the gradient of the implicit function: exact on the axes, close elsewhere.
        const float gx = dx / rx, gy = dy / ry;
        const float g = std::sqrt(gx * gx + gy * gy);
        // With rx 10 and ry 5, a point 12 right of the centre has k 1.2 and g 0.12, giving 0.2 *
        // 1.2 / 0.12 = 2 pixels. At the centre the gradient vanishes, so the shorter radius stands
        // in.
        return g > 1e-6f ? (k - 1.0f) * k / g : -std::min(rx, ry);
    };
}

Sdf Ring(float cx, float cy, float r, float halfWidth) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth; };
}

namespace {
float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1) {
    const float vx = x1 - x0, vy = y1 - y0, wx = x - x0, wy = y - y0;
    const float len2 = vx * vx + vy * vy;
    // Clamping t to the ends gives strokes round caps. A segment of zero length is treated as a
    // point, which avoids dividing by zero.
    const float t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(wx - vx * t, wy - vy * t);
}
}  // namespace

Sdf Segment(float x0, float y0, float x1, float y1, float halfWidth) {
    return [=](float x, float y) { return SegmentDistance(x, y, x0, y0, x1, y1) - halfWidth; };
}

Sdf Box(float cx, float cy, float halfW, float halfH, float corner) {
    return [=](float x, float y) {
        // The box is shrunk by the corner radius and grown back by the final subtraction, which
        // rounds it. With halfW 10 and corner 2, a point 12 to the right at mid height of a tall
        // box gives 4 - 2 = 2.
        const float qx = std::fabs(x - cx) - halfW + corner, qy = std::fabs(y - cy) - halfH + corner;
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - corner;
    };
}

Sdf Polygon(std::vector<float> xy) {
    return [pts = std::move(xy)](float x, float y) {
        const size_t n = pts.size() / 2;
        float best = 1e9f;
        bool inside = false;
        // j trails i and starts at the last corner, so the closing edge is included. An empty list
        // skips the loop and leaves the distance at 1e9, which paints nothing.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
            best = std::min(best, SegmentDistance(x, y, xi, yi, xj, yj));
            // Even-odd test: an edge crossed by a ray to the right flips the state. The first
            // comparison also rules out horizontal edges, so the division never meets yj == yi.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside ? -best : best;
    };
}

Sdf Outline(std::vector<float> xy, float halfWidth) {
    return [pts = std::move(xy), halfWidth](float x, float y) {
        const size_t n = pts.size() / 2;
        float best = 1e9f;
        for (size_t i = 0, j = n - 1; i < n; j = i++)
            best =
                std::min(best, SegmentDistance(x, y, pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1]));
        return best - halfWidth;
    };
}

Sdf Rotated(Sdf shape, float cx, float cy, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        // Turns the sample point back by the angle instead of turning the shape. At a quarter turn
        // a point 5 below the centre reads the shape 5 to the right of it, so the picture turns
        // clockwise with y pointing down.
        return shape(cx + dx * c + dy * s, cy - dx * s + dy * c);
    };
}

Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf Subtract(Sdf a, Sdf b) {
    // Negative only inside a and outside b. Away from the edge the value can be smaller than the
    // true distance, which affects a wide Glow more than a Fill.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// Returns x and y alternating, the layout Polygon and Outline read. Zero corners give an empty
// list.
std::vector<float> RegularPolygon(float cx, float cy, float r, int corners, float a0) {
    std::vector<float> xy;
    for (int i = 0; i < corners; ++i) {
        const float a = a0 + 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return xy;
}

// The result depends on the state alone, so a seed always replays the same sequence. Changing the
// shifts or their order would change the pictures drawn from it.
uint32_t Rand::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

}  // namespace assets::art
