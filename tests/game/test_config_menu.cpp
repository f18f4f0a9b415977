// The in-game configuration menu: its opening, legend, items, name edit and closing.
#include <cstring>
#include <memory>

#include "game/enemies/enemy.h"
#include "game/scenes/config_menu.h"
#include "game/services/sound.h"
#include "sound_scene_fixture.h"

namespace {

const int kUp = plat::vk::Up, kDown = plat::vk::Down, kLeft = plat::vk::Left, kRight = plat::vk::Right;

// Drives the menu one call at a time as a player would: Hold() changes a key, Call() runs a frame,
// and the tests read the scene's state and cursor, the recorded drawing, the effects and g_config.
// The helpers build on each other, from Press() through GoTo() to Close().
class ConfigMenuTest : public SoundSceneFixture<VumiConfigMenu> {
protected:
    // Fixed starting values let the tests predict a step, such as right on DIFFICULT going from 1
    // to 2.
    void PrepareSettings() override {
        g_config.difficult = 1;
        g_config.bgm = kBgmOff;
        g_config.screenMode = 0;
        g_config.autoLogin = 0;
        std::strcpy(g_config.defaultLogin, "QWX");
    }

    // The opening's 31 calls: the menu takes input from the next one.
    void Open() {
        // The state is still kConfigOpening after 30 calls and changes in the 31st.
        for (int i = 0; i < 31; ++i) Call();
        ASSERT_EQ(scene->state, kConfigMenu);
    }
    // Holds all the keys for one call and then makes a second call with them released, so that the
    // next Press() of the same key counts as a new one. The result is that of the first call, but
    // recorded drawing read afterwards comes from the second.
    int32_t Press(const std::vector<int>& keys) {
        for (int k : keys) Hold(k, true);
        const int32_t r = Call();
        for (int k : keys) Hold(k, false);
        Call();  // the release
        return r;
    }
    // A fresh visit, whatever state the last one was left in, through its opening.
    void Visit() {
        // The state is set by hand because a case may leave the menu in the name edit or in the
        // middle of closing.
        scene->state = kConfigOpening;
        scene->Reset();
        Open();
    }
    // Moves the cursor down to an item.
    void GoTo(int32_t item) {
        while (scene->cursor != item) Press({kDown});
    }
    // The value picture drawn on an item's row, or -1.
    int32_t ValuePictureOn(int32_t item) const {
        // Rows lie 20 apart from y 20 on, so item 3 is looked for at y 80. If several pictures
        // match, the last one drawn counts, as it covers the others.
        int32_t found = -1;
        for (const RecordedDraw& d : draw.Of("PutCenteredRop"))
            if (d[0] == 200 && d[1] == 20 + 20 * item) found = d[2];
        return found;
    }
    // Closes through Return; the result of the last closing call.
    int32_t Close() {
        GoTo(VumiConfigMenu::kReturnItem);
        Hold('X', true);
        Call();
        Hold('X', false);
        // The result stays kConfigMenuOpen if the menu has not closed after 40 calls, so a
        // caller's check fails instead of the loop running on.
        int32_t r = kConfigMenuOpen;
        for (int n = 0; n < 40 && r == kConfigMenuOpen; ++n) r = Call();
        return r;
    }
};

TEST_F(ConfigMenuTest, FirstFrameQueuesTheLegendAfterDroppingWaitingLines) {
    // This line is queued ahead of the menu and must be gone afterwards: the queue is compared as
    // a whole with the legend.
    g_console.AddLine("left over", 0);
    EXPECT_EQ(Call(), kConfigMenuOpen);
    const std::vector<std::string> expected(std::begin(VumiConfigMenu::kLegend),
                                            std::end(VumiConfigMenu::kLegend));
    EXPECT_EQ(Queued(), expected);
    EXPECT_EQ(Queued()[0], " Starting MSL ConfigurationMenu.");
    // Only the frame pieces and the first item; no values, name or bar.
    EXPECT_EQ(draw.WithPattern(1380).size(), 1u);
    // The first item starts 36 * 36 = 1296 to the right of x 120, where it comes to rest.
    EXPECT_EQ(draw.WithPattern(1380)[0][0], 120 + 36 * 36);
    EXPECT_TRUE(draw.WithPattern(1381).empty()) << "one frame after another";
    // 900 / 6 is 150, so the two frame pieces start at 162 and 2.
    EXPECT_EQ(draw.WithPattern(1438)[0][1], 12 + 900 / 6);
    EXPECT_EQ(draw.WithPattern(1439)[0][1], 152 - 900 / 6);
    EXPECT_TRUE(draw.WithPattern(488).empty());
    EXPECT_TRUE(draw.texts.empty());
    EXPECT_EQ(ValuePictureOn(0), -1);
}

TEST_F(ConfigMenuTest, OpeningTakesThirtyFramesAndLaysOutTheRestingMenu) {
    // All 30 calls are checked, so an opening that ends early is reported with its frame.
    for (int n = 1; n <= 30; ++n) {
        Call();
        EXPECT_EQ(scene->state, kConfigOpening) << n;
    }
    Call();
    EXPECT_EQ(scene->state, kConfigMenu);
    for (int i = 0; i < 7; ++i) {
        const auto item = draw.WithPattern(1380 + i);
        ASSERT_EQ(item.size(), 1u) << i;
        EXPECT_EQ(item[0][0], 120);
        EXPECT_EQ(item[0][3], 17);
    }
    // Keys during the opening are lost.
    scene->state = kConfigOpening;
    scene->Reset();
    // Ten calls stop well inside the opening, and the key pressed there must not move the cursor.
    for (int n = 0; n < 10; ++n) Call();
    Press({kDown});
    EXPECT_EQ(scene->cursor, 0);
}

TEST_F(ConfigMenuTest, EveryItemChangesAndWrapsWithItsSound) {
    struct Case {
        const char* what;
        int32_t item;
        int* field;
        int start;
        std::vector<int> keys;
        int after;
        std::vector<int> sounds;
    };
    // Difficulty wraps within 0 to 4 and music within 0 to 2. The extra values 5 and 3 step as if
    // they were 0: custom difficulty goes right to 1 and left to 4, audio CD goes right to 1 and
    // left to 2. Switching the sound off makes no effect, since the new setting already silences
    // it.
    const Case cases[] = {
        {"difficulty up", 0, &g_config.difficult, 2, {kRight}, 3, {6}},
        {"difficulty past the top", 0, &g_config.difficult, 4, {kRight}, 0, {6}},
        {"difficulty below 0", 0, &g_config.difficult, 0, {kLeft}, 4, {6}},
        {"custom difficulty right", 0, &g_config.difficult, 5, {kRight}, 1, {6}},
        {"custom difficulty left", 0, &g_config.difficult, 5, {kLeft}, 4, {6}},
        {"sound off", 1, &g_config.sound, 1, {kLeft}, 0, {}},
        {"sound on", 1, &g_config.sound, 0, {kRight}, 1, {6}},
        {"music right", 2, &g_config.bgm, 1, {kRight}, 2, {6}},
        {"music past Ogg", 2, &g_config.bgm, 2, {kRight}, 0, {6}},
        {"music below off", 2, &g_config.bgm, 0, {kLeft}, 2, {6}},
        {"audio CD right", 2, &g_config.bgm, 3, {kRight}, 1, {6}},
        {"audio CD left", 2, &g_config.bgm, 3, {kLeft}, 2, {6}},
        {"screen mode", 3, &g_config.screenMode, 0, {kRight}, 1, {6}},
        {"screen mode back", 3, &g_config.screenMode, 1, {kLeft}, 0, {6}},
        {"autologin", 4, &g_config.autoLogin, 0, {kLeft}, 1, {6}},
        {"autologin off", 4, &g_config.autoLogin, 1, {kRight}, 0, {6}},
        // Hand-edited values outside 0 and 1 turn into the opposite of how they act (sound is
        // on only at 1; full screen and autologin at anything but 0).
        {"hand-edited sound", 1, &g_config.sound, 2, {kRight}, 1, {6}},
        {"hand-edited screen mode", 3, &g_config.screenMode, 2, {kLeft}, 0, {6}},
        {"hand-edited autologin", 4, &g_config.autoLogin, -1, {kRight}, 0, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The setting is kept because the case turns sound on to make the effects count; it is put
        // back at the end unless sound is the field under test.
        const int sound = g_config.sound;
        Visit();
        GoTo(c.item);
        // This has to come before the start value is written, or it would undo the start value of
        // the sound cases.
        g_config.sound = 1;
        *c.field = c.start;
        // A current piece of 4 stands for playing music. Changing the music item must leave -1,
        // every other item must leave 4.
        context->sound->current = 4;  // a piece plays
        // The clicks of moving to the item are dropped here, so the effects read below belong to
        // the change alone.
        effects.Take();
        Press(c.keys);
        EXPECT_EQ(*c.field, c.after);
        EXPECT_EQ(effects.Take(), c.sounds);
        EXPECT_EQ(context->sound->current, c.item == 2 ? -1 : 4) << "only the music item stops the music";
        if (c.field != &g_config.sound) g_config.sound = sound;
    }
}

TEST_F(ConfigMenuTest, CursorWrapsAtBothEndsWithAClick) {
    Open();
    // There are seven items, so going up from 0 lands on 6, and going down from there returns to
    // 0.
    Press({kUp});
    EXPECT_EQ(scene->cursor, 6);
    EXPECT_EQ(effects.Take(), std::vector<int>{10});
    Press({kDown});
    EXPECT_EQ(scene->cursor, 0);
    // The bar and the help lines follow the cursor.
    Press({kDown});
    Call();
    // Item 1 lies at y 20 + 20 * 1 = 40.
    EXPECT_EQ(draw.WithPattern(488)[0][1], 40);
    EXPECT_EQ(draw.WithPattern(1389).size(), 1u);
    EXPECT_EQ(draw.WithPattern(1390).size(), 1u);
}

TEST_F(ConfigMenuTest, ValuePicturesShowOnlyValuesThatHaveOne) {
    struct Case {
        const char* what;
        int difficult, sound, bgm, screenMode, autoLogin;
        int32_t pictures[5];
    };
    // Difficulty and music count up from a base: 1403 + 3 = 1406 and 1403 + 5 = 1408, 1409 + 2 =
    // 1411 and 1409 + 3 = 1412. Sound and autologin share 1413 for off and 1414 for on. Values
    // outside these ranges must draw no picture, which the helper reports as -1.
    const Case cases[] = {
        {"in range", 3, 1, 2, 1, 0, {1406, 1414, 1411, 1416, 1413}},
        {"custom difficulty, audio CD", 5, 0, 3, 0, 1, {1408, 1413, 1412, 1415, 1414}},
        {"hand-edited values", 7, 2, 4, -1, 2, {-1, -1, -1, -1, -1}},
    };
    Open();
    GoTo(6);  // away from the items whose values the menu brings into range
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_config.difficult = c.difficult;
        g_config.sound = c.sound;
        g_config.bgm = c.bgm;
        g_config.screenMode = c.screenMode;
        g_config.autoLogin = c.autoLogin;
        Call();
        for (int item = 0; item < 5; ++item) EXPECT_EQ(ValuePictureOn(item), c.pictures[item]) << item;
    }
    // PrepareSettings() does not set sound, so the last case's 2 is not left behind in the global
    // settings.
    g_config.sound = 0;
}

TEST_F(ConfigMenuTest, CustomDifficultyAndAudioCdStayUntilThePlayerChangesThem) {
    g_config.difficult = 5;
    // These values are chosen to match no preset, so a preset applied by mistake would show.
    g_config.damage = 12345;
    g_config.malthenWave = 678;
    g_config.cube = 91;
    g_config.netDown = 23;
    g_config.bgm = kBgmCd;
    context->sound->current = 4;
    Open();
    for (int n = 0; n < 5; ++n) Call();  // resting on DIFFICULT
    EXPECT_EQ(g_config.difficult, 5);
    EXPECT_EQ(ValuePictureOn(0), 1408);
    // Passing over the other items must not change them; only left or right on an item does.
    GoTo(2);
    for (int n = 0; n < 5; ++n) Call();  // resting on BGM
    EXPECT_EQ(g_config.bgm, kBgmCd);
    EXPECT_EQ(context->sound->current, 4) << "the music plays on";
    ASSERT_EQ(Close(), kConfigMenuClosed);
    int stored = 0;
    // Reading the stored value back shows that closing wrote the custom 5 and did not bring it
    // into range.
    ASSERT_TRUE(g_config.GetInt(&stored, "DIFFICULT"));
    EXPECT_EQ(stored, 5);
    ASSERT_TRUE(g_config.GetInt(&stored, "DAMAGE"));
    EXPECT_EQ(stored, 12345);
    EXPECT_EQ(g_config.malthenWave, 678);
    EXPECT_EQ(g_config.cube, 91);
    EXPECT_EQ(g_config.netDown, 23);
    ASSERT_TRUE(g_config.GetInt(&stored, "BGM"));
    EXPECT_EQ(stored, kBgmCd);

    // Changed by the player, the presets apply on closing.
    scene->Reset();
    Open();
    // One step right from custom goes to 1, so closing now replaces the custom numbers with those
    // of preset 1.
    Press({kRight});
    EXPECT_EQ(g_config.difficult, 1);
    ASSERT_EQ(Close(), kConfigMenuClosed);
    EXPECT_EQ(g_config.damage, g_difficultyPresets[1].damage);
    EXPECT_EQ(g_config.cube, g_difficultyPresets[1].cube);
}

// Down steps forward through the codes and up steps back. The cases show a ring in which the space
// comes first, the digits follow, A comes after 9 and < is the last code before the space again.
TEST_F(ConfigMenuTest, NameEditStepsThroughTheLoginCodec) {
    struct Case {
        const char* what;
        const char* start;  // three bytes
        std::vector<std::vector<int>> presses;
        const char* after;
    };
    // A missing character becomes a space as soon as the edit opens, even without a press. An
    // unknown byte is different: it stays as it is until it is stepped, and then moves as a space
    // would, so a goes down to 0 and the byte C8 goes up to <.
    const Case cases[] = {
        {"up on a space", " AB", {{kUp}}, "<AB"},
        {"down on the last code", "<AB", {{kDown}}, " AB"},
        {"down from 9 to A", "9AB", {{kDown}}, "AAB"},
        {"left at the first selects the third", "ABC", {{kLeft}, {kDown}}, "ABD"},
        {"right past the third selects the first", "ABC", {{kRight}, {kRight}, {kRight}, {kUp}}, "9BC"},
        {"a missing third character", "AB\0", {}, "AB "},
        {"an unknown byte counts as a space", "aBC", {{kDown}}, "0BC"},
        {"an unknown byte stepped back",
         "\xC8"
         "BC",
         {{kUp}},
         "<BC"},
        {"an unknown byte not stepped stays", "AaC", {{kDown}}, "BaC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Visit();
        // The whole field is zeroed before three bytes are copied, so the terminator behind them
        // does not depend on the last case.
        std::memset(g_config.defaultLogin, 0, sizeof g_config.defaultLogin);
        std::memcpy(g_config.defaultLogin, c.start, 3);
        GoTo(VumiConfigMenu::kNameItem);
        effects.Take();
        Press({'Z'});
        EXPECT_EQ(scene->state, kConfigNameEdit);
        EXPECT_EQ(effects.Take(), std::vector<int>{9});
        for (const auto& keys : c.presses) Press(keys);
        // The length of 3 is given because the field may hold a zero byte inside the name, where a
        // plain string comparison would stop.
        EXPECT_EQ(std::string(g_config.defaultLogin, 3), std::string(c.after, 3));
        EXPECT_EQ(g_config.defaultLogin[3], '\0');
        if (!c.presses.empty()) {
            // Each press makes effect 6 once, whether it steps a character or moves to another
            // one.
            std::vector<int> sixes(c.presses.size(), 6);
            EXPECT_EQ(effects.Take(), sixes);
        }
        // The name shows where the cursor waits.
        const auto texts = draw.TextsAt(175, 120);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text.substr(0, 3), std::string(c.after, 3));
        EXPECT_EQ(draw.WithPattern(489).size(), 1u);
        Press({'C'});
        EXPECT_EQ(scene->state, kConfigMenu);
        EXPECT_EQ(scene->cursor, VumiConfigMenu::kNameItem);
    }
}

TEST_F(ConfigMenuTest, OnlyZOpensTheNameEditAndAnyButtonReturns) {
    Open();
    GoTo(VumiConfigMenu::kNameItem);
    // Neither X nor C may open the edit from the name item, although both work on the return item.
    Press({'X'});
    Press({'C'});
    EXPECT_EQ(scene->state, kConfigMenu);
    for (int key : {int('Z'), int('X'), int('C')}) {
        SCOPED_TRACE(key);
        Visit();
        GoTo(VumiConfigMenu::kReturnItem);
        effects.Take();
        // The key is held by hand because the release call of Press() would use up one of the 30
        // closing calls counted below.
        Hold(key, true);
        EXPECT_EQ(Call(), kConfigMenuOpen);
        Hold(key, false);
        EXPECT_EQ(scene->state, kConfigClosing);
        EXPECT_EQ(effects.Take(), std::vector<int>{9});
        int calls = 0;
        int32_t r = kConfigMenuOpen;
        while (r == kConfigMenuOpen && calls < 40) {
            r = Call();
            ++calls;
        }
        EXPECT_EQ(r, kConfigMenuClosed);
        EXPECT_EQ(calls, 30) << "29 animated frames and the one that stores";
        EXPECT_TRUE(draw.calls.empty()) << "nothing is drawn in the storing frame";
        // After the last call the menu is ready for its next visit, with the opening state and the
        // cursor on the first item.
        EXPECT_EQ(scene->state, kConfigOpening);
        EXPECT_EQ(scene->cursor, 0);
    }
}

TEST_F(ConfigMenuTest, ClosingStoresTheVisitAndASecondVisitStartsOver) {
    Open();
    Press({kRight});  // difficulty 1 -> 2
    int stored = -1;
    // A wrong value is stored on purpose, so the 2 read back below can only have been written by
    // the closing.
    g_config.SetInt("DIFFICULT", 9);
    ASSERT_EQ(Close(), kConfigMenuClosed);
    ASSERT_TRUE(g_config.GetInt(&stored, "DIFFICULT"));
    EXPECT_EQ(stored, 2);
    ASSERT_TRUE(g_config.GetInt(&stored, "DAMAGE"));
    EXPECT_EQ(stored, g_difficultyPresets[2].damage);

    scene->Reset();
    // The first visit's lines are cleared so that the six counted are the legend queued again.
    g_console.ClearQueue();
    Call();
    EXPECT_EQ(Queued().size(), 6u);
    EXPECT_EQ(scene->state, kConfigOpening);
    EXPECT_EQ(scene->cursor, 0);
}

TEST_F(ConfigMenuTest, SparksRiseBesideTheSelectedRow) {
    Open();
    // The cursor passes items 0 to 2 on the way, so sparks may also lie beside those rows; one
    // beside item 3 is enough.
    GoTo(3);
    const int before = [&] {
        int n = 0;
        for (int32_t i = 0; i < context->enemy->Capacity(); ++i) n += context->enemy->Record(i).type == 900;
        return n;
    }();
    EXPECT_GT(before, 0);
    bool besideRow = false;
    for (int32_t i = 0; i < context->enemy->Capacity(); ++i) {
        const EnemyRecord& r = context->enemy->Record(i);
        // Item 3 lies at y 20 + 20 * 3 = 80 pixels, which is 8000 in the units of the pool. The
        // window allows 500 above it and 300 below, around x 2000.
        if (r.type == 900 && r.x >= 1700 && r.x <= 2300 && r.y >= 7500 && r.y <= 8300) besideRow = true;
    }
    EXPECT_TRUE(besideRow);
}

}  // namespace
