// Painters of light and motion: bullets, shots, flashes, rings, beams, bands, noise and small particles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "assets/builder/art_styles.h"

namespace assets::art {

namespace {

float Cx(const Canvas& c) {
    return c.Width() / 2.0f;
}
float Cy(const Canvas& c) {
    return c.Height() / 2.0f;
}
float Half(const Canvas& c) {
    return std::min(c.Width(), c.Height()) / 2.0f;
}
// Where an animation stands, 0 at the first frame to just below 1 at the last.
float Phase(const PaintJob& job) {
    return job.frames > 1 ? static_cast<float>(job.frame) / job.frames : 0.0f;
}

void PaintSolid(Canvas& c, const PaintJob& job) {
    c.Clear(job.hue);
}

// A band across the whole picture, brightest along its middle: horizontal unless vertical=1.
// hollow=<core level> makes it a frame band instead: a dim core between two brighter rims, for
// bands that words are drawn over or under (peak=<level> sets the rims, 1 by default); scan=1
// dims every other row like the scan lines of a screen. gaps=<first>:<period>:<width>:<count> leaves
// `count` gaps of `width` pixels along the band, `period` apart from `first`, where letters of a
// grid sit, so that a bar drawn through a row or a column of the grid passes between them.
void PaintBand(Canvas& c, const PaintJob& job) {
    const bool vertical = job.entry.Option("vertical") == "1";
    const float len = vertical ? static_cast<float>(c.Height()) : static_cast<float>(c.Width());
    const float thick = vertical ? static_cast<float>(c.Width()) : static_cast<float>(c.Height());
    const float fadeEnds = job.entry.Number("fade", 0);
    const bool hollow = !job.entry.Option("hollow").empty();
    const float core = job.entry.Number("hollow", 0);
    const float peak = job.entry.Number("peak", 1);
    const bool scan = job.entry.Option("scan") == "1";
    int gap[4] = {0, 1, 0, 0};
    if (const std::string g = job.entry.Option("gaps"); !g.empty())
        std::sscanf(g.c_str(), "%d:%d:%d:%d", &gap[0], &gap[1], &gap[2], &gap[3]);
    const auto inGap = [&gap](int a) {
        const int k = a - gap[0];
        return k >= 0 && gap[1] > 0 && k / gap[1] < gap[3] && k % gap[1] < gap[2];
    };
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float across = vertical ? x + 0.5f : y + 0.5f;
            const float along = vertical ? y + 0.5f : x + 0.5f;
            const float d = std::fabs(across - thick / 2) / (thick / 2);
            float k = std::max(0.0f, 1.0f - d);
            k = k * k * (3 - 2 * k);
            if (fadeEnds > 0) k *= std::clamp(std::min(along, len - along) / fadeEnds, 0.0f, 1.0f);
            if (k <= 0.02f || inGap(vertical ? y : x)) continue;
            if (!hollow) {
                const Colour col = d < 0.2f ? Mix(job.hue, kWhite, 0.7f) : job.hue;
                c.Pixel(x, y, Scale(col, peak), k);
                continue;
            }
            // The rims peak two thirds of the way out and fade to nothing at the edge; the core
            // keeps a low glow so that the band still reads as one piece of light.
            const float rim = std::exp(-std::pow((d - 0.7f) / 0.2f, 2.0f));
            float level = peak * std::max(core, rim) * std::clamp((1.0f - d) / 0.12f, 0.0f, 1.0f);
            if (scan && y % 2 == 1) level *= 0.6f;
            if (level <= 0.03f) continue;
            c.Pixel(x, y, Scale(job.hue, level), 1);
        }
}

// Noise bar: ragged bright dashes on a faint line, different for every number.
void PaintNoise(Canvas& c, const PaintJob& job) {
    Rand rnd(static_cast<uint32_t>(job.number));
    const int h = c.Height();
    for (int x = 0; x < c.Width();) {
        const int run = 2 + rnd.Below(24);
        const float level = rnd.Unit();
        const int y0 = rnd.Below(std::max(1, h / 2)), y1 = std::min(h, y0 + 1 + rnd.Below(h));
        for (int i = 0; i < run && x < c.Width(); ++i, ++x) {
            if (level < 0.35f) continue;
            for (int y = y0; y < y1; ++y) c.Pixel(x, y, level > 0.85f ? kWhite : Scale(job.hue, level), 1);
        }
    }
}

// A round bullet with a white-hot core; the frames turn its petals and pulse its halo.
void PaintBullet(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c);
    const float t = Phase(job);
    const int petals = static_cast<int>(job.entry.Number("petals", 4));
    c.Glow(Circle(cx, cy, r * 0.35f), Scale(job.hue, 0.8f), r * 0.35f, 0.7f + 0.3f * std::sin(t * 2 * kPi));
    if (petals > 0) {
        for (int i = 0; i < petals; ++i) {
            const float a = 2 * kPi * (static_cast<float>(i) / petals + t / petals);
            c.Fill(Segment(cx, cy, cx + std::cos(a) * r * 0.85f, cy + std::sin(a) * r * 0.85f, 0.6f), job.hue,
                   0.8f);
        }
    }
    c.Fill(Circle(cx, cy, r * 0.55f), job.accent);
    c.Fill(Circle(cx, cy, r * 0.3f), kWhite);
}

// An elongated bullet already turned to its heading: angle = (number - origin) x step game steps.
void PaintHeadingBullet(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c);
    const float origin = job.entry.Number("origin", static_cast<float>(job.entry.first));
    const float step = job.entry.Number("step", 3);
    const float a = GameAngle((static_cast<float>(job.number) - origin) * step);
    const float dx = std::cos(a), dy = std::sin(a);
    const Sdf body = Segment(cx - dx * r * 0.45f, cy - dy * r * 0.45f, cx + dx * r * 0.45f,
                             cy + dy * r * 0.45f, r * 0.38f);
    c.Glow(body, Scale(job.hue, 0.7f), 1.5f, 0.8f);
    c.Fill(body, job.hue);
    c.Fill(Segment(cx - dx * r * 0.2f, cy - dy * r * 0.2f, cx + dx * r * 0.4f, cy + dy * r * 0.4f, r * 0.17f),
           kWhite);
}

// A beam segment turned to its heading bin; the animation step thickens and brightens it.
void PaintBeamSegment(Canvas& c, const PaintJob& job) {
    const int bins = static_cast<int>(job.entry.Number("bins", 32));
    const int bin = job.frame % bins, step = job.frame / bins;
    const float a = GameAngle(static_cast<float>(bin) * (256.0f / bins) + 8.0f);
    const float cx = Cx(c), cy = Cy(c), r = Half(c);
    const float dx = std::cos(a), dy = std::sin(a);
    const float w = r * (0.2f + 0.08f * static_cast<float>(step));
    const Sdf body =
        Segment(cx - dx * r * 0.75f, cy - dy * r * 0.75f, cx + dx * r * 0.75f, cy + dy * r * 0.75f, w);
    c.Glow(body, Scale(job.hue, 0.6f), 2.0f, 0.9f);
    c.Fill(body, job.hue);
    c.Fill(Segment(cx - dx * r * 0.7f, cy - dy * r * 0.7f, cx + dx * r * 0.7f, cy + dy * r * 0.7f, w * 0.4f),
           kWhite);
}

// The homing laser's head: round, so it looks right however the drawing turns it; the hue drifts with the
// bin.
void PaintLaserHead(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c);
    const float shimmer = 0.5f + 0.5f * std::sin(Phase(job) * 8 * kPi);
    const Colour hue = Mix(job.hue, job.accent, shimmer);
    c.Glow(Circle(cx, cy, r * 0.3f), Scale(hue, 0.8f), r * 0.35f, 0.9f);
    c.Fill(Circle(cx, cy, r * 0.45f), hue);
    c.Fill(Circle(cx, cy, r * 0.22f), kWhite);
}

// Radial flash: a soft disc with a white core; grow=1 makes the frames grow, else they fade.
void PaintFlash(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c);
    const float t = Phase(job);
    const bool grow = job.entry.Option("grow") == "1";
    const float size =
        grow ? 0.35f + 0.65f * (job.frames > 1 ? static_cast<float>(job.frame) / (job.frames - 1) : 1) : 1.0f;
    const float fade = grow ? 1.0f : 1.0f - 0.6f * t;
    c.Glow(Circle(cx, cy, r * 0.2f * size), Scale(job.hue, fade), r * 0.4f * size, 1.0f);
    c.Fill(Circle(cx, cy, r * 0.22f * size), Mix(job.hue, kWhite, 0.8f), fade);
    const int rays = static_cast<int>(job.entry.Number("rays", 0));
    for (int i = 0; i < rays; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / rays + t;
        c.Fill(
            Segment(cx, cy, cx + std::cos(a) * r * 0.95f * size, cy + std::sin(a) * r * 0.95f * size, 0.5f),
            job.accent, 0.8f * fade);
    }
}

// Neon ring; dashes=N breaks it into N arcs so that turning it shows, ticks=N adds marks outside.
void PaintRing(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c);
    const float width = job.entry.Number("width", std::max(1.0f, r * 0.06f));
    const float radius = r - width - job.entry.Number("margin", 2);
    const int dashes = static_cast<int>(job.entry.Number("dashes", 0));
    const int ticks = static_cast<int>(job.entry.Number("ticks", 0));
    const float turn = Phase(job) * 2 * kPi / std::max(1, dashes);
    Sdf ring = Ring(cx, cy, radius, width);
    if (dashes > 0) {
        ring = [ring, cx, cy, dashes, turn](float x, float y) {
            const float a = std::atan2(y - cy, x - cx) - turn;
            const float sector = 2 * kPi / dashes;
            const float m = std::fmod(a + 100 * sector, sector) / sector;
            const float gap = std::fabs(m - 0.5f) > 0.38f ? 1.5f : 0.0f;  // the gaps between arcs
            return ring(x, y) + gap * 4;
        };
    }
    NeonStroke(c, ring, job.hue, std::max(1.5f, width * 1.5f), width * 0.5f);
    for (int i = 0; i < ticks; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / ticks + turn;
        c.Fill(
            Segment(cx + std::cos(a) * (radius - width * 3), cy + std::sin(a) * (radius - width * 3),
                    cx + std::cos(a) * (radius - width * 6), cy + std::sin(a) * (radius - width * 6), 0.6f),
            job.accent);
    }
}

// Spiral arms around a bright eye.
void PaintVortex(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c) - 1;
    const int arms = static_cast<int>(job.entry.Number("arms", 3));
    const float turn = Phase(job) * 2 * kPi / arms;
    for (int a = 0; a < arms; ++a) {
        std::vector<float> pts;
        for (int i = 0; i <= 24; ++i) {
            const float t = static_cast<float>(i) / 24.0f;
            const float ang = turn + 2 * kPi * a / arms + t * 3.2f;
            pts.push_back(cx + std::cos(ang) * r * t);
            pts.push_back(cy + std::sin(ang) * r * t);
        }
        for (size_t i = 0; i + 3 < pts.size(); i += 2) {
            const float t = static_cast<float>(i) / pts.size();
            c.Fill(Segment(pts[i], pts[i + 1], pts[i + 2], pts[i + 3], 0.5f + 1.8f * (1 - t)),
                   Mix(kWhite, job.hue, t), 0.9f);
        }
    }
    c.Glow(Circle(cx, cy, r * 0.1f), job.accent, r * 0.2f, 1.0f);
}

// Star burst: rays of changing length that turn from frame to frame.
void PaintBurst(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c) - 1;
    const float t = Phase(job);
    const int rays = static_cast<int>(job.entry.Number("rays", 12));
    Rand rnd(static_cast<uint32_t>(job.entry.first));
    for (int i = 0; i < rays; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / rays + t * 0.8f;
        const float len = r * (0.55f + 0.45f * std::fabs(std::sin(t * 2 * kPi + rnd.Unit() * 6)));
        const Sdf ray = Segment(cx, cy, cx + std::cos(a) * len, cy + std::sin(a) * len, 1.2f);
        c.Glow(ray, Scale(job.hue, 0.5f), 2.5f, 0.7f);
        c.Fill(ray, Mix(job.hue, kWhite, 0.3f));
    }
    c.Glow(Circle(cx, cy, r * 0.25f), job.accent, r * 0.3f, 1.0f);
    c.Fill(Ring(cx, cy, r * (0.3f + 0.5f * t), 1.0f), job.hue, 0.8f);
    c.Fill(Circle(cx, cy, r * 0.2f), kWhite);
}

// Small particle: a dot whose size follows the frame (or, with shard=1, a spun triangle shard).
void PaintSpark(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c);
    if (job.entry.Option("shard") == "1") {
        const auto tri = RegularPolygon(cx, cy, r * 0.9f, 3, job.frame * 1.3f);
        c.Fill(Polygon(tri), job.hue);
        c.Fill(Outline(tri, 0.4f), Mix(job.hue, kWhite, 0.6f));
        return;
    }
    const float k = 1.0f - 0.25f * static_cast<float>(job.frame);
    c.Glow(Circle(cx, cy, r * 0.2f * k), job.hue, r * 0.35f, 1.0f);
    c.Fill(Circle(cx, cy, std::max(0.6f, r * 0.3f * k)), Mix(job.hue, kWhite, 0.7f));
}

// Wireframe cube seen turning: eight frames make one quarter turn, which looks like a full spin.
void PaintCube(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), s = Half(c) * 0.5f;
    const float a = Phase(job) * kPi / 2, tilt = 0.5f;
    float px[8], py[8];
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? s : -s, y = (i & 2) ? s : -s, z = (i & 4) ? s : -s;
        const float x1 = x * std::cos(a) - z * std::sin(a), z1 = x * std::sin(a) + z * std::cos(a);
        const float y1 = y * std::cos(tilt) - z1 * std::sin(tilt);
        px[i] = cx + x1;
        py[i] = cy + y1;
    }
    c.Glow(Circle(cx, cy, s * 0.5f), Scale(job.hue, 0.5f), s, 0.6f);
    for (int i = 0; i < 8; ++i)
        for (int b = 1; b < 8; b <<= 1)
            if (!(i & b))
                c.Fill(Segment(px[i], py[i], px[i | b], py[i | b], 0.55f), Mix(job.hue, kWhite, 0.35f));
    c.Fill(Circle(cx, cy, 1.2f), kWhite);
}

// Beam blast, long axis vertical: frames animate the flicker; layer=glow|outer give the wider layers.
void PaintBeamBlast(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c);
    const std::string layer = job.entry.Option("layer", "body");
    const int step = job.frame % 8;
    const bool first = job.frame >= static_cast<int>(job.entry.Number("firstframe", 8));
    const float pulse = 0.75f + 0.25f * std::sin(step * kPi / 4);
    const float hw = (layer == "outer" ? 0.45f : layer == "glow" ? 0.35f : 0.22f) * c.Width() * pulse;
    const float hh = c.Height() * (first ? 0.32f : 0.45f);
    const Sdf body = Ellipse(cx, cy, hw, hh);
    if (layer == "body") {
        c.Fill(body, job.hue);
        c.Fill(Ellipse(cx, cy, hw * 0.45f, hh * 0.85f), kWhite);
        if (first) c.Fill(Circle(cx, cy + hh * 0.5f, hw * 1.2f), Mix(job.hue, kWhite, 0.5f), 0.8f);
    } else {
        // Light that fades from the axis outwards, so the added layer never shows a hard edge.
        c.Glow(Ellipse(cx, cy, hw * 0.25f, hh * 0.6f), Scale(job.hue, layer == "outer" ? 0.45f : 0.8f),
               hw * 0.6f, 1.0f);
    }
}

// Rhombus tile of the screen-covering lattices.
void PaintDiamond(Canvas& c, const PaintJob& job) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const std::vector<float> d{w / 2, 0, w, h / 2, w / 2, h, 0, h / 2};
    c.Fill(Polygon(d), Scale(job.hue, 0.25f));
    c.Fill(Outline({w / 2, 1.5f, w - 2.5f, h / 2, w / 2, h - 1.5f, 2.5f, h / 2}, 0.6f), job.accent);
}

// The VovizerOrod cursor: corner=lr|ul draws one corner bracket, else the centre cross.
void PaintCursor(Canvas& c, const PaintJob& job) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const std::string corner = job.entry.Option("corner");
    if (corner == "lr") {
        NeonStroke(
            c, Union(Segment(w - 3, h / 3, w - 3, h - 3, 0.7f), Segment(w / 3, h - 3, w - 3, h - 3, 0.7f)),
            job.hue, 1.5f, 0);
    } else if (corner == "ul") {
        NeonStroke(c, Union(Segment(3, 3, 3, h * 2 / 3, 0.7f), Segment(3, 3, w * 2 / 3, 3, 0.7f)), job.hue,
                   1.5f, 0);
    } else {
        NeonStroke(c, Union(Segment(w / 2, 2, w / 2, h - 2, 0.6f), Segment(2, h / 2, w - 2, h / 2, 0.6f)),
                   job.hue, 1.5f, 0);
        c.Fill(Ring(w / 2, h / 2, w * 0.28f, 0.6f), job.accent);
    }
}

void PaintArrow(Canvas& c, const PaintJob& job) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const std::vector<float> a{1, 1, w - 1, h / 2, 1, h - 1, w * 0.35f, h / 2};
    c.Fill(Polygon(a), job.hue);
    c.Fill(Outline(a, 0.4f), Mix(job.hue, kWhite, 0.6f));
}

// Translucent panel of the HUD: a dim wash with a bright inner edge and tick marks (drawn additively).
void PaintPanel(Canvas& c, const PaintJob& job) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const std::string edge = job.entry.Option("edge", "bottom");
    c.Clear(Scale(job.hue, 0.12f));
    Sdf line;
    if (edge == "right")
        line = Segment(w - 1.5f, 0, w - 1.5f, h, 0.5f);
    else if (edge == "top")
        line = Segment(0, 1.5f, w, 1.5f, 0.5f);
    else
        line = Segment(0, h - 1.5f, w, h - 1.5f, 0.5f);
    c.Fill(line, job.hue);
    const bool alongX = edge != "right";
    const int n = static_cast<int>((alongX ? w : h) / 10);
    for (int i = 1; i < n; ++i) {
        const float p = static_cast<float>(i) * 10;
        if (alongX)
            c.Fill(Segment(p, edge == "top" ? 2.0f : h - 4, p, edge == "top" ? 4.0f : h - 2, 0.4f),
                   job.accent, 0.6f);
        else
            c.Fill(Segment(w - 4, p, w - 2, p, 0.4f), job.accent, 0.6f);
    }
}

// Outline box (gauge frames); fill=level fills it, as in the lit, half-lit and dark gauge cells.
void PaintFrameBox(Canvas& c, const PaintJob& job) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float level = std::stof(
        job.entry.ListItem("fill", job.frame).empty() ? "0" : job.entry.ListItem("fill", job.frame));
    if (level > 0)
        c.Fill(Box(w / 2, h / 2, w / 2 - 1, h / 2 - 1), Mix(Scale(job.hue, level), kWhite, level * 0.3f));
    c.Fill(Outline({0.5f, 0.5f, w - 0.5f, 0.5f, w - 0.5f, h - 0.5f, 0.5f, h - 0.5f}, 0.5f), job.accent);
}

// Lightning bolt from top to bottom, jagged differently per frame.
void PaintLightning(Canvas& c, const PaintJob& job) {
    Rand rnd(static_cast<uint32_t>(job.number) * 31u);
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    float x = w / 2, y = 0;
    while (y < h) {
        const float nx = std::clamp(x + (rnd.Unit() - 0.5f) * w * 0.5f, 3.0f, w - 3);
        const float ny = y + 6 + rnd.Unit() * 14;
        const Sdf seg = Segment(x, y, nx, ny, 0.8f);
        c.Glow(seg, Scale(job.hue, 0.6f), 3.0f, 0.8f);
        c.Fill(seg, kWhite);
        if (rnd.Unit() < 0.25f) {
            const float bx = std::clamp(nx + (rnd.Unit() - 0.5f) * w * 0.6f, 1.0f, w - 1),
                        by = ny + 10 + rnd.Unit() * 10;
            c.Fill(Segment(nx, ny, bx, by, 0.5f), job.hue);
        }
        x = nx;
        y = ny;
    }
}

// Falling streak (rain, trails): a line brightening towards its lower end.
void PaintStreak(Canvas& c, const PaintJob& job) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    for (int i = 0; i < 4; ++i) {
        const float t0 = i / 4.0f, t1 = (i + 1) / 4.0f;
        c.Fill(Segment(w / 2, h * t0 + 0.5f, w / 2, h * t1 - 0.5f, std::max(0.5f, w * 0.18f)),
               Mix(job.hue, kWhite, t1 * 0.7f), 0.4f + 0.6f * t1);
    }
}

// Chain link: an oval ring, the frames (link number) turning it a little.
void PaintLink(Canvas& c, const PaintJob& job) {
    const float cx = Cx(c), cy = Cy(c), r = Half(c);
    const Sdf ring = Rotated(
        [=](float x, float y) {
            const float e = Ellipse(cx, cy, r * 0.45f, r * 0.8f)(x, y);
            return std::fabs(e) - 1.0f;
        },
        cx, cy, job.frame * 0.3f);
    NeonStroke(c, ring, job.hue, 1.5f, 0.3f);
}

}  // namespace

VUMI_STYLE("solid", PaintSolid, true);
VUMI_STYLE("band", PaintBand, false);
VUMI_STYLE("noise", PaintNoise, false);
VUMI_STYLE("bullet", PaintBullet, false);
VUMI_STYLE("heading-bullet", PaintHeadingBullet, false);
VUMI_STYLE("beam-segment", PaintBeamSegment, false);
VUMI_STYLE("laser-head", PaintLaserHead, false);
VUMI_STYLE("flash", PaintFlash, false);
VUMI_STYLE("ring", PaintRing, false);
VUMI_STYLE("vortex", PaintVortex, false);
VUMI_STYLE("burst", PaintBurst, false);
VUMI_STYLE("spark", PaintSpark, false);
VUMI_STYLE("cube", PaintCube, false);
VUMI_STYLE("beam-blast", PaintBeamBlast, false);
VUMI_STYLE("diamond", PaintDiamond, false);
VUMI_STYLE("cursor", PaintCursor, false);
VUMI_STYLE("arrow", PaintArrow, false);
VUMI_STYLE("panel", PaintPanel, true);
VUMI_STYLE("frame-box", PaintFrameBox, false);
VUMI_STYLE("lightning", PaintLightning, false);
VUMI_STYLE("streak", PaintStreak, false);
VUMI_STYLE("link", PaintLink, false);

}  // namespace assets::art
