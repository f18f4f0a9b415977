// The settings the game writes at its end, with the settings program saving beside it.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/scenes/config_menu.h"
#include "game/scenes/title.h"
#include "game_run_fixture.h"
#include "settings/config.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

// What the game's end writes of DIFFICULT=0, every key it stores.
const std::string kEasy =
    "DIFFICULT=0\nDAMAGE=10000\nMALTHENWAVE=250\nCUBE=2000\nNETDOWN=500\nREF=0\nSOUND=1\nBGM=1\n"
    "AUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=0\n";
// What the settings program saves for Hard: all of its keys, VIDEO among them.
const std::string kHardSaved =
    "DIFFICULT=3\nDAMAGE=100000\nMALTHENWAVE=2500\nCUBE=8000\nNETDOWN=500\nREF=0\nSOUND=1\nBGM=1\n"
    "VIDEO=1\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=0\n";

std::string SoundOff(std::string text) {
    text.replace(text.find("SOUND=1"), 7, "SOUND=0");
    return text;
}

struct Case {
    const char* what;
    std::optional<std::string> start;    // nothing: no Config.inf when the game starts
    bool soundOff;                       // the in-game menu turns the sound off
    std::optional<std::string> outside;  // saved by another program while the game runs
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class SettingsAtTheEnd : public GameRunFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Saved as the settings program saves: a whole new file renamed over the old.
    void SaveOutside(const std::string& text) {
        const fs::path saved = workDir / "Config.inf.saved";
        std::ofstream(saved, std::ios::binary) << text;
        fs::rename(saved, workDir / "Config.inf");
    }
};

const Case kCases[] = {
    {"no_file_then_saved_outside", std::nullopt, false, kHardSaved, kHardSaved},
    {"easy_then_hard_saved_outside", kEasy, false, kHardSaved, kHardSaved},
    {"sound_off_in_game_and_hard_saved_outside", kEasy, true, kHardSaved, SoundOff(kHardSaved)},
    {"no_file_then_saved_outside_and_sound_off", std::nullopt, true, kHardSaved, SoundOff(kHardSaved)},
    // Alone, the game writes what it always wrote: every item it read or stored.
    {"alone_without_a_file", std::nullopt, false, std::nullopt, ""},
    {"alone_with_a_difficulty", "SCREENMODE=0\nDIFFICULT=0\n", false, std::nullopt,
     "SCREENMODE=0\nDIFFICULT=0\nDAMAGE=10000\nMALTHENWAVE=250\nCUBE=2000\nNETDOWN=500\nREF=0\nSOUND=1\nBGM="
     "1\n"
     "AUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\n"},
    {"alone_with_the_sound_off", kEasy, true, std::nullopt, SoundOff(kEasy)},
};

TEST_P(SettingsAtTheEnd, KeepWhatAnotherProgramSaved) {
    const Case& c = GetParam();
    if (c.start) std::ofstream(workDir / "Config.inf", std::ios::binary) << *c.start;
    int held = 0;  // a key pressed on the last frame, released on this one
    const auto press = [&](int key) {
        Key(key, true);
        held = key;
    };
    bool menuDone = !c.soundOff;
    bool ended = false;
    const int code = Run(
        [&](VumiWindow& w, int64_t) {
            if (held) {
                Key(held, false);
                held = 0;
                return false;
            }
            if (ended) return false;
            if (!menuDone && w.state == kStateTitle && w.title->state == kTitleMenu && w.title->frame == 20) {
                w.title->cursor = kTitleConfig - 1;
                press('Z');
            } else if (!menuDone && w.state == kStateConfigMenu && w.configMenu->state == kConfigMenu) {
                const bool on = g_config.sound == 1;
                w.configMenu->cursor = on ? 1 : VumiConfigMenu::kReturnItem;
                press(on ? plat::vk::Right : 'Z');
                menuDone = !on;
            } else if (menuDone && w.state == kStateTitle) {
                if (c.outside) SaveOutside(*c.outside);
                press(plat::vk::Escape);
                ended = true;
            }
            return false;
        },
        4000);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ended) << "the run reached the title";
    EXPECT_TRUE(fs::is_regular_file(workDir / "Config.inf"));
    EXPECT_EQ(vumi_test::ReadFile(workDir / "Config.inf"), c.expected);
    EXPECT_TRUE(plat::MessageBoxLog().empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, SettingsAtTheEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
