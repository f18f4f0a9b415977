// The login name entry, its confirmation, the ship and weapon choice and the exit animation.
#include <cstring>
#include <memory>

#include "game/scenes/player_select.h"
#include "scene_keys_fixture.h"
#include "settings/config.h"

namespace {

// SceneKeysFixture supplies the context the scene is built on and the key handling behind Hold.
// The scene is made after the base set-up and destroyed before the base tear-down, so it never
// outlives what it was built from.
class PlayerSelectTest : public SceneKeysFixture {
protected:
    void SetUp() override {
        SceneKeysFixture::SetUp();
        // The settings and the login name are globals that outlive a test. The automatic login
        // test leaves autoLogin at 1, which would change how Login behaves in whichever test runs
        // next.
        g_config.autoLogin = 0;
        std::memset(g_loginName, 0, sizeof g_loginName);
        scene = std::make_unique<VumiPlayerSelect>(context.get());
        scene->draw = &recorder;
    }
    void TearDown() override {
        scene.reset();
        SceneKeysFixture::TearDown();
    }
    // Runs Login through its opening (phases 0 to 89).
    void Opening() {
        // A return of 0 means no character has been entered yet. The assertion inside this helper
        // leaves only the helper, so a failing test still runs on to its own checks.
        for (int i = 0; i < 90; ++i) ASSERT_EQ(scene->Login(nullptr), 0);
    }
    // One Login call with a key newly pressed, then let go (and one call without it).
    int32_t LoginPress(int key) {
        Hold(key, true);
        recorder.Clear();
        const int32_t r = scene->Login(nullptr);
        Hold(key, false);
        // The second call lets the scene see the key up, so that the next press of the same key
        // counts as new. It is skipped after the completing call, which has already put the phase
        // counter back to 0.
        if (r < kLoginComplete) scene->Login(nullptr);
        return r;
    }
    // Unlike LoginPress this adds no call with the key up, so a caller that wants the same key
    // pressed again must run the scene once in between.
    int32_t RunPress(int key) {
        Hold(key, true);
        const int32_t r = scene->Run(nullptr);
        Hold(key, false);
        return r;
    }
    std::unique_ptr<VumiPlayerSelect> scene;
};

TEST_F(PlayerSelectTest, OpeningTypesTheBootLinesAndTakesNoInputBeforePhase90) {
    Hold('Z', true);
    for (int i = 0; i < 90; ++i) EXPECT_EQ(scene->Login(nullptr), 0);
    Hold('Z', false);
    EXPECT_EQ(scene->gridCursor, 11);
    const std::vector<std::string> lines = Queued();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], " Booting LoginSystem.");
    EXPECT_EQ(lines[4], "  Login:");
}

struct MoveCase {
    int32_t from;
    int key;
    int32_t to;
};

// The grid has 45 cells in rows of 9. Vertical moves keep the column, so up from 3 gives 3 + 36 =
// 39, while horizontal moves run on through the cell numbers: 8 goes to 9 in the next row and 44
// goes to 0.
TEST_F(PlayerSelectTest, CursorWrapsAroundTheGrid) {
    const MoveCase cases[] = {
        {3, plat::vk::Up, 39},    {40, plat::vk::Down, 4}, {44, plat::vk::Right, 0}, {0, plat::vk::Left, 44},
        {11, plat::vk::Down, 20}, {20, plat::vk::Up, 11},  {8, plat::vk::Right, 9},
    };
    Opening();
    for (const MoveCase& c : cases) {
        // Setting the cursor directly keeps each case independent of where the one before it
        // ended.
        scene->gridCursor = c.from;
        LoginPress(c.key);
        EXPECT_EQ(scene->gridCursor, c.to) << c.from << " key " << c.key;
    }
}

TEST_F(PlayerSelectTest, NameOfThreeCharactersWithDeleteThenConfirmationGivesTheText) {
    Opening();
    scene->gridCursor = 27;  // Q
    EXPECT_EQ(LoginPress('Z'), 1);
    // During the entry the name holds cell numbers, not text. LoginConfirm turns them into
    // characters, which is why the text is compared only after its loop below.
    EXPECT_EQ(g_loginName[0], 27);
    EXPECT_EQ(scene->entrySlide, -12) << "the bands glide back 3 pixels a frame";
    scene->gridCursor = VumiPlayerSelect::kDeleteCell;
    EXPECT_EQ(LoginPress('Z'), 0);
    EXPECT_EQ(LoginPress('Z'), 0) << "nothing left to delete";
    for (int32_t code : {33, 38, 43}) {  // W . <
        scene->gridCursor = code;
        LoginPress('Z');
    }
    EXPECT_EQ(scene->entered, 3);
    EXPECT_EQ(scene->frame, 0) << "the completing call resets the phase counter";
    EXPECT_EQ(Queued().back(), "  [1]TracingLaser[2]VovizerOrod");
    int calls = 0;
    int32_t r = kSceneRunning;
    // The limit of 200 makes a confirmation that never ends fail on the call count instead of
    // hanging the test.
    while (r == kSceneRunning && calls < 200) {
        r = scene->LoginConfirm(nullptr);
        ++calls;
    }
    EXPECT_EQ(calls, 81);
    EXPECT_STREQ(g_loginName, "W.<");
    EXPECT_EQ(scene->frame, 0);
}

struct AutoCase {
    const char* setting;
    const char* name;      // the login name after the confirmation
    const char* settings;  // the settings' name afterwards
};

// A short setting is padded with spaces to three characters. A character without a cell of its own
// comes out as the cell numbered by its character code: '&' is 38, the cell of '.', and '!' is 33,
// the cell of W.
TEST_F(PlayerSelectTest, AutomaticLoginTakesTheSettingsNameAfterTheOpening) {
    const AutoCase cases[] = {
        {"QWX", "QWX", "QWX"},
        {"A", "A  ", "A  "},
        {"%&!", "/.W", "/.W"},
    };
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(c.setting);
        scene = std::make_unique<VumiPlayerSelect>(context.get());
        g_config.autoLogin = 1;
        // The whole field is cleared first because strcpy stops at its terminator: "A" written
        // over "QWX" would leave the X in the third place.
        std::memset(g_config.defaultLogin, 0, sizeof g_config.defaultLogin);
        std::strcpy(g_config.defaultLogin, c.setting);
        g_console.Clear();
        Opening();
        EXPECT_EQ(scene->Login(nullptr), kLoginComplete);
        // Entries 0 to 4 are the boot lines of the opening, so the automatic login's line is the
        // sixth.
        EXPECT_EQ(Queued()[5], "[AutoStart] /sbin/AutoLogin");
        while (scene->LoginConfirm(nullptr) == kSceneRunning) {
        }
        EXPECT_STREQ(g_loginName, c.name);
        // Exactly three bytes are compared, which includes the padding spaces and needs no
        // terminator in the field.
        EXPECT_EQ(std::string(g_config.defaultLogin, 3), c.settings);
    }
}

TEST_F(PlayerSelectTest, ChoiceOpensAtPhase11AndConfirmsTheToggledShipAndWeapon) {
    // New presses of A in phases 0 to 10 are ignored; phase 11 sees it let go.
    for (int i = 0; i < 12; ++i) {
        Hold('Z', i % 2 == 0);
        EXPECT_EQ(scene->Run(nullptr), kSelectUndecided) << "phase " << i;
    }
    ReleaseAll();
    Hold(plat::vk::Down, true);
    Hold(plat::vk::Right, true);
    Hold('Z', true);
    g_console.Clear();
    // Both toggles must be applied before the confirmation is evaluated, or the result would name
    // the ship that was chosen before this frame.
    EXPECT_EQ(scene->Run(nullptr), kSelectVidozOder) << "the toggle and the confirmation in one frame";
    ReleaseAll();
    EXPECT_EQ(scene->shipChoice, 2);
    EXPECT_EQ(scene->weaponChoice, 1);
    EXPECT_EQ(scene->flashDown, 8);
    EXPECT_EQ(scene->flashRight, 8);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"[Loading] /sys/mls/Vidoz-Oder.",
                                                  "[Loading] /sys/PlugIn/VovizerOrod."}));
    EXPECT_EQ(scene->frame, 0);
}

TEST_F(PlayerSelectTest, ButtonCGoesBackWithoutALine) {
    // Eleven calls use up phases 0 to 10, so the press falls in phase 11, the first that takes
    // input.
    for (int i = 0; i < 11; ++i) scene->Run(nullptr);
    g_console.Clear();
    EXPECT_EQ(RunPress('C'), kSelectCancelled);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PlayerSelectTest, TiltsMoveOneStepAFrameToTheirEnds) {
    for (int i = 0; i < 15; ++i) scene->Run(nullptr);
    EXPECT_EQ(scene->shipTilt, 10);
    EXPECT_EQ(scene->weaponTilt, 5);
    RunPress(plat::vk::Up);
    EXPECT_EQ(scene->shipChoice, 2);
    EXPECT_EQ(scene->shipTilt, 9);
    // The arrow blinks while its flash counts down: drawn on even counts only.
    std::vector<bool> shown;
    // The press sets the flash to 8, so these nine calls see 7, 6, 5, 4, 3, 2, 1, 0 and 0. The odd
    // counts hide the arrow, and at 0 it stays visible.
    for (int i = 0; i < 9; ++i) {
        recorder.Clear();
        scene->Run(nullptr);
        shown.push_back(!recorder.WithPattern(1347).empty() && recorder.Of("PutRotateDepthRop").size() == 4);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true, false, true, false, true, true}));
}

TEST_F(PlayerSelectTest, LeaveEndsOnIts81stCallWithTheShutterClosed) {
    int calls = 0;
    bool done = false;
    while (!done && calls < 200) {
        // Clearing before every call leaves only the last call's draws for the tile count after
        // the loop: 9 * 3 + 8 * 4 = 59.
        recorder.Clear();
        done = scene->Leave(nullptr);
        ++calls;
    }
    EXPECT_EQ(calls, 81);
    // At the last phase every tile of the checkered shutter is drawn in full: 9 rows of 3 and
    // 8 rows of 4.
    size_t tiles = 0;
    for (const RecordedDraw& d : recorder.Of("PutCentered"))
        if (d[2] == 1348) ++tiles;
    EXPECT_EQ(tiles, 59u);
}

}  // namespace
