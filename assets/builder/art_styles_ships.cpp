// Painters of craft: the two player ships and their shots, and the wireframe enemies and bosses.
#include <algorithm>
#include <cmath>

#include "assets/builder/art_styles.h"

namespace assets::art {

namespace {

// Paints ships, shots, enemies and bosses onto a canvas, one frame per call. The ship and craft
// painters mostly start from a unit outline, let Place scale and turn it into canvas coordinates,
// and pass the points to Hull, while Line and Core add struts and a bright centre. A Look carries
// hue, accent, layer and stroke scale to these helpers, and its layer name decides how much Hull
// and Core draw. Fills come before edges and cores so that the bright parts end up on top. Phase
// gives a frame's place in its loop, from 0 up to but not including 1, so the last frame leads
// back into the first.
float Phase(const PaintJob& job) {
    return job.frames > 1 ? static_cast<float>(job.frame) / job.frames : 0.0f;
}

// Unit-shape corner lists (x, y in -1..1, y down) scaled and turned into canvas coordinates.
std::vector<float> Place(const std::vector<float>& unit, float cx, float cy, float rx, float ry,
                         float angle) {
    // Corners are scaled first and rotated second, so a turned shape keeps its proportions even
    // when rx and ry differ. With y down a positive angle turns clockwise on screen: the nose (0,
    // -1) at a quarter turn lands at (cx + ry, cy).
    std::vector<float> out(unit.size());
    const float c = std::cos(angle), s = std::sin(angle);
    for (size_t i = 0; i + 1 < unit.size(); i += 2) {
        const float x = unit[i] * rx, y = unit[i + 1] * ry;
        out[i] = cx + x * c - y * s;
        out[i + 1] = cy + x * s + y * c;
    }
    return out;
}

// How one layer of a craft is drawn: body (dim fill, neon edge), glow (soft halo only, for additive
// drawing), overlay (bright edge only) or after (a faint edge for after-images).
struct Look {
    Colour hue, accent;
    std::string layer;
    float scale;  // stroke widths grow with the craft
};

// Glow and after return early. Body adds a dim fill and then falls through to the two edge
// strokes, which are all that overlay gets; any other layer name is drawn like overlay.
void Hull(Canvas& c, const std::vector<float>& pts, const Look& look) {
    const float w = 0.55f * look.scale;
    if (look.layer == "glow") {
        // A halo along the edges and a faint wash inside: added over the body it makes the outline burn.
        c.Fill(Polygon(pts), Scale(look.hue, 0.18f));
        c.Glow(Outline(pts, w), Scale(look.hue, 0.75f), 2.0f * look.scale, 0.9f);
        return;
    }
    if (look.layer == "after") {
        c.Fill(Outline(pts, w), Scale(look.hue, 0.55f));
        return;
    }
    if (look.layer == "body") c.Fill(Polygon(pts), Scale(look.hue, 0.22f));
    c.Fill(Outline(pts, w), look.hue);
    // A thinner, whiter stroke on the same outline, drawn last so that the edge looks hot in the
    // middle and keeps its hue at the sides.
    c.Fill(Outline(pts, w * 0.4f), Mix(look.hue, kWhite, 0.55f), 0.8f);
}

// The after layer gets no core at all, and the glow layer gets only the halo, so the solid disc is
// not added a second time over the body's own. Callers can therefore call this for every layer
// without testing.
void Core(Canvas& c, float x, float y, float r, const Look& look) {
    if (look.layer == "after") return;
    c.Glow(Circle(x, y, r * 0.5f), look.accent, r, look.layer == "glow" ? 1.0f : 0.6f);
    if (look.layer != "glow") c.Fill(Circle(x, y, r * 0.6f), Mix(look.accent, kWhite, 0.6f));
}

// Unlike Hull and Core this does not look at the layer, so struts show in glow and after pictures
// too. k dims the colour, not the width.
void Line(Canvas& c, float x0, float y0, float x1, float y1, const Look& look, float k = 1.0f) {
    c.Fill(Segment(x0, y0, x1, y1, 0.5f * look.scale), Scale(Mix(look.hue, kWhite, 0.3f), k));
}

const std::vector<float> kRazid{0,     -1,     0.28f, -0.1f,  0.95f, 0.55f,  0.35f, 0.5f,   0.18f,
                                0.85f, -0.18f, 0.85f, -0.35f, 0.5f,  -0.95f, 0.55f, -0.28f, -0.1f};
const std::vector<float> kVidoz{-0.2f, -0.2f, -0.55f, -1,    -0.7f, -0.1f, -0.95f, 0.6f,
                                -0.3f, 0.8f,  0,      0.55f, 0.3f,  0.8f,  0.95f,  0.6f,
                                0.7f,  -0.1f, 0.55f,  -1,    0.2f,  -0.2f, 0,      -0.5f};

// Player ship: model=razid|vidoz; numbers alternate body (even frame) and glow (odd), five bank columns.
void PaintShip(Canvas& c, const PaintJob& job) {
    const float cx = c.Width() / 2.0f, cy = c.Height() / 2.0f, r = c.Width() / 2.0f - 1;
    // Without column= two neighbouring frames share a bank column, the even one body and the odd
    // one glow: frame 5 gives 5 / 2 = 2, the level column, drawn as glow. An explicit layer=
    // switches the alternation off but leaves this frame-to-column rule as it is.
    const int column = static_cast<int>(job.entry.Number("column", static_cast<float>((job.frame / 2) % 5)));
    const bool glow =
        job.entry.Option("layer") == "glow" || (job.entry.Option("layer").empty() && job.frame % 2 == 1);
    // Maps columns 0..4 to -1..1, with column 2 flying level.
    const float bank = (column - 2) / 2.0f;
    const bool vidoz = job.entry.Option("model") == "vidoz";
    std::vector<float> unit = vidoz ? kVidoz : kRazid;
    for (size_t i = 0; i + 1 < unit.size(); i += 2) {
        // Banking: the hull narrows and the wing on the turning side drops back.
        unit[i] *= 1.0f - 0.3f * std::fabs(bank);
        // Uses the x already narrowed on the line before, so the order of the two matters. At bank
        // 1 a wing tip at (0.95, 0.55) becomes x = 0.665 and y = 0.55 + 0.166 = 0.716, while the
        // opposite tip rises to 0.384.
        unit[i + 1] += unit[i] * bank * 0.25f;
    }
    Look look{job.hue, job.accent, glow ? "glow" : "body", std::max(1.0f, r / 12.0f)};
    const auto pts = Place(unit, cx, cy, r, r, 0);
    Hull(c, pts, look);
    // The glow picture ends with the engine flame; the spine and the cockpit belong to the body
    // only, otherwise they would be added twice when the glow is laid over it.
    if (glow) {
        // Engine flames under the hull.
        c.Glow(Circle(cx, cy + r * 0.75f, r * 0.12f), job.accent, r * 0.25f, 1.0f);
        return;
    }
    Line(c, cx, cy - r * 0.7f, cx, cy + r * 0.5f, look, 0.8f);
    c.Fill(Ellipse(cx + bank * r * 0.1f, cy - r * 0.05f, r * 0.14f, r * 0.22f),
           Mix(job.accent, kWhite, 0.5f));
}

// Player shot: a slim bolt turned to its variant's heading (angles= list of game angles).
void PaintShot(Canvas& c, const PaintJob& job) {
    const float cx = c.Width() / 2.0f, cy = c.Height() / 2.0f;
    // Each frame is one heading. std::stof throws when the list item does not start with a number,
    // so a bad or empty angle stops the painter instead of drawing a wrong shot.
    const float a = GameAngle(std::stof(job.entry.ListItem("angles", job.frame)));
    const float len = std::max(c.Width(), c.Height()) * 0.42f, w = c.Width() * 0.16f;
    const float dx = std::cos(a), dy = std::sin(a);
    // The tail reaches the full len behind the centre and the head only 0.8 of it. The white
    // streak drawn last is shorter and thinner, which leaves a rim of hue around it.
    const Sdf bolt = Segment(cx - dx * len, cy - dy * len, cx + dx * len * 0.8f, cy + dy * len * 0.8f, w);
    c.Glow(bolt, Scale(job.hue, 0.6f), 1.5f, 0.8f);
    c.Fill(bolt, job.hue);
    c.Fill(Segment(cx - dx * len * 0.5f, cy - dy * len * 0.5f, cx + dx * len * 0.7f, cy + dy * len * 0.7f,
                   w * 0.45f),
           kWhite);
}

// Enemy and boss parts. shape= the outline family; layer= body|glow|overlay|after; anim=spin|pulse|none;
// turn= fixed turn in game steps; sides= corners for polygon families.
void PaintCraft(Canvas& c, const PaintJob& job) {
    const CatalogueEntry& e = job.entry;
    const float cx = c.Width() / 2.0f, cy = c.Height() / 2.0f;
    const float rx = c.Width() / 2.0f - 1.5f, ry = c.Height() / 2.0f - 1.5f, r = std::min(rx, ry);
    const std::string shape = e.Option("shape", "diamond");
    const std::string anim = e.Option("anim", "spin");
    const int sides = static_cast<int>(e.Number("sides", 6));
    const float t = Phase(job);
    float turn = GameAngle(e.Number("turn", 0));
    float k = 1.0f;
    // A spin turns the shape by one step of its own symmetry over the frames, so the loop has no jump.
    const int symmetry = shape == "diamond" || shape == "crab" || shape == "saucer" ? 2
                         : shape == "polygon" || shape == "star" || shape == "blades" || shape == "ringed"
                             ? sides
                             : 1;
    // With 6 sides and 8 frames the whole loop covers 60 degrees, 7.5 per frame. The max keeps
    // sides=0 from dividing by zero.
    if (anim == "spin") turn += t * 2 * kPi / std::max(1, symmetry);
    // k swings between 1 at the first frame and 0.72 half way through the loop (0.86 plus or minus
    // 0.14), so a pulse only shrinks the shape and never pushes it past the canvas margin.
    if (anim == "pulse") k = 0.86f + 0.14f * std::cos(t * 2 * kPi);
    const Look look{job.hue, job.accent,
                    e.ListItem("layer", job.frame).empty() ? "body" : e.ListItem("layer", job.frame),
                    std::max(1.0f, r / 14.0f)};
    // R already contains the pulse. Branches that place points with plain rx and ry keep their
    // size under anim=pulse, and those that do not use turn stay upright under anim=spin.
    const float R = r * k;

    if (shape == "polygon") {  // nested polygons with spokes
        const auto outer = RegularPolygon(cx, cy, R, sides, turn - kPi / 2);
        Hull(c, outer, look);
        // The inner polygon turns against the outer one and starts half a corner step away, 30
        // degrees for 6 sides, so its corners face the middles of the outer edges at rest.
        const auto inner = RegularPolygon(cx, cy, R * 0.5f, sides, -turn - kPi / 2 + kPi / sides);
        // In the body layer the inner polygon is drawn as overlay, so the dim fill is not laid
        // down twice in the middle.
        Hull(c, inner,
             Look{look.hue, look.accent, look.layer == "body" ? "overlay" : look.layer, look.scale});
        for (size_t i = 0; i + 1 < outer.size(); i += 2) Line(c, outer[i], outer[i + 1], cx, cy, look, 0.35f);
        if (e.Option("detail") == "1") {
            // Large bodies: gun turrets on the corners and a ring of lights that runs round with the frames.
            for (size_t i = 0; i + 1 < outer.size(); i += 2) {
                c.Fill(Circle(outer[i], outer[i + 1], R * 0.07f), Scale(look.hue, 0.3f));
                c.Fill(Ring(outer[i], outer[i + 1], R * 0.07f, 0.5f * look.scale),
                       Mix(look.hue, kWhite, 0.4f));
            }
            for (int i = 0; i < 2 * sides; ++i) {
                const float a = -turn * 2 + kPi * i / sides;
                // One light in four is white, and the white ones step back one index per frame: 0,
                // 4, 8 in frame 0, then 3, 7, 11 in frame 1 for the 12 lights of a hexagon. The
                // ring itself also turns, at twice the speed of the outline and against it.
                const bool lit = (i + job.frame) % 4 == 0;
                c.Fill(Circle(cx + std::cos(a) * R * 0.72f, cy + std::sin(a) * R * 0.72f, R * 0.035f + 0.3f),
                       lit ? kWhite : Scale(look.accent, 0.6f));
            }
        }
        Core(c, cx, cy, R * 0.2f, look);
    } else if (shape == "diamond") {
        const auto pts = Place({0, -1, 0.7f, 0, 0, 1, -0.7f, 0}, cx, cy, R, R, turn);
        Hull(c, pts, look);
        // The corners come in the order top, right, bottom, left, so points 0 and 2 make one
        // diagonal and 1 and 3 the other. Reordering the list above would break both lines.
        Line(c, pts[0], pts[1], pts[4], pts[5], look, 0.5f);
        Line(c, pts[2], pts[3], pts[6], pts[7], look, 0.5f);
        Core(c, cx, cy, R * 0.22f, look);
    } else if (shape == "star") {
        std::vector<float> pts;
        for (int i = 0; i < 2 * sides; ++i) {
            // Even corners are tips at full radius and odd ones notches at 0.42, so 5 sides give
            // 10 corners set 36 degrees apart.
            const float a = turn - kPi / 2 + kPi * i / sides, rr = (i % 2 ? 0.42f : 1.0f);
            pts.push_back(cx + std::cos(a) * R * rr);
            pts.push_back(cy + std::sin(a) * R * rr);
        }
        Hull(c, pts, look);
        Core(c, cx, cy, R * 0.25f, look);
    } else if (shape == "dart" || shape == "arrow") {  // nose up
        const std::vector<float> unit =
            shape == "dart"
                ? std::vector<float>{0, -1, 0.45f, 0.75f, 0, 0.4f, -0.45f, 0.75f}
                : std::vector<float>{0, -1, 0.9f, 0.6f, 0.3f, 0.35f, 0, 0.9f, -0.3f, 0.35f, -0.9f, 0.6f};
        const auto pts = Place(unit, cx, cy, rx * k, ry * k, turn);
        Hull(c, pts, look);
        // This is Place's rotation worked out for the point 0.1 R behind the centre, so the core
        // stays towards the tail whatever the turn.
        Core(c, cx + std::sin(turn) * -R * 0.1f, cy + std::cos(turn) * R * 0.1f, R * 0.16f, look);
    } else if (shape == "saucer") {
        const float tilt = 0.42f;
        const Sdf disc = Ellipse(cx, cy + R * 0.1f, R, R * tilt);
        if (look.layer == "glow")
            c.Glow(disc, Scale(look.hue, 0.7f), 2.0f * look.scale, 0.9f);
        else if (look.layer == "body")
            c.Fill(disc, Scale(look.hue, 0.22f));
        // Taking the absolute distance turns the solid disc into a band along its rim, 0.6 to
        // either side. The same trick draws the edges of the orbit, pod and eye below.
        c.Fill([disc](float x, float y) { return std::fabs(disc(x, y)) - 0.6f; }, look.hue);
        c.Fill(Ellipse(cx, cy - R * 0.12f, R * 0.38f, R * 0.3f), Scale(look.accent, 0.8f));
        for (int i = 0; i < 6; ++i) {  // running lights that travel round the rim
            // A spin gives the saucer half a turn per loop, which tripled is 540 degrees, or nine
            // steps of the 60 degrees between lights, so the loop closes.
            const float a = turn * 3 + 2 * kPi * i / 6;
            // With y down a negative sine is the upper, far side of the rim, where the lights
            // would be hidden.
            if (std::sin(a) < 0) continue;
            c.Fill(Circle(cx + std::cos(a) * R * 0.8f, cy + R * 0.1f + std::sin(a) * R * tilt * 0.8f, 0.9f),
                   kWhite);
        }
    } else if (shape == "orb") {  // sphere with a tilted orbit ring
        const Sdf ball = Circle(cx, cy, R * 0.55f);
        // An overlay shows only the orbit and the core, so the ball of the layer beneath it is not
        // painted over.
        if (look.layer != "overlay") {
            c.Glow(ball, Scale(look.hue, 0.5f), 2.0f * look.scale, 0.7f);
            if (look.layer == "body") c.Fill(ball, Scale(look.hue, 0.3f));
            c.Fill(Ring(cx, cy, R * 0.55f, 0.55f * look.scale), look.hue);
        }
        const Sdf orbit = Rotated(
            [=](float x, float y) {
                return std::fabs(Ellipse(cx, cy, R, R * 0.3f)(x, y)) - 0.55f * look.scale;
            },
            cx, cy, turn + 0.5f);
        c.Fill(orbit, Mix(look.accent, kWhite, 0.3f));
        Core(c, cx, cy, R * 0.2f, look);
    } else if (shape == "blades") {  // spinning blades round a hub
        for (int i = 0; i < sides; ++i) {
            const float a = turn + 2 * kPi * i / sides;
            const auto blade = Place({0, -0.15f, 1, -0.3f, 0.95f, 0.2f, 0, 0.15f}, cx, cy, R, R, a);
            Hull(c, blade, look);
        }
        Core(c, cx, cy, R * 0.25f, look);
    } else if (shape == "crab") {  // wide body with two claws
        const auto body = Place({-0.5f, -0.4f, 0.5f, -0.4f, 0.7f, 0.2f, 0.3f, 0.6f, -0.3f, 0.6f, -0.7f, 0.2f},
                                cx, cy, rx * k, ry * k, turn);
        Hull(c, body, look);
        // open runs from -0.05 to 0.45 over the loop, whatever anim says. It moves the claw's
        // inner corner between 0.80 and 0.30 from the middle line, which is what makes the claws
        // snap.
        const float open = 0.2f + 0.25f * std::sin(t * 2 * kPi);
        for (int s = -1; s <= 1; s += 2) {
            const auto claw =
                Place({s * 0.55f, -0.35f, s * (0.95f + open * 0.1f), -0.95f, s * (0.75f - open), -0.55f}, cx,
                      cy, rx, ry, turn);
            Hull(c, claw, look);
        }
        Core(c, cx, cy, R * 0.18f, look);
    } else if (shape == "gunship") {  // wide hull, swept wings, twin engines
        const auto hull =
            Place({0,    -0.9f, 0.25f, -0.35f, 1,    0.25f,  0.85f, 0.5f, 0.25f, 0.4f,   0.2f,
                   0.9f, -0.2f, 0.9f,  -0.25f, 0.4f, -0.85f, 0.5f,  -1,   0.25f, -0.25f, -0.35f},
                  cx, cy, rx * k, ry * k, turn);
        Hull(c, hull, look);
        Line(c, cx - rx * 0.6f, cy + ry * 0.2f, cx + rx * 0.6f, cy + ry * 0.2f, look, 0.5f);
        Core(c, cx, cy - ry * 0.1f, R * 0.16f, look);
        // Core skips after-images by itself, but these halos are drawn directly and need their own
        // test.
        if (look.layer != "after") {
            c.Glow(Circle(cx - rx * 0.15f, cy + ry * 0.88f, 1), look.accent, R * 0.12f, 1);
            c.Glow(Circle(cx + rx * 0.15f, cy + ry * 0.88f, 1), look.accent, R * 0.12f, 1);
        }
    } else if (shape == "pod") {  // gun pod: capsule with a barrel
        const Sdf capsule = Box(cx, cy, rx * 0.6f, ry * 0.8f, rx * 0.5f);
        if (look.layer == "body") c.Fill(capsule, Scale(look.hue, 0.25f));
        if (look.layer == "glow") c.Glow(capsule, Scale(look.hue, 0.7f), 2.0f, 0.9f);
        c.Fill([capsule, look](float x, float y) { return std::fabs(capsule(x, y)) - 0.55f * look.scale; },
               look.hue);
        c.Fill(Segment(cx, cy + ry * 0.2f, cx, cy + ry, 0.9f * look.scale), Mix(look.hue, kWhite, 0.4f));
        Core(c, cx, cy - ry * 0.3f, rx * 0.3f, look);
    } else if (shape == "eye") {  // almond eye with an iris looking down
        const Sdf lid = [=](float x, float y) {
            // The larger of two distances is the overlap of both circles. Centres 0.9 R above and
            // below with a radius of 1.3 R leave a lens 0.4 R high each way and about 0.94 R wide
            // each way.
            return std::max(Circle(cx, cy - R * 0.9f, R * 1.3f)(x, y),
                            Circle(cx, cy + R * 0.9f, R * 1.3f)(x, y));
        };
        if (look.layer == "body") c.Fill(lid, Scale(look.hue, 0.25f));
        c.Fill([lid, look](float x, float y) { return std::fabs(lid(x, y)) - 0.6f * look.scale; }, look.hue);
        const float iy = cy + R * 0.1f;
        // R already holds the pulse and k applies it again, so at the low point the iris is 0.72 *
        // 0.72 = 0.52 of its full size while the lid is at 0.72.
        c.Fill(Ring(cx, iy, R * 0.35f * k, 0.6f * look.scale), look.accent);
        Core(c, cx, iy, R * 0.18f, look);
    } else if (shape == "ringed") {  // dashed rings round a core (boss layers, glows)
        for (int i = 0; i < 3; ++i) {
            const float rr = R * (1.0f - 0.28f * i);
            const int dashes = sides + 2 * i;
            // The rings turn at 1, 1.5 and 2 times the base turn, the middle one backwards. Each
            // dash fills 60 percent of its step and is a straight chord, not an arc.
            const float tt = (i % 2 ? -turn : turn) * (1 + i * 0.5f);
            for (int d = 0; d < dashes; ++d) {
                const float a0 = tt + 2 * kPi * d / dashes, a1 = a0 + 2 * kPi / dashes * 0.6f;
                Line(c, cx + std::cos(a0) * rr, cy + std::sin(a0) * rr, cx + std::cos(a1) * rr,
                     cy + std::sin(a1) * rr, look, 1.0f - 0.2f * i);
            }
        }
        Core(c, cx, cy, R * 0.2f, look);
    } else if (shape == "shell") {  // a half shell: side=left|right
        const float s = e.Option("side") == "left" ? -1.0f : 1.0f;
        std::vector<float> pts;
        for (int i = 0; i <= 10; ++i) {
            const float a = -kPi / 2 + kPi * i / 10;
            pts.push_back(cx + s * std::cos(a) * rx);
            pts.push_back(cy + std::sin(a) * ry);
        }
        // The inner arc is walked back from bottom to top so that the 22 points form one closed
        // band; walked in the same direction as the outer arc, the outline would cross itself.
        for (int i = 10; i >= 0; --i) {
            const float a = -kPi / 2 + kPi * i / 10;
            pts.push_back(cx + s * std::cos(a) * rx * 0.72f);
            pts.push_back(cy + std::sin(a) * ry * 0.78f);
        }
        Hull(c, pts, look);
        for (int i = 1; i < 5; ++i) {
            // Four ribs at -54, -18, 18 and 54 degrees; the end angles are left out because the
            // band closes there.
            const float a = -kPi / 2 + kPi * i / 5;
            Line(c, cx + s * std::cos(a) * rx * 0.74f, cy + std::sin(a) * ry * 0.8f,
                 cx + s * std::cos(a) * rx * 0.98f, cy + std::sin(a) * ry * 0.98f, look, 0.7f);
        }
    } else if (shape == "plates") {  // layered hull plate: a wide swept wing with panel lines
        const float lift = e.Number("lift", 0.0f);
        // lift moves only the two outer tips, and y grows downwards, so a positive value raises
        // them.
        const auto pts = Place({-1, 0.1f - lift, -0.55f, -0.55f, 0.55f, -0.55f, 1, 0.1f - lift, 0.6f, 0.55f,
                                0.15f, 0.3f, -0.15f, 0.3f, -0.6f, 0.55f},
                               cx, cy, rx, ry, 0);
        Hull(c, pts, look);
        for (int i = 1; i < 6; ++i) {
            const float x = -0.8f + 0.32f * i;
            Line(c, cx + x * rx, cy - ry * 0.45f, cx + x * rx * 1.1f, cy + ry * 0.3f, look, 0.4f);
        }
        Core(c, cx, cy - ry * 0.1f, std::min(rx, ry) * 0.12f, look);
    } else if (shape == "mobius") {  // a twisted band: the frames slide its twist along
        for (int i = 0; i < 48; ++i) {
            const float a0 = 2 * kPi * i / 48, a1 = 2 * kPi * (i + 1) / 48;
            // The half angle makes the band's half width change sign after one round, so the upper
            // edge runs on into the lower one. The frames add up to half a turn of phase, which
            // only swaps the two edges, and since both are drawn the loop closes.
            const float w0 = std::cos(a0 / 2 + t * kPi), w1 = std::cos(a1 / 2 + t * kPi);
            const float x0 = cx + std::cos(a0) * R * 0.75f, y0 = cy + std::sin(a0) * R * 0.5f;
            const float x1 = cx + std::cos(a1) * R * 0.75f, y1 = cy + std::sin(a1) * R * 0.5f;
            Line(c, x0, y0 - w0 * R * 0.25f, x1, y1 - w1 * R * 0.25f, look, 0.6f + 0.4f * std::fabs(w0));
            Line(c, x0, y0 + w0 * R * 0.25f, x1, y1 + w1 * R * 0.25f, look, 0.6f + 0.4f * std::fabs(w0));
        }
        Core(c, cx, cy, R * 0.18f, look);
    } else if (shape == "angel") {  // the final form: tall figure with a halo and folded wings
        const auto body =
            Place({0, -0.75f, 0.3f, -0.4f, 0.45f, 0.3f, 0.15f, 1, -0.15f, 1, -0.45f, 0.3f, -0.3f, -0.4f}, cx,
                  cy, rx, ry, 0);
        Hull(c, body, look);
        c.Fill(Ring(cx, cy - ry * 0.78f, rx * 0.45f * k, 0.6f), Mix(look.accent, kWhite, 0.3f));
        for (int s = -1; s <= 1; s += 2)
            Hull(c,
                 Place({s * 0.35f, -0.35f, s * 1.0f, -0.9f + 0.2f * std::sin(t * 2 * kPi), s * 0.85f, 0.2f},
                       cx, cy, rx, ry, 0),
                 look);
        Core(c, cx, cy - ry * 0.2f, rx * 0.22f, look);
    } else if (shape == "segment") {  // a long wing segment, long axis along x
        const auto pts =
            Place({-1, 0, -0.7f, -0.8f, 0.8f, -0.5f, 1, 0, 0.8f, 0.5f, -0.7f, 0.8f}, cx, cy, rx, ry, 0);
        Hull(c, pts, look);
        Core(c, cx + rx * 0.5f, cy, ry * 0.5f, look);
    } else if (shape == "quarter") {  // one piece of a body that assembles from four: piece=0..3
        const int piece = static_cast<int>(e.Number("piece", static_cast<float>(job.frame % 4)));
        // The low bit of piece picks left or right and the next one top or bottom: 0 is upper
        // left, 1 upper right, 2 lower left, 3 lower right. All four share the canvas centre, so
        // they fit together when drawn at one position, with a narrow seam left by the 0.08
        // offsets.
        const float sx = piece % 2 ? 1.0f : -1.0f, sy = piece / 2 ? 1.0f : -1.0f;
        const auto pts =
            Place({0.08f * sx, 0.08f * sy, 0.9f * sx, 0.15f * sy, 0.6f * sx, 0.9f * sy, 0.1f * sx, 0.7f * sy},
                  cx, cy, rx, ry, 0);
        Hull(c, pts, look);
    } else {  // "bolt": a plain capsule, also the fallback
        // Layer, turn and pulse have no effect here, so a misspelt shape= shows up as a plain
        // upright capsule and raises no error.
        const Sdf cap = Box(cx, cy, rx * 0.5f, ry * 0.9f, rx * 0.5f);
        c.Fill(cap, look.hue);
        c.Fill(Box(cx, cy, rx * 0.2f, ry * 0.6f, rx * 0.2f), kWhite);
    }
}

}  // namespace

VUMI_STYLE("ship", PaintShip, false);
VUMI_STYLE("shot", PaintShot, false);
VUMI_STYLE("craft", PaintCraft, false);

}  // namespace assets::art
