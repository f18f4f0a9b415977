// Words drawn together with bars, beams, bands and frames must stay readable: each scene runs for
// the frames where its effect is brightest, everything it queues on the display list is recorded,
// and the recorded frame is composed again through the game's own display list and the shipped
// blend tables; the letters are then measured against what lies right behind them (luminance
// ratio as the web accessibility guidelines compute it). A word the game scales must keep its
// letters at every size it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/builder/palette.h"
#include "game/enemies/enemy.h"
#include "game/enemies/schedule.h"
#include "game/patterns.h"
#include "game/scenes/config_menu.h"
#include "game/scenes/game_over.h"
#include "game/scenes/management.h"
#include "game/scenes/player_select.h"
#include "game/scenes/system_log.h"
#include "game/scenes/title.h"
#include "game/services/backgrounds.h"
#include "game/services/draw.h"
#include "game/services/logo.h"
#include "game/services/ranking.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/rop.h"
#include "orlix/tables.h"
#include "platform/backend.h"
#include "settings/config.h"
#include "tests/assets/test_sound_paths.h"
#include "tests/game/scene_keys_fixture.h"

namespace {

// One command as a scene queued it, with the call it came from: a text is one call of many glyphs.
struct Command {
    int call = 0;
    int32_t x, y, priority, pattern, width, height, scaleX, scaleY, p1, p2, p3, p5, p4, rop, angle, mode;
};

// A display list that keeps what is queued on it and draws nothing.
class QueueRecorder : public VumiDraw {
public:
    QueueRecorder() : VumiDraw(16, nullptr) {}
    void Submit(int32_t x, int32_t y, int32_t priority, int32_t pattern, int32_t width, int32_t height,
                int32_t scaleX, int32_t scaleY, int32_t p1, int32_t p2, int32_t p3, int32_t p5, int32_t p4,
                int32_t rop, int32_t angle, int32_t mode) override {
        queued.push_back({call, x, y, priority, pattern, width, height, scaleX, scaleY, p1, p2, p3, p5, p4,
                          rop, angle, mode});
        if (!inText) ++call;
    }
    void DrawString(int32_t x, int32_t y, const char* text, int32_t priority, int32_t font) override {
        inText = true;
        VumiDraw::DrawString(x, y, text, priority, font);
        inText = false;
        ++call;
    }
    void DrawStringRop(int32_t x, int32_t y, const char* text, int32_t rop, int32_t priority,
                       int32_t font) override {
        inText = true;
        VumiDraw::DrawStringRop(x, y, text, rop, priority, font);
        inText = false;
        ++call;
    }
    void Render(Orlix::ORLIX*) override {}

    std::vector<Command> queued;

private:
    int call = 0;
    bool inText = false;
};

// One recorded frame and the calls in it that are words to be read.
struct Frame {
    std::vector<Command> queued;
    std::vector<int> words;
};

// Pattern numbers from first to last that are words.
struct WordRange {
    int32_t first, last;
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

class TextContrast : public SceneKeysFixture {
protected:
    static void SetUpTestSuite() {
        plat::SelectBackend(plat::BackendKind::Headless);
        PatFreeFrom(0);
        ASSERT_EQ(PatEntryDARFile(0, 1349, Archive("vumi_main.dar").c_str()), 1349);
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
    static std::string Archive(const char* name) { return (assets_test::GameDir() / "bmp" / name).string(); }
    // The stage archive the window loads for the scenes that follow.
    static void LoadSet(const char* name, int count) {
        PatFreeFrom(1349);
        ASSERT_EQ(PatEntryDARFile(1349, count, Archive(name).c_str()), count) << name;
    }

    void SetUp() override {
        g_config.autoLogin = 0;
        g_config.difficult = 1;
        SceneKeysFixture::SetUp();
        palette_ = assets::LoadPalette(assets_test::SourceDir() / "assets");
    }

    // A fresh game context. What a scene draws itself, and the overlay over it, is recorded; the
    // particles drifting behind (the pool's streaks, the login's network) cross any text for a
    // frame and are not judged here, nor are the stage backgrounds.
    void FreshContext() {
        context.reset();
        g_console.Clear();
        context = std::make_unique<VumiManagement>();
        context->logo->draw = &recorder_;
        context->ranking->draw = &recorder_;
        context->gameOver->draw = &recorder_;
    }
    template <class Scene>
    std::unique_ptr<Scene> MakeScene() {
        auto scene = std::make_unique<Scene>(context.get());
        scene->draw = &recorder_;
        return scene;
    }
    std::unique_ptr<VumiStage> MakeStage(int32_t code) {
        context->player->Reset(12000, 20000);
        auto stage = std::make_unique<VumiStage>(0, context.get(), code, VumiStage::kReplayOff);
        stage->draw = &recorder_;
        return stage;
    }

    // Runs one frame of a scene (any callable) and, when `keep`, records it with the calls whose
    // pictures are words; a word squashed below half height is folded away, not read.
    void Take(const std::function<void()>& run, bool keep, const std::vector<WordRange>& words) {
        recorder_.queued.clear();
        run();
        context->draw->Discard();
        if (!keep) return;
        Frame f;
        f.queued = recorder_.queued;
        for (const Command& q : f.queued) {
            const bool scaled = q.mode == kDrawScaled || q.mode == kDrawScaledRop;
            if (scaled && q.scaleY < 128) continue;
            for (const WordRange& w : words) {
                if (q.pattern < w.first || q.pattern > w.last) continue;
                if (f.words.empty() || f.words.back() != q.call) f.words.push_back(q.call);
                break;
            }
        }
        frames_.push_back(std::move(f));
    }
    // Presses a key for one frame of `run`, and lets it go for the next.
    void Press(int key, const std::function<void()>& run) {
        Hold(key, true);
        recorder_.queued.clear();
        run();
        Hold(key, false);
        recorder_.queued.clear();
        run();
    }

    // The frame through the game's display list, over a black screen; only the calls `keep` accepts.
    std::vector<uint8_t> Render(const Frame& frame, const std::function<bool(int)>& keep) {
        VumiDraw draw(4096, nullptr);
        for (const Command& q : frame.queued) {
            if (!keep(q.call)) continue;
            draw.Submit(q.x, q.y, q.priority, q.pattern, q.width, q.height, q.scaleX, q.scaleY, q.p1, q.p2,
                        q.p3, q.p5, q.p4, q.rop, q.angle, q.mode);
        }
        std::vector<uint8_t> out(240 * 240, 0);
        SurfaceInfo info;
        if (GetSurfaceInfo(&info, &surface)) {
            for (int y = 0; y < 240; ++y) std::memset(info.At(0, y), 0, 240);
            g_screenOps.Unlock(&surface);
        }
        draw.Render(&surface);
        if (GetSurfaceInfo(&info, &surface)) {
            for (int y = 0; y < 240; ++y) std::memcpy(&out[y * 240], info.At(0, y), 240);
            g_screenOps.Unlock(&surface);
        }
        return out;
    }

    // Of the pixels of the letters of call `k`, the ratio that nine in ten of them reach against
    // what lies right behind them; -1 when the call shows no letters in this frame.
    double Figure(const Frame& frame, const std::vector<uint8_t>& all, int k) {
        const auto behind = Render(frame, [k](int c) { return c != k; });
        const auto alone = Render(frame, [k](int c) { return c == k; });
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

    // The lowest figure of any words of the frame, and the pattern of those words.
    double Worst(const Frame& frame, int32_t* pattern) {
        const auto all = Render(frame, [](int) { return true; });
        double worst = -1;
        for (int k : frame.words) {
            const double r = Figure(frame, all, k);
            if (r >= 0 && (worst < 0 || r < worst)) {
                worst = r;
                for (const Command& q : frame.queued)
                    if (q.call == k) *pattern = q.pattern;
            }
        }
        return worst;
    }

public:
    // The scenes, each run through the frames its case judges.
    void TitleMenu();
    void TitleLeaving();
    void Selection();
    void LoginGrid();
    void LoginName();
    void RankingHeader();
    void ConfigMenu();
    void ConfigName();
    void SystemLog();
    void Logo(int32_t state, int32_t from, int32_t to, int step);
    void StageBanners();
    void BossWarning() { Logo(kLogoBossWarning, 60, 160, 4); }
    void BossDestroyed() { Logo(kLogoBossDestroyed, 40, 160, 2); }
    void GameOver();
    void ResultHeader();
    void SessionAborted();

protected:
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

    std::vector<WordRange> words_;
    std::vector<Frame> frames_;
    QueueRecorder recorder_;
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

// The menu with the cursor on each line through a whole breath of its bar, once the backdrop is in.
void TextContrast::TitleMenu() {
    words_ = {{kPatShellCommands, kPatShellCommands + 4}};
    auto title = MakeScene<VumiTitle>();
    auto run = [&] { title->Run(nullptr); };
    for (int n = 0; n < 2000 && title->state != kTitleMenu; ++n) Take(run, false, words_);
    for (int n = 0; n < 40; ++n) Take(run, false, words_);
    for (int cursor = 0; cursor < 5; ++cursor) {
        if (cursor > 0) Press(plat::vk::Down, run);
        ASSERT_EQ(title->cursor, cursor);
        for (int n = 0; n < 64; ++n) Take(run, n % 2 == 0, words_);
    }
}

// Leaving: the bar blinks at double height over the chosen command while the others fold away.
void TextContrast::TitleLeaving() {
    words_ = {{kPatShellCommands, kPatShellCommands + 4}};
    for (int cursor = 0; cursor < 4; ++cursor) {
        FreshContext();
        auto title = MakeScene<VumiTitle>();
        auto run = [&] { title->Run(nullptr); };
        for (int n = 0; n < 2000 && title->state != kTitleMenu; ++n) Take(run, false, words_);
        for (int n = 0; n < 40; ++n) Take(run, false, words_);
        for (int k = 0; k < cursor; ++k) Press(plat::vk::Down, run);
        Press('Z', run);
        ASSERT_EQ(title->state, kTitleLeaving);
        ASSERT_EQ(title->cursor, cursor);
        // The frames of the blinking bar until the command stretches away (the press and the
        // frame after it are the first two).
        for (int f = 2; f < 16; ++f) Take(run, f % 2 == 0, words_);
    }
}

// The selection at rest, for either ship and either weapon, through a second of the frame's flicker.
void TextContrast::Selection() {
    auto select = MakeScene<VumiPlayerSelect>();
    auto run = [&] { select->Run(nullptr); };
    for (int n = 0; n < 30; ++n) Take(run, false, words_);
    for (int ship = 0; ship < 2; ++ship)
        for (int weapon = 0; weapon < 2; ++weapon) {
            for (int n = 0; n < 25; ++n) Take(run, false, words_);
            ASSERT_EQ(std::abs(select->shipTilt), 10);
            ASSERT_EQ(std::abs(select->weaponTilt), 5);
            // Every flicker of the frame (its first six of each second) and a sample of the rest.
            for (int n = 0; n < 60; ++n) Take(run, select->frame % 60 <= 5 || n % 5 == 0, words_);
            Press(plat::vk::Right, run);
            if (weapon == 1) Press(plat::vk::Down, run);
        }
}

// The login grid with the cursor's four bars swinging through a row and a column of glyphs.
void TextContrast::LoginGrid() {
    words_ = {{kPatTextFont, kPatTextFont + VumiPlayerSelect::kCells - 1}};
    auto select = MakeScene<VumiPlayerSelect>();
    auto run = [&] { select->Login(nullptr); };
    for (int n = 0; n < 90; ++n) Take(run, false, words_);
    for (int cell : {0, 11, 40, 44}) {
        select->gridCursor = cell;
        for (int n = 0; n < 64; ++n) Take(run, n % 8 == 0, words_);
    }
}

// The entered name under the three entry bands while it is confirmed, the bands wherever they are.
void TextContrast::LoginName() {
    words_ = {{kPatTextFont, kPatTextFont + VumiPlayerSelect::kCells - 1}};
    for (int start : {0, 80, 160}) {
        FreshContext();
        auto select = MakeScene<VumiPlayerSelect>();
        auto run = [&] { select->Login(nullptr); };
        for (int n = 0; n < 90; ++n) Take(run, false, words_);
        for (int cell : {11, 18, 25}) {
            select->gridCursor = cell;
            Press('Z', run);
        }
        ASSERT_EQ(select->entered, 3);
        select->loginFrames = start;
        auto confirm = [&] { select->LoginConfirm(nullptr); };
        // Only the name is judged: the grid behind it goes dark as the screen closes.
        for (int c = 0; c < 70; ++c) {
            Take(confirm, c % 3 == 0, words_);
            if (c % 3 == 0) {
                // The grid's glyphs are drawn at the size of a cell, the name's at twice that.
                Frame& f = frames_.back();
                std::erase_if(f.words, [&](int call) {
                    for (const Command& q : f.queued)
                        if (q.call == call && q.mode != kDrawScaled && q.mode != kDrawScaledRop) return true;
                    return false;
                });
            }
        }
    }
}

void TextContrast::RankingHeader() {
    words_ = {{kPatRankingTitle, kPatRankingTitle}, {kPatRankingSubtitle, kPatRankingSubtitle}};
    for (int t = 0; t <= 400; ++t)
        Take([&] { context->ranking->DrawScreen(0); }, t >= 50 && t % 5 == 0, words_);
}

// The menu: the cursor bar over each item through its swell, once the backdrop is in.
void TextContrast::ConfigMenu() {
    words_ = {{kPatConfigItems, kPatConfigItems + 6},
              {kPatDifficultyValues, kPatDifficultyValues + 5},
              {kPatOffOn, kPatOffOn + 1},
              {kPatMusicValues, kPatMusicValues + 2},
              {kPatScreenModes, kPatScreenModes + 1},
              {kPatTextFont, kPatTextFont + 63}};
    auto menu = MakeScene<VumiConfigMenu>();
    auto run = [&] { menu->Run(nullptr); };
    for (int n = 0; n < 200 && menu->state != kConfigMenu; ++n) Take(run, false, words_);
    ASSERT_EQ(menu->state, kConfigMenu);
    for (int n = 0; n < 32; ++n) Take(run, false, words_);
    for (int cursor = 0; cursor < 7; ++cursor) {
        if (cursor > 0) Press(plat::vk::Down, run);
        ASSERT_EQ(menu->cursor, cursor);
        for (int n = 0; n < 18; ++n) Take(run, n % 3 == 0, words_);
    }
}

// The band over each letter of the name being edited.
void TextContrast::ConfigName() {
    words_ = {{kPatTextFont, kPatTextFont + 63}};
    std::memcpy(g_config.defaultLogin, "QWX", 4);
    auto menu = MakeScene<VumiConfigMenu>();
    auto run = [&] { menu->Run(nullptr); };
    for (int n = 0; n < 200 && menu->state != kConfigMenu; ++n) Take(run, false, words_);
    for (int n = 0; n < 32; ++n) Take(run, false, words_);
    for (int k = 0; k < VumiConfigMenu::kNameItem; ++k) Press(plat::vk::Down, run);
    Press('Z', run);
    ASSERT_EQ(menu->state, kConfigNameEdit);
    for (int letter = 0; letter < 3; ++letter) {
        if (letter > 0) Press(plat::vk::Right, run);
        ASSERT_EQ(menu->nameCursor, letter);
        for (int n = 0; n < 18; ++n) Take(run, true, words_);
    }
}

void TextContrast::SystemLog() {
    words_ = {{kPatTextFont, kPatTextFont + 63}};
    auto log = MakeScene<VumiSystemLog>();
    auto run = [&] { log->Run(nullptr); };
    for (int n = 0; n < 100 && log->phase != kSyslogBrowsing; ++n) Take(run, false, words_);
    ASSERT_EQ(log->phase, kSyslogBrowsing);
    for (int n = 0; n < 10; ++n) Take(run, true, words_);
}

// The overlay in one state, judged every `step` frames from its frame `from` to before `to`.
void TextContrast::Logo(int32_t state, int32_t from, int32_t to, int step) {
    if (words_.empty())
        words_ = {{kPatBossWarningSide, kPatBossWarningSide},
                  {kPatBossWarningStrip, kPatBossWarningStrip},
                  {kPatBossDestroyedSide, kPatBossDestroyedSide}};
    VumiLogo& logo = *context->logo;
    logo.state = state;
    logo.frame = 0;
    for (int t = 0; t < to; ++t) Take([&] { logo.Run(); }, t >= from && t % step == 0, words_);
}

// The banners of every stage and their pictures standing at the side at full strength, and the
// rules that cross where the lying banner opens.
void TextContrast::StageBanners() {
    for (int n = 0; n < 7; ++n) {
        if (n == 5) continue;
        words_ = {{kPatBannerLying + n, kPatBannerLying + n},
                  {kPatBannerStanding + n, kPatBannerStanding + n}};
        Logo(kLogoBannerOrigin + n, 25, 120, 3);
    }
}

void TextContrast::GameOver() {
    words_ = {{kPatGameOverCentre, kPatGameOverCentre}, {kPatGameOverSide, kPatGameOverSide}};
    VumiGameOver& over = *context->gameOver;
    over.frame = 0;
    for (int t = 0; t < 400; ++t) Take([&] { over.Run(nullptr); }, t >= 98 && t % 8 == 0, words_);
}

// The heading of the result screen over its band once both are in (Origin's screen), until the
// screen's pictures zoom in over the middle of the screen.
void TextContrast::ResultHeader() {
    words_ = {{kPatResultHeading, kPatResultHeading}};
    LoadSet("network_root.dar", 26);
    auto stage = MakeStage(kCodeOriginResult);
    for (int t = 0; t < 260; ++t) Take([&] { stage->Run(nullptr); }, t >= 160 && t % 4 == 0, words_);
    LoadSet("vumi_title.dar", 127);
}

// The message of a session aborted in Origin, over its band while both stand still, from when the
// two rules that open it have parted past the letters.
void TextContrast::SessionAborted() {
    words_ = {{kPatAbortMessage, kPatAbortMessage}};
    LoadSet("network_root.dar", 26);
    auto stage = MakeStage(kCodeOrigin);
    auto run = [&] { stage->Run(nullptr); };
    for (int n = 0; n < 100; ++n) Take(run, false, words_);
    ASSERT_EQ(stage->stageCode, kCodeOrigin);
    stage->abortRequested = true;
    stage->abortFrame = 0;
    for (int a = 0; a < 60; ++a) Take(run, a >= 21, words_);
    LoadSet("vumi_title.dar", 127);
}

struct Case {
    const char* name;
    void (TextContrast::*scene)();
    std::vector<WordRange> words;  // when the scene gives none of its own
};

TEST_F(TextContrast, EveryTextStandsOutFromWhatLiesBehindItAtTheBrightestFrames) {
    LoadSet("vumi_title.dar", 127);
    const Case cases[] = {
        {"title menu, cursor on each line", &TextContrast::TitleMenu, {}},
        {"title menu, leaving", &TextContrast::TitleLeaving, {}},
        {"ship name plates", &TextContrast::Selection, {{kPatShipPlates, kPatShipPlates + 1}}},
        {"weapon captions", &TextContrast::Selection, {{kPatWeaponCaptions, kPatWeaponCaptions + 1}}},
        {"login grid and cursor bars", &TextContrast::LoginGrid, {}},
        {"login name under the entry bands", &TextContrast::LoginName, {}},
        {"ranking header", &TextContrast::RankingHeader, {}},
        {"result header", &TextContrast::ResultHeader, {}},
        {"configuration menu", &TextContrast::ConfigMenu, {}},
        {"name being edited", &TextContrast::ConfigName, {}},
        {"system log header and page bar", &TextContrast::SystemLog, {}},
        {"stage banners and their crossing rules", &TextContrast::StageBanners, {}},
        {"boss warning", &TextContrast::BossWarning, {}},
        {"boss destroyed", &TextContrast::BossDestroyed, {}},
        {"game over", &TextContrast::GameOver, {}},
        {"session aborted", &TextContrast::SessionAborted, {}},
    };
    for (const Case& c : cases) {
        FreshContext();
        frames_.clear();
        words_ = c.words;
        (this->*c.scene)();
        ASSERT_FALSE(frames_.empty()) << c.name << ": no frame recorded";
        double worst = 1e9;
        int32_t at = -1;
        for (const Frame& f : frames_) {
            int32_t pattern = -1;
            const double r = Worst(f, &pattern);
            ASSERT_GE(r, 0) << c.name << ": no letters drawn";
            if (r < worst) {
                worst = r;
                at = pattern;
            }
        }
        std::printf("contrast %-44s %5.2f:1 (%zu frames)\n", c.name, worst, frames_.size());
        EXPECT_GE(worst, 3.0) << c.name << ": pattern " << at;
    }
}

// Game over wobbles its side word between 0.75 and 1.25 of its size on each axis; each of its
// letters must stay whole at every size the scene gives it, and at the ends of that range.
TEST_F(TextContrast, TheGameOverSideWordKeepsEveryLetterThroughItsWobble) {
    const auto alone = [this](int sx, int sy) {
        recorder_.queued.clear();
        recorder_.PutCenteredScaled(220, 120, sx, sy, kPatGameOverSide, 256);
        const Frame frame{recorder_.queued, {}};
        return Letters(Ink(Render(frame, [](int) { return true; })));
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
