// Painters of large pictures: wrapping background textures, cloud layers and composed scene pictures.
#include <algorithm>
#include <cmath>

#include "assets/builder/art_styles.h"

namespace assets::art {

namespace {

// Value noise that repeats every `period` lattice cells in x and y, so textures wrap without a seam.
float Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow by definition, so large products are harmless here.
    // The hash itself does not repeat; the repeat comes from PeriodicNoise reducing the
    // coordinates before it calls this.
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 24 bits, which a float holds exactly, and divides by the largest 24-bit value, so the
    // result runs from 0 to 1 inclusive.
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}

// Blends the hashes of the four lattice corners around the point, first along x, then along y, so
// the result stays within 0 to 1. Both periods must be at least 1 because they are used as
// divisors.
float PeriodicNoise(float x, float y, int px, int py, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    // The remainder of a negative number is negative in C++, hence the second step: with px = 4, i
    // = -1 gives -1, then 3. At the far edge i = 4 gives 0, which joins the last cell to the
    // first.
    auto at = [&](int i, int j) { return Hash(((i % px) + px) % px, ((j % py) + py) % py, seed); };
    // These weights have zero slope at 0 and 1, so neighbouring cells meet without a visible
    // crease; 0.25 becomes about 0.156 and 0.5 stays 0.5.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Sum of octaves over a picture of size w x h that wraps at its edges; base = cells across at the lowest
// octave.
float Fbm(float x, float y, int w, int h, int base, uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    int cells = base;
    for (int o = 0; o < octaves; ++o) {
        // Rows follow the aspect ratio to keep cells roughly square: 4 cells across a 240 x 120
        // picture give 2 rows. The count must be whole for the wrap to work, and the minimum of 1
        // prevents a zero period in very wide pictures.
        const int cy = std::max(1, cells * h / w);
        sum += amp * PeriodicNoise(x / w * cells, y / h * cy, cells, cy, seed + o);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    // Four octaves weigh 0.5, 0.25, 0.125 and 0.0625, a total of 0.9375; dividing by it restores
    // the 0 to 1 range for whatever octave count is passed.
    return sum / norm;
}

void Stars(Canvas& c, uint32_t seed, int count, Colour tint) {
    Rand rnd(seed);
    for (int i = 0; i < count; ++i) {
        const int x = rnd.Below(c.Width()), y = rnd.Below(c.Height());
        // Multiplying two draws makes faint stars more common than bright ones: two draws of 0.5
        // give 0.475. The same value sets both whiteness and opacity.
        const float b = 0.3f + 0.7f * rnd.Unit() * rnd.Unit();
        c.Pixel(x, y, Mix(tint, kWhite, b), b);
    }
}

// Grid lines every `step` pixels; with the picture size a multiple of step the grid wraps.
void Grid(Canvas& c, int step, Colour colour, float opacity) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const bool on = x % step == 0 || y % step == 0;
            const bool node = x % step == 0 && y % step == 0;
            // Crossings also satisfy the line test, so they must be tested first to get their
            // brighter, opaque pixel.
            if (node)
                c.Pixel(x, y, Mix(colour, kWhite, 0.6f), 1);
            else if (on)
                c.Pixel(x, y, colour, opacity);
        }
}

// Circuit traces: right-angled runs between pads, laid on a lattice so that they wrap with the picture.
void Circuit(Canvas& c, uint32_t seed, Colour colour, int cell) {
    Rand rnd(seed);
    // Whole cells only: a remainder at the right or bottom starts no traces, so the picture size
    // should be a multiple of cell for an even pattern across the wrap.
    const int cols = c.Width() / cell, rows = c.Height() / cell;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            // One roll decides the whole cell: below 0.35 a horizontal run, below 0.65 a vertical
            // one, above 0.8 a pad, and nothing in between. A pad therefore never shares its cell
            // with the start of a run, though runs from other cells can reach it.
            const float roll = rnd.Unit();
            const int x = i * cell + cell / 2, y = j * cell + cell / 2;
            if (roll < 0.35f) {
                // The length is a whole number of cells, so a run ends on the centre line of
                // another cell, where a pad may sit. The modulo below carries runs past the edge
                // round to the other side.
                const int len = cell * (1 + rnd.Below(3));
                for (int k = 0; k <= len; ++k) c.Pixel((x + k) % c.Width(), y, colour, 0.8f);
            } else if (roll < 0.65f) {
                const int len = cell * (1 + rnd.Below(3));
                for (int k = 0; k <= len; ++k) c.Pixel(x, (y + k) % c.Height(), colour, 0.8f);
            }
            if (roll > 0.8f) {
                // Pads need no modulo: with the cell sizes used here, 8 and up, a centre is at
                // least 3 pixels from every edge.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) c.Pixel(x + dx, y + dy, Mix(colour, kWhite, 0.5f), 1);
            }
        }
}

// A wrapping background texture. kind=grid|circuit|hex|tunnel|stripes|nebula.
void PaintTexture(Canvas& c, const PaintJob& job) {
    // An unrecognised kind gets just the noise base painted below.
    const std::string kind = job.entry.Option("kind", "grid");
    const uint32_t seed = static_cast<uint32_t>(job.number);
    const int w = c.Width(), h = c.Height();
    const Colour deep = Scale(job.hue, 0.08f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres; squaring the noise keeps most of the surface near the
            // deep tone, as 0.5 counts for only 0.25.
            const float n = Fbm(x + 0.5f, y + 0.5f, w, h, 4, seed);
            c.Pixel(x, y, Mix(deep, Scale(job.accent, 0.3f), n * n), 1);
        }
    if (kind == "grid" || kind == "tunnel") {
        // Kept dim: bullets and craft must stay readable on top of a background.
        Grid(c, kind == "tunnel" ? 20 : 24, Scale(job.hue, 0.5f), 0.7f);
        Circuit(c, seed, Scale(job.accent, 0.45f), kind == "tunnel" ? 10 : 12);
        if (kind == "tunnel") {
            // Bright rings across the depth axis: they rush towards the viewer as the tunnel scrolls.
            for (int y = 0; y < h; y += 60)
                for (int x = 0; x < w; ++x) {
                    // Rings are 60 rows apart, a multiple of the tunnel's grid step of 20, so each
                    // covers a grid line. The height should be a multiple of 60 to keep the
                    // spacing even across the wrap.
                    c.Pixel(x, y, Mix(job.hue, kWhite, 0.5f), 1);
                    c.Pixel(x, y + 1, job.hue, 0.7f);
                }
        }
    } else if (kind == "circuit") {
        Circuit(c, seed, Scale(job.hue, 0.55f), 8);
        // A different seed gives the coarser layer its own pattern rather than an enlarged echo of
        // the first.
        Circuit(c, seed + 1, Scale(job.accent, 0.35f), 16);
    } else if (kind == "hex") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Hexagonal cells: 240 = 10 cells of 24 across, rows 20 apart so 240 holds 12.
                const float fy = y / 20.0f, row = std::floor(fy);
                // Odd rows shift by half a cell, 12 pixels, to interlock. An even number of rows
                // is needed, or the last row would not interlock with the first when the texture
                // repeats.
                const float fx = x / 24.0f + (static_cast<int>(row) % 2 ? 0.5f : 0.0f);
                const float dx = std::fabs(fx - std::floor(fx) - 0.5f), dy = std::fabs(fy - row - 0.5f);
                // Grows from 0 at the cell centre to the border: the first term forms the slanted
                // sides, the second the flat top and bottom. The opacity below ramps from 0 at
                // 0.46 to full at 0.5, which softens the lines.
                const float edge = std::max(dx * 1.15f + dy * 0.5f, dy);
                if (edge > 0.46f) c.Pixel(x, y, Scale(job.hue, 0.6f), std::min(1.0f, (edge - 0.46f) * 25));
            }
    } else if (kind == "stripes") {
        // Dim and soft-edged: full-width bands in the hue read as lasers across the field.
        for (int y = 0; y < h; ++y) {
            // Six full sine cycles fit the height, so the bands wrap. Only crests above 0.8 are
            // drawn, and their opacity peaks at 0.5.
            const float k = 0.5f + 0.5f * std::sin(2 * kPi * y * 6 / h);
            for (int x = 0; x < w; ++x)
                if (k > 0.8f) c.Pixel(x, y, Scale(job.hue, 0.3f), (k - 0.8f) * 2.5f);
        }
        Stars(c, seed, w * h / 200, job.accent);
    } else if (kind == "nebula") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The seed offset keeps these clouds from following the base noise. Opacity starts
                // at 0 where the noise passes 0.5, so they have no hard outline.
                const float n = Fbm(x + 0.5f, y + 0.5f, w, h, 3, seed + 7, 5);
                if (n > 0.5f) c.Pixel(x, y, Mix(job.hue, job.accent, n), (n - 0.5f) * 1.6f);
            }
        Stars(c, seed, w * h / 150, kWhite);
    }
}

// A cloud layer, translucent and wrapping vertically; x0= offset of this half in the full layer width.
void PaintClouds(Canvas& c, const PaintJob& job) {
    // Noise is sampled in coordinates of the full layer, so halves join: with fullwidth 480 and x0
    // 240, the right half begins at 240.5, just after the left half's 239.5. Both halves must
    // agree on fullwidth, density, seed and height; the seed defaults to the entry's own first
    // value.
    const int full = static_cast<int>(job.entry.Number("fullwidth", static_cast<float>(c.Width())));
    const int x0 = static_cast<int>(job.entry.Number("x0", 0));
    const float density = job.entry.Number("density", 0.5f);
    const uint32_t seed =
        static_cast<uint32_t>(job.entry.Number("seed", static_cast<float>(job.entry.first)));
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float n = Fbm(static_cast<float>(x + x0) + 0.5f, y + 0.5f, full, c.Height(), 3, seed, 5);
            // Noise below 1 - density is open sky and the rest is stretched to 0 to 1: at density
            // 0.5, noise of 0.75 gives 0.5. Density must be above zero, being the divisor.
            const float k = (n - (1 - density)) / density;
            if (k <= 0) continue;
            c.Pixel(x, y, Mix(Scale(job.hue, 0.5f), Mix(job.accent, kWhite, 0.4f), std::min(1.0f, k * 1.5f)),
                    std::min(1.0f, k * 2.5f));
        }
}

void Globe(Canvas& c, float cx, float cy, float r, Colour hue, float turn) {
    // Five parallels from -60 to 60 degrees; the poles are left out because their circles shrink
    // to a point. Flattening each circle to 0.3 of its width makes the globe look tilted.
    for (int i = 1; i < 6; ++i) {
        const float lat = -kPi / 2 + kPi * i / 6;
        const float ry = r * std::cos(lat) * 0.3f, yy = cy + r * std::sin(lat);
        c.Fill(
            [=](float x, float y) {
                return std::fabs(Ellipse(cx, yy, r * std::cos(lat), std::max(ry, 0.5f))(x, y)) - 0.5f;
            },
            hue, 0.8f);
    }
    for (int i = 0; i < 6; ++i) {
        // The cosine gives each meridian's apparent half width. Turning by half a circle only
        // changes its sign, which is dropped below, so a turn from 0 up to kPi loops without a
        // jump.
        const float k = std::cos(turn + kPi * i / 6);
        c.Fill(
            [=](float x, float y) {
                // Clipped to the sphere: a nearly edge-on ellipse's distance estimate overshoots its ends.
                const float meridian =
                    std::fabs(Ellipse(cx, cy, std::max(0.5f, r * std::fabs(k)), r)(x, y)) - 0.5f;
                return std::max(meridian, std::hypot(x - cx, y - cy) - r);
            },
            hue, 0.8f);
    }
    c.Fill(Ring(cx, cy, r, 0.8f), Mix(hue, kWhite, 0.4f));
}

void Horizon(Canvas& c, float horizon, Colour hue) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    // Lines are 6 pixels apart at the horizon and 60 at the bottom, which makes the floor appear
    // to recede.
    for (int i = -12; i <= 12; ++i)
        c.Fill(Segment(w / 2 + i * 6.0f, horizon, w / 2 + i * 60.0f, h, 0.5f), hue, 0.8f);
    for (int i = 1; i < 10; ++i) {
        // Squared steps put the lines at 1, 4, 9 and up to 81 percent of the way down, widening
        // towards the viewer.
        const float y = horizon + (h - horizon) * (i * i) / 100.0f;
        c.Fill(Segment(0, y, w, y, 0.5f), hue, 0.8f);
    }
    c.Glow(Segment(0, horizon, w, horizon, 0.5f), hue, 4, 0.8f);
}

void Network(Canvas& c, uint32_t seed, Colour hue, Colour accent, int nodes) {
    Rand rnd(seed);
    std::vector<float> px, py;
    for (int i = 0; i < nodes; ++i) {
        px.push_back(8 + rnd.Unit() * (c.Width() - 16));
        py.push_back(8 + rnd.Unit() * (c.Height() - 16));
    }
    for (int i = 1; i < nodes; ++i) {
        // Each node links to an earlier one, so the network is always connected, with one link
        // fewer than nodes. The loop starts at 1 because node 0 has no earlier node to choose.
        const int j = rnd.Below(i);
        c.Fill(Segment(px[i], py[i], px[j], py[j], 0.5f), Scale(hue, 0.7f));
    }
    for (int i = 0; i < nodes; ++i) {
        c.Glow(Circle(px[i], py[i], 1), accent, 2.5f, 0.8f);
        c.Fill(Circle(px[i], py[i], 1.2f), kWhite);
    }
}

// A composed picture. bg=dark|stars|grid|white|none; motif=globe|horizon|network|rings|eye|tunnel|none;
// text= lines separated by '^', textscale=, texty= (fraction of the height); sub= a small line under it.
void PaintPicture(Canvas& c, const PaintJob& job) {
    const CatalogueEntry& e = job.entry;
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float cx = w / 2, cy = h / 2;
    const uint32_t seed = static_cast<uint32_t>(job.number) * 13u;
    const std::string bg = e.ListItem("bg", job.frame).empty() ? "dark" : e.ListItem("bg", job.frame);
    const std::string motif = e.ListItem("motif", job.frame);
    // Stays below 1: four frames give 0, 0.25, 0.5 and 0.75, so the last frame does not duplicate
    // the first in a loop.
    const float t = job.frames > 1 ? static_cast<float>(job.frame) / job.frames : 0.0f;
    if (bg == "white") {
        c.Clear(kWhite);
    } else if (bg != "none") {
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                // Falls from 1 at the centre to 0 in the corners, which fades the brightness from
                // 0.16 to 0.04.
                const float k = 1.0f - std::hypot(x - cx, y - cy) / std::hypot(cx, cy);
                c.Pixel(x, y, Scale(job.hue, 0.04f + 0.12f * k * k), 1);
            }
        if (bg == "stars") Stars(c, seed, c.Width() * c.Height() / 120, job.accent);
        if (bg == "grid") Grid(c, 20, Scale(job.hue, 0.35f), 0.6f);
    }
    const float mr = std::min(w, h) * e.Number("size", 0.38f);
    const float my = h * e.Number("motify", 0.5f);
    // Besides the motifs listed above, frame and bars are accepted; any other name draws no motif.
    if (motif == "globe") {
        c.Glow(Circle(cx, my, mr), Scale(job.hue, 0.3f), mr * 0.15f, 0.6f);
        Globe(c, cx, my, mr, job.hue, t * kPi);
    } else if (motif == "horizon") {
        Horizon(c, my, job.hue);
    } else if (motif == "network") {
        Network(c, seed, job.hue, job.accent, static_cast<int>(e.Number("nodes", 24)));
    } else if (motif == "rings") {
        for (int i = 0; i < 5; ++i) {
            const Sdf ring = Ring(cx, my, mr * (0.3f + 0.175f * i), 0.8f + 0.2f * i);
            NeonStroke(c, ring, i % 2 ? job.accent : job.hue, 2.0f, 0.3f);
        }
    } else if (motif == "eye") {
        // The maximum of two distances is the overlap of the circles, a lens reaching 0.5 mr above
        // and below the centre, so the iris at 0.35 mr fits inside.
        const Sdf lid = [=](float x, float y) {
            return std::max(Circle(cx, my - mr * 0.7f, mr * 1.2f)(x, y),
                            Circle(cx, my + mr * 0.7f, mr * 1.2f)(x, y));
        };
        NeonStroke(
            c, [lid](float x, float y) { return std::fabs(lid(x, y)) - 1.0f; }, job.hue, 3, 0.4f);
        NeonStroke(c, Ring(cx, my, mr * 0.35f, 1.2f), job.accent, 3, 0.4f);
        c.Fill(Circle(cx, my, mr * 0.15f), kWhite);
    } else if (motif == "tunnel") {
        for (int i = 1; i < 9; ++i) {
            // Squared spacing crowds the octagons at the centre, from 0.025 mr out to 1.6 mr, for
            // depth. The spokes below use the same starting angle and t, so both turn together.
            const float rr = mr * 1.6f * (i * i) / 64.0f;
            c.Fill(Outline(RegularPolygon(cx, my, rr, 8, kPi / 8 + t), 0.5f + 0.1f * i), job.hue,
                   0.4f + 0.07f * i);
        }
        for (int i = 0; i < 8; ++i) {
            const float a = kPi / 8 + 2 * kPi * i / 8 + t;
            c.Fill(Segment(cx, my, cx + std::cos(a) * mr * 1.7f, my + std::sin(a) * mr * 1.7f, 0.5f),
                   job.accent, 0.6f);
        }
    } else if (motif == "frame") {
        // A screen frame with corner brackets; frames after the first flicker and slip sideways.
        Rand rnd(seed);
        // The slip is at most about 3 pixels either way, less than the margin of 6, so the frame
        // stays on the canvas.
        const float slip = job.frame == 0 ? 0.0f : (rnd.Unit() - 0.5f) * 6;
        const float m = 6, k = job.frame == 0 ? 1.0f : 0.5f + 0.5f * rnd.Unit();
        const std::vector<float> box{m + slip, m, w - m + slip, m, w - m + slip, h - m, m + slip, h - m};
        NeonStroke(c, Outline(box, 0.6f), Scale(job.hue, k), 2.0f, 0.2f);
        for (int sx = 0; sx < 2; ++sx)
            for (int sy = 0; sy < 2; ++sy) {
                const float x = sx ? w - m - 2 : m + 2, y = sy ? h - m - 2 : m + 2;
                const float dx = sx ? -22.0f : 22.0f, dy = sy ? -22.0f : 22.0f;
                c.Fill(Union(Segment(x + slip, y, x + dx + slip, y, 1.2f),
                             Segment(x + slip, y, x + slip, y + dy, 1.2f)),
                       Mix(job.accent, kWhite, 0.3f), k);
            }
        for (int i = 1; i < 12; ++i)
            c.Fill(Segment(m + slip + i * (w - 2 * m) / 12, h - m - 3, m + slip + i * (w - 2 * m) / 12, h - m,
                           0.5f),
                   job.accent, 0.6f * k);
    } else if (motif == "bars") {
        Rand rnd(seed);
        for (int i = 0; i < 12; ++i) {
            // The length is drawn before x so that x can be limited to keep the bar inside the
            // width; at 240 wide, bars run from 20 to 164 pixels.
            const float y = rnd.Unit() * h, len = 20 + rnd.Unit() * w * 0.6f, x = rnd.Unit() * (w - len);
            c.Fill(Segment(x, y, x + len, y, 0.6f + rnd.Unit()), i % 3 ? job.hue : job.accent, 0.8f);
        }
    }
    const std::string text = e.ListItem("text", job.frame);
    if (!text.empty()) {
        const int scale = static_cast<int>(e.Number("textscale", 2));
        std::vector<std::string> lines;
        size_t start = 0;
        // Splits at each '^' and keeps empty pieces, so "A^^B" gives three lines with a blank one
        // between.
        while (true) {
            const size_t slash = text.find('^', start);
            lines.push_back(
                text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        const int lineH = 8 * scale;
        // Moves up by half the block's height to centre it on texty: two lines at scale 2 are 32
        // pixels high and start 16 above.
        int y = static_cast<int>(h * e.Number("texty", 0.5f)) - static_cast<int>(lines.size()) * lineH / 2;
        const Colour ink = bg == "white" ? Scale(job.hue, 0.6f) : Mix(job.hue, kWhite, 0.6f);
        for (const std::string& line : lines) {
            // Each character advances 6 pixels times scale, less the gap after the last: four at
            // scale 2 take 46. This counts bytes, so centring assumes one byte per character.
            const int tw = static_cast<int>(line.size()) * 6 * scale - scale;
            const int x = (c.Width() - tw) / 2;
            // A separate canvas for each line lets the blur read only that line's letters, not the
            // background or the text already painted.
            Canvas glow(c.Width(), c.Height());
            DrawText5(glow, line, x, y, kWhite, scale);
            // The letters' own glow: a blurred copy of them added in the hue.
            if (bg != "white")
                for (int yy = std::max(0, y - 3); yy < std::min(c.Height(), y + 5 * scale + 3); ++yy)
                    for (int xx = std::max(0, x - 3); xx < std::min(c.Width(), x + tw + 3); ++xx) {
                        // Sums a 5 x 5 neighbourhood, skipping samples off the canvas. The scanned
                        // box extends 3 pixels past the text, enough for the blur's reach of 2.
                        float sum = 0;
                        for (int dy = -2; dy <= 2; ++dy)
                            for (int dx = -2; dx <= 2; ++dx) {
                                const int sx = xx + dx, sy = yy + dy;
                                if (sx >= 0 && sy >= 0 && sx < c.Width() && sy < c.Height())
                                    sum += glow.AlphaAt(sx, sy);
                            }
                        if (sum > 0) c.Pixel(xx, yy, job.accent, std::min(0.7f, sum / 12));
                    }
            // The sharp letters go on after the glow, which would otherwise tint them.
            DrawText5(c, line, x, y, ink, scale);
            y += lineH;
        }
    }
    const std::string sub = e.ListItem("sub", job.frame);
    if (!sub.empty()) {
        const int tw = static_cast<int>(sub.size()) * 6 - 1;
        DrawText5(c, sub, (c.Width() - tw) / 2, static_cast<int>(h * e.Number("suby", 0.85f)),
                  Mix(job.accent, kWhite, 0.4f));
    }
}

}  // namespace

// The painters are local to this file, so these lines are where each is paired with its style
// name.
VUMI_STYLE("texture", PaintTexture, true);
VUMI_STYLE("clouds", PaintClouds, false);
VUMI_STYLE("picture", PaintPicture, true);

}  // namespace assets::art
