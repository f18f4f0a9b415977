/*
 * Checks how VumiConfig turns the text of Config.inf into fields and back into bytes. Load parses
 * the lines into items and fields, Store puts the fields into the items, and Write puts the items
 * out, so lines the game does not use survive a round trip. A preset difficulty makes Load store
 * by itself, which is why some files grow without a Store call in the test. Most tests write a
 * small file, load it, compare fields and then compare the written file byte for byte, so key
 * order matters as much as values. The login tests work on the name buffer alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/config.h"
#include "tests/settings/settings_files.h"

namespace {

// The seven keys that follow the difficulty block, in the order Store adds them, with the values
// Load gives when the file lacks them.
const std::string kStoredDefaults =
    "REF=0\nSOUND=1\nBGM=1\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n";

// The five lines of the difficulty block in Store's order; the byte comparisons depend on it.
std::string Preset(int level, int damage, int wave, int cube, int netDown) {
    return "DIFFICULT=" + std::to_string(level) + "\nDAMAGE=" + std::to_string(damage) +
           "\nMALTHENWAVE=" + std::to_string(wave) + "\nCUBE=" + std::to_string(cube) +
           "\nNETDOWN=" + std::to_string(netDown) + "\n";
}

// Config.inf text -> fields after Load -> bytes written back at exit (no Store in between).
TEST(VumiConfigLoad, DifficultyCases) {
    struct Case {
        const char* name;
        std::string text;  // nullptr-like: "<none>" means no file at all
        int difficult, damage, malthenWave, cube, netDown;
        std::string written;
    };
    // Three outcomes are covered. Levels 0 to 4 replace the four balance values with the preset,
    // even over a DAMAGE line in the file, and add the missing keys. Level 5 takes the four values
    // from the file, with 0 for one that is absent or not a number, and leaves the file as it was.
    // An absent or unusable level gives level 1 with 5000, 250, 1000 and 250, which is not preset
    // 1 with its 25000, 500, 5000 and 500, and the file is left alone too.
    const Case cases[] = {
        {"no file", "<none>", 1, 5000, 250, 1000, 250, ""},
        {"missing", "SOUND=0\n", 1, 5000, 250, 1000, 250, "SOUND=0\n"},
        {"text", "DIFFICULT=hard\n", 1, 5000, 250, 1000, 250, "DIFFICULT=hard\n"},
        {"-1", "DIFFICULT=-1\n", 1, 5000, 250, 1000, 250, "DIFFICULT=-1\n"},
        {"0", "DIFFICULT=0\n", 0, 10000, 250, 2000, 500, Preset(0, 10000, 250, 2000, 500) + kStoredDefaults},
        {"1", "DIFFICULT=1\n", 1, 25000, 500, 5000, 500, Preset(1, 25000, 500, 5000, 500) + kStoredDefaults},
        {"2", "DIFFICULT=2\n", 2, 50000, 1000, 7500, 500,
         Preset(2, 50000, 1000, 7500, 500) + kStoredDefaults},
        {"3 with DAMAGE=1", "DIFFICULT=3\nDAMAGE=1\n", 3, 100000, 2500, 8000, 500,
         Preset(3, 100000, 2500, 8000, 500) + kStoredDefaults},
        {"4", "DIFFICULT=4\n", 4, 200000, 5000, 10000, 500,
         Preset(4, 200000, 5000, 10000, 500) + kStoredDefaults},
        {"5 with DAMAGE=1234", "DIFFICULT=5\nDAMAGE=1234\nCUBE=x\n", 5, 1234, 0, 0, 0,
         "DIFFICULT=5\nDAMAGE=1234\nCUBE=x\n"},
        {"5 with all four", "DIFFICULT=5\nDAMAGE=1\nMALTHENWAVE=2\nCUBE=3\nNETDOWN=4\n", 5, 1, 2, 3, 4,
         "DIFFICULT=5\nDAMAGE=1\nMALTHENWAVE=2\nCUBE=3\nNETDOWN=4\n"},
        {"7", "DIFFICULT=7\n", 1, 5000, 250, 1000, 250, "DIFFICULT=7\n"},
        // Existing items are updated in place; the others follow in Store's order.
        {"2 among other keys", "SOUND=0\nX=y\nDIFFICULT=2\n[no]\n", 1, 5000, 250, 1000, 250,
         "SOUND=0\nX=y\nDIFFICULT=2\n[no]\n"},
        {"1 after other keys", "SCREENMODE=0\nX=y\nDIFFICULT=1\n", 1, 25000, 500, 5000, 500,
         "SCREENMODE=0\nX=y\nDIFFICULT=1\nDAMAGE=25000\nMALTHENWAVE=500\nCUBE=5000\nNETDOWN=500\nREF="
         "0\nSOUND=1\n"
         "BGM=1\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\n"},
    };
    for (const Case& c : cases) {
        auto dir = SettingsTempDir();
        auto path = dir / "Config.inf";
        if (c.text != "<none>") WriteBytes(path, c.text);
        VumiConfig config;
        // Load reports only whether there was a file to read; a bad value or a section line still
        // counts as success.
        EXPECT_EQ(config.Load(path.c_str()), c.text != "<none>") << c.name;
        EXPECT_EQ(config.difficult, c.difficult) << c.name;
        EXPECT_EQ(config.damage, c.damage) << c.name;
        EXPECT_EQ(config.malthenWave, c.malthenWave) << c.name;
        EXPECT_EQ(config.cube, c.cube) << c.name;
        EXPECT_EQ(config.netDown, c.netDown) << c.name;
        ASSERT_TRUE(config.Write(path.c_str())) << c.name;
        EXPECT_EQ(vumi_test::ReadFile(path), c.written) << c.name;
    }
}

TEST(VumiConfigLoad, OtherKeysAndTheirDefaults) {
    auto dir = SettingsTempDir();
    auto path = dir / "Config.inf";
    // Level 5 keeps Load from storing, so the final comparison sees the items just as they were
    // read, "SOUND=on" included.
    const std::string text =
        "DIFFICULT=5\nDAMAGE=1\nMALTHENWAVE=2\nCUBE=3\nNETDOWN=4\nSOUND=on\nBGM=2\nAUTOLOGIN=1\n"
        "DEFAULTLOGIN=AB\nREF=3\nSOUNDPRELOAD=1\nSCREENMODE=0\nVIDEO=1\n";
    WriteBytes(path, text);
    VumiConfig config;
    // A stale value that the load has to reset to 0.
    config.continueStage = 4;
    ASSERT_TRUE(config.Read(path.c_str()));  // reading a settings object loads it
    // "on" is not a number, so the default 1 stands and errorText names the item.
    EXPECT_EQ(config.sound, 1);
    EXPECT_STREQ(config.errorText, "アイテム[SOUND]は数字以外の文字が使用されています。");
    EXPECT_EQ(config.bgm, 2);
    EXPECT_EQ(config.autoLogin, 1);
    EXPECT_STREQ(config.defaultLogin, "AB");
    EXPECT_EQ(config.ref, 3);
    EXPECT_EQ(config.soundPreload, 1);
    EXPECT_EQ(config.screenMode, 0);
    EXPECT_EQ(config.continueStage, 0);
    EXPECT_EQ(config.playerHitRadius, 20);
    EXPECT_EQ(config.bulletHitRadius, 400);
    EXPECT_EQ(config.testMode, 0);
    // The game never reads VIDEO but writes it back in its place.
    ASSERT_TRUE(config.Write(path.c_str()));
    EXPECT_EQ(vumi_test::ReadFile(path), text);

    VumiConfig defaults;
    // Load returns false here but has still set every field checked below, so a caller can go on
    // with the defaults.
    ASSERT_FALSE(defaults.Load((dir / "missing.inf").c_str()));
    EXPECT_EQ(defaults.sound, 1);
    EXPECT_EQ(defaults.bgm, 1);
    EXPECT_EQ(defaults.autoLogin, 0);
    EXPECT_STREQ(defaults.defaultLogin, "QWX");
    EXPECT_EQ(defaults.ref, 0);
    EXPECT_EQ(defaults.soundPreload, 0);
    EXPECT_EQ(defaults.screenMode, 1);
    EXPECT_EQ(defaults.itemCount, 0);
}

// A section line after the keys discards what came before it: level 3 would give damage 100000,
// yet the result is level 1 with 5000, as if no key had been read.
TEST(VumiConfigLoad, KeysBeforeASectionLineGiveTheDefaults) {
    auto dir = SettingsTempDir();
    auto path = dir / "Config.inf";
    WriteBytes(path, "DIFFICULT=3\nSOUND=0\n[Game]\n");
    VumiConfig config;
    ASSERT_TRUE(config.Load(path.c_str()));
    EXPECT_EQ(config.difficult, 1);
    EXPECT_EQ(config.damage, 5000);
    EXPECT_EQ(config.sound, 1);
}

TEST(VumiConfigLoad, CrLfFileAndLongValues) {
    auto dir = SettingsTempDir();
    auto path = dir / "Config.inf";
    const std::string longLogin(252, 'Z');
    WriteBytes(path, "DIFFICULT=2\r\nDEFAULTLOGIN=" + longLogin.substr(0, 240) + "\r\nSOUND=0\r\n");
    VumiConfig config;
    ASSERT_TRUE(config.Load(path.c_str()));
    EXPECT_EQ(config.difficult, 2);
    EXPECT_EQ(config.sound, 0);
    // The exact match also shows that the carriage return is not taken into the value.
    EXPECT_EQ(std::string(config.defaultLogin), longLogin.substr(0, 240));

    // A line longer than a read piece: the value keeps its first 240 characters after the name.
    WriteBytes(path, "DEFAULTLOGIN=" + std::string(300, 'L') + "\nDIFFICULT=0\n");
    VumiConfig cut;
    ASSERT_TRUE(cut.Load(path.c_str()));
    // The first 254 characters of the line count, and "DEFAULTLOGIN=" uses 13 of them, which
    // leaves 241. The other 59 of the line's 313 are dropped, and they do not disturb the
    // DIFFICULT line after them.
    EXPECT_EQ(std::string(cut.defaultLogin), std::string(254 - 13, 'L'));
    EXPECT_EQ(cut.difficult, 0);
    EXPECT_EQ(cut.damage, 10000);
}

TEST(VumiConfigStore, WritesPresetsAndEveryKey) {
    VumiConfig config;
    config.difficult = 4;
    config.sound = 0;
    config.bgm = 2;
    std::strcpy(config.defaultLogin, "R7.");
    // Store also updates the fields: level 4 sets damage to 200000 in the object, not just in the
    // items to be written.
    config.Store();
    EXPECT_EQ(config.damage, 200000);
    auto dir = SettingsTempDir();
    ASSERT_TRUE(config.Write((dir / "c.inf").c_str()));
    // SCREENMODE is 0 here, unlike in kStoredDefaults, because this object was never loaded and
    // the default of 1 comes from Load.
    EXPECT_EQ(vumi_test::ReadFile(dir / "c.inf"), Preset(4, 200000, 5000, 10000, 500) +
                                                      "REF=0\nSOUND=0\nBGM=2\nAUTOLOGIN=0\nDEFAULTLOGIN=R7.\n"
                                                      "SOUNDPRELOAD=0\nSCREENMODE=0\n");

    // Level 5 keeps the four values as they are.
    config.difficult = 5;
    config.damage = 77;
    config.Store();
    EXPECT_EQ(config.damage, 77);
}

TEST(VumiConfigScoreKey, DefaultsAndIsWrittenOnlyWhenTheFileHeldIt) {
    auto dir = SettingsTempDir();
    auto path = dir / "Config.inf";
    WriteBytes(path, "DIFFICULT=1\n");
    VumiConfig config;
    ASSERT_TRUE(config.Load(path.c_str()));
    EXPECT_STREQ(config.scoreKey, "KEPO-R7");
    config.Store();
    ASSERT_TRUE(config.Write(path.c_str()));
    // The default key stays in memory: Store adds the other missing keys but not this one.
    EXPECT_EQ(vumi_test::ReadFile(path).find("SCOREKEY"), std::string::npos);

    WriteBytes(path, "SCOREKEY=my own key\nDIFFICULT=1\n");
    // The same object is loaded again and again from here on, so each load must replace the key
    // left by the one before.
    ASSERT_TRUE(config.Load(path.c_str()));
    EXPECT_STREQ(config.scoreKey, "my own key");
    config.Store();
    ASSERT_TRUE(config.Write(path.c_str()));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // file begins with that line.
    EXPECT_EQ(vumi_test::ReadFile(path).rfind("SCOREKEY=my own key\n", 0), 0u);

    // An empty key, or a later file without one, falls back to the default.
    WriteBytes(path, "SCOREKEY=\n");
    ASSERT_TRUE(config.Load(path.c_str()));
    EXPECT_STREQ(config.scoreKey, "KEPO-R7");
    WriteBytes(path, "SCOREKEY=x\n");
    ASSERT_TRUE(config.Load(path.c_str()));
    WriteBytes(path, "SOUND=0\n");
    ASSERT_TRUE(config.Load(path.c_str()));
    EXPECT_STREQ(config.scoreKey, "KEPO-R7");
}

// Codes run from 0 to 43: space is 0, the digits are 1 to 10, A to Z are 11 to 36, and seven signs
// from '/' to '<' take 37 to 43. So Q, the 17th letter, is 11 + 16 = 27. A zero byte also becomes
// code 0, and code 0 turns back into a space, which is why "AB" returns as "AB" with a space after
// it.
TEST(VumiConfigLogin, CodecCases) {
    struct Case {
        const char* text;  // three bytes
        unsigned char codes[3];
        const char* back;
    };
    const Case cases[] = {
        {"QWX", {27, 33, 34}, "QWX"}, {"AB", {11, 12, 0}, "AB "},      {"", {0, 0, 0}, "   "},
        {" 09", {0, 1, 10}, " 09"},   {"/.,", {37, 38, 39}, "/.,"},    {"()_", {40, 41, 42}, "()_"},
        {"<Z<", {43, 36, 43}, "<Z<"}, {"a-~", {'a', '-', '~'}, "a-~"},  // not in the alphabet, and no code:
                                                                        // unchanged both ways
    };
    for (const Case& c : cases) {
        VumiConfig config;
        // For the empty text strcpy writes a single byte, so without this the second and third
        // bytes would keep what the constructor put there.
        std::memset(config.defaultLogin, 0, sizeof config.defaultLogin);
        std::strcpy(config.defaultLogin, c.text);
        config.LoginNameToCodes();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(static_cast<unsigned char>(config.defaultLogin[i]), c.codes[i]) << c.text << " " << i;
        }
        config.LoginNameToText();
        // The length is given because exactly three bytes are compared, whatever follows them.
        EXPECT_EQ(std::string(config.defaultLogin, 3), std::string(c.back)) << c.text;
    }

    // Bytes that are no code (negative, or above 43) stay as they are; only three bytes change.
    VumiConfig config;
    // 44 is the first value past the codes, and 0xE3 is negative where char is signed. Code 5
    // becomes '4', since '0' is 1. The fourth byte, 7, would become '6' if the conversion went
    // beyond three bytes.
    const char raw[] = {44, static_cast<char>(0xE3), 5, 7, 0};
    std::memcpy(config.defaultLogin, raw, sizeof raw);
    config.LoginNameToText();
    EXPECT_EQ(config.defaultLogin[0], 44);
    EXPECT_EQ(config.defaultLogin[1], static_cast<char>(0xE3));
    EXPECT_EQ(config.defaultLogin[2], '4');
    EXPECT_EQ(config.defaultLogin[3], 7);
}

}  // namespace
