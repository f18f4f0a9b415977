// Painters of lettering: the fonts the game sets its numbers and texts in, and the text pictures.
#include <algorithm>
#include <string>

#include "assets/builder/art_fonts.h"
#include "assets/builder/art_styles.h"

namespace assets::art {

namespace {

// Character order of the two 45-glyph fonts: any other character, digits, capitals, then marks.
constexpr char kGameFontOrder[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/,.()_<>";

// Marks of the 45-glyph fonts drawn on seven rows of their own rather than a stretched 5 x 5 one,
// 7 x 7 with the cell's first column free: a "<" that spans the letter height (stretched it reads as
// a narrow angle quote), and in the slot of ">" the delete key of the login grid, the only place
// that glyph shows.
const char* TallMark(int index) {
    static const char kLess[] =
        ".....#."
        "....#.."
        "...#..."
        "..#...."
        "...#..."
        "....#.."
        ".....#.";
    static const char kDelete[] =
        "..#####"
        ".#....#"
        "#.#.#.#"
        "#..#..#"
        "#.#.#.#"
        ".#....#"
        "..#####";
    const char ch = kGameFontOrder[index];
    return ch == '<' ? kLess : ch == '>' ? kDelete : nullptr;
}

void PaintFiller(Canvas& c, const PaintJob& job) {
    c.Fill(Box(c.Width() / 2.0f, c.Height() / 2.0f, 1.0f, 1.0f), Scale(job.hue, 0.35f));
}

// set=game (45-glyph font drawn 5 x 7), small (3 x 5), console (5 x 5 ASCII), kana (placeholders).
// offset= first character index in the font order; reverse=1 counts the digits down.
void PaintGlyph(Canvas& c, const PaintJob& job) {
    const std::string set = job.entry.Option("set", "game");
    const int offset = static_cast<int>(job.entry.Number("offset", 0));
    const int index =
        job.entry.Option("reverse") == "1" ? offset + job.frames - 1 - job.frame : offset + job.frame;
    const int x0 = static_cast<int>(job.entry.Number("x", 0));
    if (set == "console") {
        const char ch = static_cast<char>(0x20 + index);
        DrawText5(c, std::string(1, ch), x0, 0, kWhite);
        return;
    }
    if (set == "ascii") {
        DrawText5(c, std::string(1, static_cast<char>(0x20 + index)), x0, 0, Mix(job.hue, kWhite, 0.5f));
        return;
    }
    if (set == "kana") {
        // Simple stroke marks standing in for half-width kana: each code gets its own two or three strokes.
        Rand rnd(static_cast<uint32_t>(index) * 7919u + 17u);
        static const int strokes[8][4] = {{0, 0, 4, 0}, {2, 0, 2, 4}, {4, 0, 1, 4}, {0, 2, 4, 2},
                                          {0, 1, 3, 4}, {4, 1, 4, 4}, {1, 0, 0, 3}, {0, 4, 4, 4}};
        const int n = 2 + rnd.Below(2);
        for (int s = 0; s < n; ++s) {
            const int* k = strokes[rnd.Below(8)];
            const int steps = std::max(std::abs(k[2] - k[0]), std::abs(k[3] - k[1]));
            for (int t = 0; t <= steps; ++t)
                c.Pixel(k[0] + (k[2] - k[0]) * t / std::max(steps, 1),
                        k[1] + (k[3] - k[1]) * t / std::max(steps, 1), kWhite);
        }
        return;
    }
    if (index < 0 || index >= static_cast<int>(sizeof(kGameFontOrder) - 1)) return;
    const std::string ch(1, kGameFontOrder[index]);
    const int y0 = static_cast<int>(job.entry.Number("y", 0));
    if (set == "small") {
        DrawText5(c, ch, x0, y0, Mix(job.hue, kWhite, 0.45f), 1, true);
        return;
    }
    // Seven rows, lit from above: white at the top fading into the set's hue.
    Canvas ink(c.Width(), c.Height());
    if (const char* rows = TallMark(index)) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (rows[y * 7 + x] == '#') ink.Pixel(x0 - 1 + x, y0 + y, kWhite);
    } else {
        DrawText5(ink, ch, x0, y0, kWhite, 1, false, 1);
    }
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (ink.AlphaAt(x, y) > 0.5f)
                c.Pixel(x, y, Mix(Mix(job.hue, kWhite, 0.7f), job.hue, static_cast<float>(y - y0) / 7.0f));
}

void DrawFramed(Canvas& c, const PaintJob& job, const std::string& frame) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    if (frame == "plate") {
        c.Fill(Box(w / 2, h / 2, w / 2 - 0.5f, h / 2 - 0.5f, 2.0f), Scale(job.accent, 0.18f));
        c.Fill(Outline({1.0f, 1.0f, w - 1.0f, 1.0f, w - 1.0f, h - 1.0f, 1.0f, h - 1.0f}, 0.5f),
               Mix(job.accent, kWhite, 0.2f));
        c.Fill(Box(3.0f, h / 2, 1.0f, h / 2 - 3.0f), job.accent);
        c.Fill(Box(w - 3.0f, h / 2, 1.0f, h / 2 - 3.0f), job.accent);
    } else if (frame == "bar") {
        c.Fill(Box(w / 2, h / 2, w / 2, h / 2), Scale(job.accent, 0.12f));
        c.Fill(Segment(0, h - 1.0f, w, h - 1.0f, 0.5f), job.accent);
        c.Fill(Segment(0, 0.5f, w * 0.3f, 0.5f, 0.5f), Scale(job.accent, 0.7f));
    } else if (frame == "underline") {
        c.Fill(Segment(2, h - 1.5f, w - 2, h - 1.5f, 0.5f), Scale(job.accent, 0.8f));
    } else if (frame == "bracket") {
        c.Fill(Outline({2.0f, 1.0f, 1.0f, 1.0f, 1.0f, h - 2.0f, 2.0f, h - 2.0f}, 0.5f), job.accent);
        c.Fill(Outline({w - 3.0f, 1.0f, w - 2.0f, 1.0f, w - 2.0f, h - 2.0f, w - 3.0f, h - 2.0f}, 0.5f),
               job.accent);
    }
}

// text= the words (a '|' list gives one per number), scale=, small=1, tall=1,
// frame=plate|bar|underline|bracket, align=left|centre, badge=1 (a square mark at the left, achievement
// rows), dim=1 (unearned look), vertical=1 (letters stacked, pitch= apart; shadow=0 without their shadow).
void PaintText(Canvas& c, const PaintJob& job) {
    const CatalogueEntry& e = job.entry;
    const std::string text = e.ListItem("text", job.frame);
    const int scale = static_cast<int>(e.Number("scale", 1));
    const bool small = e.Option("small") == "1";
    const bool tall = e.Option("tall") == "1";
    const bool dim = e.Option("dim") == "1";
    DrawFramed(c, job, e.Option("frame", "none"));
    int left = 0;
    if (e.Option("badge") == "1") {
        const float s = c.Height() / 2.0f;
        c.Fill(Rotated(Box(s + 2, s, s * 0.55f, s * 0.55f), s + 2, s, kPi / 4),
               dim ? Scale(job.hue, 0.3f) : job.accent);
        if (!dim) c.Fill(Circle(s + 2, s, s * 0.3f), kWhite);
        left = static_cast<int>(2 * s + 4);
    }
    if (e.Option("vertical") == "1") {
        // Letters stacked top to bottom, for the tall side pictures.
        const int pitch = static_cast<int>(e.Number("pitch", 8)) * scale;
        const int x = (c.Width() - 5 * scale) / 2;
        int y = (c.Height() - static_cast<int>(text.size()) * pitch) / 2;
        // shadow=0 leaves the shadow out: a picture the game shrinks keeps, of two neighbouring
        // pixels, the left one, and a shadow pixel beside a stroke would then take its place.
        const bool shadow = e.Option("shadow", "1") != "0";
        for (char ch : text) {
            if (shadow)
                DrawText5(c, std::string(1, ch), x + 1, y + 1, Scale(job.hue, 0.35f), scale, small,
                          tall ? 1 : 0);
            DrawText5(c, std::string(1, ch), x, y, dim ? Scale(job.hue, 0.45f) : Mix(job.hue, kWhite, 0.55f),
                      scale, small, tall ? 1 : 0);
            y += pitch;
        }
        return;
    }
    if (e.Option("sweep") == "1") {
        // A light bar that crosses the picture, one step per frame.
        const float x = (static_cast<float>(job.frame) + 0.5f) / job.frames * c.Width();
        c.Glow(Segment(x, 0, x - 4, static_cast<float>(c.Height()), 0.5f), job.accent, 3.0f, 0.8f);
    }
    const int advance = (small ? 4 : 6) * scale;
    const int tw = static_cast<int>(text.size()) * advance - scale;
    const int th = (tall ? 7 : 5) * scale;
    int x = e.Option("align") == "left" ? left + 4 : left + (c.Width() - left - tw) / 2;
    const int y = (c.Height() - th + (e.Option("frame") == "underline" ? -1 : 0)) / 2;
    x = std::max(x, 0);
    const bool dark = e.Option("dark") == "1";  // for texts laid over white
    const Colour ink = dark  ? Scale(job.hue, 0.55f)
                       : dim ? Scale(job.hue, 0.45f)
                             : Mix(job.hue, kWhite, 0.55f);
    // A one-pixel shadow in the hue keeps light letters readable over bright backgrounds.
    if (!dark) DrawText5(c, text, x + 1, y + 1, Scale(job.hue, 0.35f), scale, small, tall ? 1 : 0);
    DrawText5(c, text, x, y, ink, scale, small, tall ? 1 : 0);
}

}  // namespace

VUMI_STYLE("filler", PaintFiller, false);
VUMI_STYLE("glyph", PaintGlyph, false);
VUMI_STYLE("text", PaintText, false);

}  // namespace assets::art
