// Words drawn together with bars, beams, bands and frames must stay readable: each scene's text is
// composed with the pictures over and under it, through the shipped blend tables and the game's
// own display list, at the frames where the effect is brightest, and the letters are measured
// against what lies right behind them (luminance ratio as the web accessibility guidelines
// compute it). A word the game scales must keep its letters at every size it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "assets/builder/palette.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/rop.h"
#include "orlix/tables.h"
#include "platform/backend.h"
#include "tests/assets/test_sound_paths.h"

namespace {

// One picture or text of a composed frame; `text` marks the words being judged.
struct Layer {
    int x = 0, y = 0;
    int scaleX = 256, scaleY = 256;
    int pattern = 0;
    int rop = -1;  // -1: drawn without a blend table
    int priority = 256;
    const char* string = nullptr;  // drawn with the font `pattern` when set
    bool text = false;
};

Layer Pic(int x, int y, int pattern, int rop, int priority = 256, int sx = 256, int sy = 256) {
    return {x, y, sx, sy, pattern, rop, priority, nullptr, false};
}
Layer Words(int x, int y, int pattern, int rop, int priority = 256, int sx = 256, int sy = 256) {
    return {x, y, sx, sy, pattern, rop, priority, nullptr, true};
}
Layer String(int x, int y, const char* s, int font, int rop, int priority, bool text = true) {
    return {x, y, 256, 256, font, rop, priority, s, text};
}

using Frame = std::vector<Layer>;

struct Case {
    const char* name;
    // The frames of the effect to judge; every one must pass.
    std::function<std::vector<Frame>()> frames;
};

// Relative luminance of an sRGB colour.
double Luminance(const plat::Rgb& c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double Ratio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

constexpr const char* kRopFiles[24] = {
    "10.ROP",  "20.ROP",  "30.ROP",   "40.ROP",   "50.ROP",   "60.ROP",    "70.ROP",       "80.ROP",
    "90.ROP",  "10A.ROP", "20A.ROP",  "30A.ROP",  "40A.ROP",  "50A.ROP",   "60A.ROP",      "70A.ROP",
    "80A.ROP", "90A.ROP", "100A.ROP", "110A.ROP", "120A.ROP", "BLACK.ROP", "DARKGRAY.ROP", "LIGHTGRAY.ROP",
};

class TextContrast : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        plat::SelectBackend(plat::BackendKind::Headless);
        PatFreeFrom(0);
        const auto bmp = assets_test::GameDir() / "bmp";
        ASSERT_EQ(PatEntryDARFile(0, 1349, (bmp / "vumi_main.dar").string().c_str()), 1349);
        ASSERT_EQ(PatEntryDARFile(1349, 127, (bmp / "vumi_title.dar").string().c_str()), 127);
        OrlixInit(&surface);
        OrlixSize(&surface, 240, 240, -1, nullptr);
        for (int i = 0; i < 24; ++i) {
            g_ropTables[i] = CreateRop();
            const auto data = assets_test::ReadGameFile(std::filesystem::path("rop") / kRopFiles[i]);
            ASSERT_TRUE(ReadRopFromMemory(g_ropTables[i], data.data(), data.size())) << kRopFiles[i];
        }
    }
    static void TearDownTestSuite() {
        OrlixEnd(&surface);
        for (uint8_t*& t : g_ropTables) {
            if (t) DeleteRop(t);
            t = nullptr;
        }
        PatFreeFrom(0);
    }
    void SetUp() override { palette_ = assets::LoadPalette(assets_test::SourceDir() / "assets"); }

    // The frame through the game's display list, over a black screen; only the layers `keep` accepts.
    std::vector<uint8_t> Render(const Frame& frame, const std::function<bool(const Layer&)>& keep) {
        VumiDraw draw(4096, nullptr);
        for (const Layer& l : frame) {
            if (!keep(l)) continue;
            if (l.string) {
                if (l.rop < 0)
                    draw.DrawString(l.x, l.y, l.string, l.priority, l.pattern);
                else
                    draw.DrawStringRop(l.x, l.y, l.string, l.rop, l.priority, l.pattern);
            } else if (l.rop < 0) {
                draw.PutCenteredScaled(l.x, l.y, l.scaleX, l.scaleY, l.pattern, l.priority);
            } else {
                draw.PutCenteredScaledRop(l.x, l.y, l.scaleX, l.scaleY, l.pattern, l.rop, l.priority);
            }
        }
        std::vector<uint8_t> out(240 * 240, 0);
        SurfaceInfo info;
        if (GetSurfaceInfo(&info, &surface)) {
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 240; ++x) *info.At(x, y) = 0;
            g_screenOps.Unlock(&surface);
        }
        draw.Render(&surface);
        if (GetSurfaceInfo(&info, &surface)) {
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 240; ++x) out[y * 240 + x] = *info.At(x, y);
            g_screenOps.Unlock(&surface);
        }
        return out;
    }

    // Of the pixels of the letters of layer `k`, the ratio that nine in ten of them reach against
    // what lies right behind them; -1 when the layer shows no letters in this frame.
    double Figure(const Frame& frame, const std::vector<uint8_t>& all, const Layer* k) {
        const auto behind = Render(frame, [k](const Layer& l) { return &l != k; });
        const auto alone = Render(frame, [k](const Layer& l) { return &l == k; });
        // The font's pixels: the ink of the letters, not their shadow or the picture's own frame.
        double brightest = 0;
        for (uint8_t p : alone) brightest = std::max(brightest, Luminance(palette_.colours[p]));
        std::vector<double> ratios;
        for (size_t i = 0; i < alone.size(); ++i) {
            if (brightest <= 0 || Luminance(palette_.colours[alone[i]]) < 0.5 * brightest) continue;
            ratios.push_back(
                Ratio(Luminance(palette_.colours[all[i]]), Luminance(palette_.colours[behind[i]])));
        }
        if (ratios.empty()) return -1;
        std::sort(ratios.begin(), ratios.end());
        return ratios[ratios.size() / 10];
    }

    // The lowest figure of any text of the frame, and that text.
    double Worst(const Frame& frame, const Layer** which) {
        const auto all = Render(frame, [](const Layer&) { return true; });
        double worst = -1;
        for (const Layer& l : frame) {
            if (!l.text) continue;
            const double r = Figure(frame, all, &l);
            if (r >= 0 && (worst < 0 || r < worst)) {
                worst = r;
                *which = &l;
            }
        }
        return worst;
    }

    // The pixels of the letters of a lone picture: as bright as its brightest half, so its own
    // shadow does not count.
    std::vector<bool> Ink(const std::vector<uint8_t>& screen) const {
        double brightest = 0;
        for (uint8_t p : screen) brightest = std::max(brightest, Luminance(palette_.colours[p]));
        std::vector<bool> ink(screen.size());
        for (size_t i = 0; i < screen.size(); ++i)
            ink[i] = brightest > 0 && Luminance(palette_.colours[screen[i]]) >= 0.5 * brightest;
        return ink;
    }

    static inline Orlix::ORLIX surface;
    assets::PaletteDesign palette_;
};

// The letters of a screen, top to bottom (each run of rows with ink), each told by its strokes:
// how many strokes each row crosses and how many each column crosses, a repeat of the same number
// written once. A letter that loses a bar or a bend to the scaling crosses other strokes (an E
// without its middle bar crosses two in its right columns, not three; an O without its top one),
// while a row or column that a scaled copy doubles, drops from a thick stroke or shifts by a pixel
// changes nothing.
std::vector<std::string> Letters(const std::vector<bool>& ink) {
    auto at = [&ink](int x, int y) { return static_cast<bool>(ink[y * 240 + x]); };
    auto rowHasInk = [&ink](int y) {
        return std::any_of(ink.begin() + y * 240, ink.begin() + (y + 1) * 240, [](bool b) { return b; });
    };
    // The strokes along a line of n pixels: its runs of ink.
    auto strokes = [](int n, const std::function<bool(int)>& lit) {
        int runs = 0;
        for (int i = 0; i < n; ++i) runs += lit(i) && (i == 0 || !lit(i - 1));
        return runs;
    };
    auto add = [](std::string& out, int n) {
        const char c = static_cast<char>('0' + n);
        if (out.empty() || out.back() != c) out += c;
    };
    std::vector<std::string> letters;
    for (int y = 0; y < 240;) {
        if (!rowHasInk(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < 240 && rowHasInk(y)) ++y;
        const int bottom = y;
        std::string rows, columns;
        for (int r = top; r < bottom; ++r) add(rows, strokes(240, [&](int x) { return at(x, r); }));
        for (int x = 0; x < 240; ++x) {
            const int n = strokes(bottom - top, [&](int i) { return at(x, top + i); });
            if (n > 0) add(columns, n);
        }
        letters.push_back("rows " + rows + ", columns " + columns);
    }
    return letters;
}

using namespace pat_title;

// The title menu: the backdrop, the breathing cursor bar and the five commands.
std::vector<Frame> TitleMenu() {
    std::vector<Frame> frames;
    for (int cursor = 0; cursor < 5; ++cursor)
        for (int t = 0; t <= 32; t += 2) {
            Frame f{Pic(120, 120, kPatShellBackdrop, 14),
                    Pic(120, 20 + 20 * cursor, kPatBandH, 18, 256, 256, 128 + 10 * t)};
            for (int i = 0; i < 5; ++i) f.push_back(Words(120, 20 + 20 * i, kPatShellCommands + i, 18));
            frames.push_back(f);
        }
    // Leaving: the bar blinks at double height over the chosen command while the others fold away.
    for (int cursor = 0; cursor < 4; ++cursor)
        for (int g = 2; g < 16; g += 2) {
            Frame f{Pic(120, 20 + 20 * cursor, kPatBandH, 18, 256, 256, 512)};
            for (int i = 0; i < 4; ++i) {
                const int sy = i == cursor ? 256 : 258 - 16 * g;
                Layer l = Words(120, 20 + 20 * i, kPatShellCommands + i, 18, 256, 256, sy);
                l.text = sy >= 128;  // folded further, a command is no longer read
                f.push_back(l);
            }
            frames.push_back(f);
        }
    return frames;
}

// A ship plate is read when shown in full; the other one is squashed to a line.
Layer Plate(int pattern, int rop, int sx, int sy) {
    Layer l = Pic(120, 200, pattern, rop, 256, sx, sy);
    l.text = sy >= 128;
    return l;
}

// The selection: the plates of both ships with their bands, and the chosen weapon's caption.
std::vector<Frame> ShipPlates() {
    std::vector<Frame> frames;
    for (int t : {10, -10}) {
        const int h = t / 2;
        frames.push_back({Pic(120, 120, kPatLoginFrame, 20, 128),
                          Pic(120, 200, kPatBannerBand, 14 + h, 256, 256, 946 - 64 * t),
                          Plate(kPatShipPlates, 14 + h, 416 - 16 * t, 136 + 12 * t),
                          Pic(120, 200, kPatBandH, 14 - h, 256, 256, 946 + 64 * t),
                          Plate(kPatShipPlates + 1, 14 - h, 416 + 16 * t, 136 - 12 * t)});
    }
    return frames;
}

std::vector<Frame> WeaponCaptions() {
    std::vector<Frame> frames;
    // The frame flickers through its six pictures at the start of every second.
    for (int w = 0; w < 2; ++w)
        for (int k = 0; k < 6; ++k)
            frames.push_back({Pic(120, 120, kPatLoginFrame + k, 20, 128),
                              Words(200, 120, kPatWeaponCaptions + w, 18, 200),
                              Pic(200, 120, kPatBannerStreak, 19, 200)});
    return frames;
}

// The login grid with the cursor's four bars swinging through a row and a column of glyphs.
std::vector<Frame> LoginGrid() {
    std::vector<Frame> frames;
    for (int cell : {0, 11, 40, 44})
        for (int s = -8; s <= 8; s += 2) {
            const int rowY = 28 * (cell / 9) + 40, colX = 20 * (cell % 9) + 50;
            Frame f{Pic(120, 120, kPatLoginFrame, 20, 128), Pic(120, 120, kPatLoginGrid, 8, 192)};
            for (int i = 0; i < 45; ++i)
                f.push_back(Words(50 + 20 * (i % 9), 40 + 28 * (i / 9), kPatTextFont + i, -1));
            f.push_back(Pic(120, rowY + s, kPatRuleH, 20, 256 + s));
            f.push_back(Pic(120, rowY - s, kPatRuleH, 20, 256 - s));
            f.push_back(Pic(colX + s, 120, kPatRuleV, 20, 256 + s));
            f.push_back(Pic(colX - s, 120, kPatRuleV, 20, 256 - s));
            frames.push_back(f);
        }
    return frames;
}

// The entered name under the three entry bands, while confirming.
std::vector<Frame> LoginName() {
    std::vector<Frame> frames;
    for (int f = 0; f < 240; f += 37) {
        Frame fr{Pic(120, 120, kPatLoginGrid, 8, 192)};
        for (int i = 0; i < 3; ++i)
            fr.push_back(Words(36 + 25 * i, 178 + 15 * i, kPatTextFont + 11 + 7 * i, -1, 256, 512, 512));
        const int xs[3] = {f % 240, 3 * f / 2 % 240, 2 * f % 240}, ys[3] = {208, 199, 217};
        for (int k = 0; k < 3; ++k) {
            fr.push_back(Pic(xs[k], ys[k], kPatLoginEntryBand, 17));
            fr.push_back(Pic(xs[k] - 480, ys[k], kPatLoginEntryBand, 17));
        }
        frames.push_back(fr);
    }
    return frames;
}

std::vector<Frame> RankingHeader() {
    return {{Pic(120, 120, kPatRankingBackground, 17, 254), Words(120, 15, kPatRankingTitle, 17),
             Pic(120, 15, kPatBandH, 17, 257, 256, 128), Words(120, 30, kPatRankingSubtitle, 17)}};
}

std::vector<Frame> ResultHeader() {
    return {{Pic(120, 50, kPatBandH, 17), Words(120, 50, kPatResultHeading, 17)}};
}

// The configuration menu: the cursor bar over each item, and the band over the name being edited.
std::vector<Frame> ConfigMenu() {
    std::vector<Frame> frames;
    for (int cursor = 0; cursor < 7; ++cursor)
        for (int m = 0; m < 18; m += 3) {
            Frame f{Pic(120, 120, kPatConfigBackdrops, 17, 252)};
            for (int i = 0; i < 7; ++i) f.push_back(Words(120, 20 + 20 * i, kPatConfigItems + i, 17));
            f.push_back(Words(200, 20, kPatDifficultyValues + 2, 17));
            f.push_back(Words(200, 40, kPatOffOn + 1, 17));
            f.push_back(Words(200, 60, kPatMusicValues + 1, 17));
            f.push_back(Words(200, 80, kPatScreenModes, 17));
            f.push_back(Words(200, 100, kPatOffOn, 17));
            f.push_back(Pic(120, 20 + 20 * cursor, kPatBandH, 9 + (17 - m) / 2, 256, 256, 64 + 30 * m));
            frames.push_back(f);
        }
    for (int n = 0; n < 3; ++n)
        for (int m = 0; m < 18; m += 3)
            frames.push_back({Pic(120, 120, kPatConfigBackdrops, 17, 252),
                              String(175, 120, "QWX", kPatTextFont, -1, 256),
                              Pic(175 + 12 * n, 120, kPatBandV, 9 + (17 - m) / 2, 256, 64 + 30 * m, 256)});
    return frames;
}

std::vector<Frame> SystemLog() {
    return {{Pic(120, 16, kPatLogHeader, 17), Pic(120, 188, kPatLogPageBar, 17),
             String(36, 188, "1/4", kPatTextFont, 17, 257), String(190, 16, "12/26", kPatTextFont, 17, 257)}};
}

// The logo overlay's banners and side pictures over their bands and streaks, and the abort
// message over its band, at full strength.
std::vector<Frame> StageBanners() {
    std::vector<Frame> frames;
    for (int n = 0; n < 7; ++n) {
        if (n == 5) continue;
        frames.push_back({Pic(120, 210, kPatBannerBand, 20), Pic(210, 120, kPatBannerStreak, 20),
                          Words(130, 200, kPatBannerLying + n, 20, 300),
                          Words(200, 130, kPatBannerStanding + n, 20, 300)});
    }
    // The rules that cross where the lying banner opens.
    for (int t = 25; t < 45; t += 2) {
        const int k = t - 25;
        frames.push_back(
            {Words(130, 200, kPatBannerLying, 15 + k / 4, 300, 256, 56 + 10 * k),
             Pic(120, 250 - 2 * t, kPatRuleH, 20 - t / 4), Pic(120, 150 + 2 * t, kPatRuleH, 20 - t / 4),
             Pic(120, 210, kPatBannerBand, 12 + t / 5, 256, 256, 256 + 50 * (36 - std::min(t, 36)))});
    }
    return frames;
}

std::vector<Frame> BossWarning() {
    return {{Words(210, 130, kPatBossWarningSide, 20), Words(120, 120, kPatBossWarningStrip, 20),
             Pic(120, 120, kPatBannerBand, 20), Pic(210, 120, kPatBandV, 20)}};
}

std::vector<Frame> BossDestroyed() {
    return {{Pic(210, 120, kPatBandV, 19), Words(210, 120, kPatBossDestroyedSide, 19)}};
}

std::vector<Frame> GameOver() {
    return {{Words(120, 120, kPatGameOverCentre, 20, 256, 257, 256), Pic(120, 120, kPatBandH, 20),
             Words(220, 120, kPatGameOverSide, 20), Pic(220, 120, kPatBandV, 20)}};
}

std::vector<Frame> SessionAborted() {
    return {{Pic(120, 120, kPatBannerBand, 17), Words(120, 120, kPatAbortMessage, 17, 512)}};
}

const Case kCases[] = {
    {"title menu, cursor on each line", TitleMenu},
    {"ship name plates", ShipPlates},
    {"weapon captions", WeaponCaptions},
    {"login grid and cursor bars", LoginGrid},
    {"login name under the entry bands", LoginName},
    {"ranking header", RankingHeader},
    {"result header", ResultHeader},
    {"configuration menu", ConfigMenu},
    {"system log header and page bar", SystemLog},
    {"stage banners and their crossing rules", StageBanners},
    {"boss warning", BossWarning},
    {"boss destroyed", BossDestroyed},
    {"game over", GameOver},
    {"session aborted", SessionAborted},
};

TEST_F(TextContrast, EveryTextStandsOutFromWhatLiesBehindItAtTheBrightestFrames) {
    for (const Case& c : kCases) {
        double worst = 1e9;
        Layer at;
        for (const Frame& f : c.frames()) {
            const Layer* which = nullptr;
            const double r = Worst(f, &which);
            ASSERT_GE(r, 0) << c.name << ": no letters drawn";
            if (r < worst) {
                worst = r;
                at = *which;
            }
        }
        std::printf("contrast %-44s %5.2f:1\n", c.name, worst);
        EXPECT_GE(worst, 3.0) << c.name << ": pattern " << at.pattern << " at " << at.x << ", " << at.y;
    }
}

// Game over wobbles its side word between 0.75 and 1.25 of its size on each axis; each of its
// letters must stay whole at every size the scene gives it, and at the ends of that range.
TEST_F(TextContrast, TheGameOverSideWordKeepsEveryLetterThroughItsWobble) {
    const auto alone = [this](int sx, int sy) {
        return Letters(Ink(
            Render({Words(220, 120, kPatGameOverSide, -1, 256, sx, sy)}, [](const Layer&) { return true; })));
    };
    const std::string word = "SESSIONLOST";
    const std::vector<std::string> full = alone(256, 256);
    ASSERT_EQ(full.size(), word.size()) << "letters that touch or fall apart at full size";
    std::vector<std::pair<int, int>> scales;
    for (int sx : {192, 256, 320})
        for (int sy : {192, 256, 320}) scales.emplace_back(sx, sy);
    for (int t = 0; t < 256; ++t)
        scales.emplace_back(257 + g_sinTable[(29 * t) & 255] / 4,
                            257 + g_sinTable[((31 * t) & 255) + 64] / 4);
    for (const auto& [sx, sy] : scales) {
        const std::vector<std::string> seen = alone(sx, sy);
        if (seen.size() != full.size()) {
            ADD_FAILURE() << seen.size() << " letters at " << sx << " x " << sy;
            continue;
        }
        for (size_t i = 0; i < full.size(); ++i)
            EXPECT_EQ(seen[i], full[i])
                << "letter " << i + 1 << " (" << word[i] << ") at " << sx << " x " << sy;
    }
}

}  // namespace
