/*
 * Moves the settings between the named items that VumiInf holds and typed fields. Load reads the
 * file, fills the fields from the items or from fallbacks, and records the base that ChangedItems
 * compares with; Store puts the fields back into the items. Both go through ForEachStored for the
 * names and texts. The login-name pair converts three characters in place between text and grid
 * codes.
 */
#include "settings/config.h"

#include <cstring>

const VumiDifficultyRow g_difficultyPresets[5] = {
    {10000, 250, 2000, 500},   {25000, 500, 5000, 500},    {50000, 1000, 7500, 500},
    {100000, 2500, 8000, 500}, {200000, 5000, 10000, 500},
};
const VumiDifficultyRow g_difficultyFallback = {5000, 250, 1000, 250};

#ifndef VUMI_CONFIG_TOOL
const char* const kDefaultScoreKey = "KEPO-R7";
VumiConfig g_config;
#endif

namespace {

void ReadInt(VumiConfig& config, int& field, const char* name, int fallback) {
    if (!config.GetInt(&field, name)) field = fallback;
}

// strcpy checks no length, so a fallback must fit the 256 bytes with its terminator.
void ReadText(VumiConfig& config, char (&field)[256], const char* name, const char* fallback) {
    if (!config.GetString(field, name)) std::strcpy(field, fallback);
}

}  // namespace

void VumiConfig::ApplyRow(const VumiDifficultyRow& row) {
    damage = row.damage;
    malthenWave = row.malthenWave;
    cube = row.cube;
    netDown = row.netDown;
}

bool VumiConfig::Load(const char* path) {
    bool result = VumiInf::Read(path);
#ifndef VUMI_CONFIG_TOOL
    // nullopt keeps a missing file apart from an empty one when WriteBack compares this with a
    // fresh read.
    readText = result ? std::optional<std::string>(Text()) : std::nullopt;
#endif
    // These three are not looked up in the file: each Load resets them, and ForEachStored leaves
    // them out.
    continueStage = 0;
    playerHitRadius = 20;
    bulletHitRadius = 400;
    ReadInt(*this, sound, "SOUND", 1);
    ReadInt(*this, bgm, "BGM", 1);
#ifdef VUMI_CONFIG_TOOL
    ReadInt(*this, video, "VIDEO", 0);
#endif
    ReadInt(*this, autoLogin, "AUTOLOGIN", 0);
    ReadText(*this, defaultLogin, "DEFAULTLOGIN", "QWX");
    ReadInt(*this, ref, "REF", 0);
    ReadInt(*this, soundPreload, "SOUNDPRELOAD", 0);
    ReadInt(*this, screenMode, "SCREENMODE", 1);
#ifndef VUMI_CONFIG_TOOL
    {
        // An optional key: its absence is no failure worth remembering, and an empty key would
        // leave the cipher without key bytes.
        char kept[kTextSize];
        std::memcpy(kept, errorText, sizeof kept);
        if (!GetString(scoreKey, "SCOREKEY")) {
            std::memcpy(errorText, kept, sizeof kept);
            scoreKey[0] = '\0';
        }
        if (scoreKey[0] == '\0') std::strcpy(scoreKey, kDefaultScoreKey);
    }
#endif

    int level = 0;
    // A DIFFICULT of 6 plays as 1 but with damage 5000, not the 25000 of preset row 1. Without a
    // Store here, the fallback row stays out of the items.
    if (!GetInt(&level, "DIFFICULT") || level < 0 || level > 5) {
        difficult = 1;
        ApplyRow(g_difficultyFallback);
    } else if (level <= 4) {
        difficult = level;
        // Must follow the reads above, since Store puts every listed setting into the items, not
        // just the balance. DIFFICULT 2 gives damage 50000 whatever DAMAGE said.
        Store();
    } else {
        difficult = 5;
        GetInt(&damage, "DAMAGE");
        GetInt(&malthenWave, "MALTHENWAVE");
        GetInt(&cube, "CUBE");
        GetInt(&netDown, "NETDOWN");
    }
#ifndef VUMI_CONFIG_TOOL
    held.clear();
    // ChangedItems compares by index, so the items come first and in their own order.
    for (int i = 0; i < itemCount; ++i) held.push_back({items[i].name, items[i].value});
    ForEachStored([this](const char* name, const std::string& value) {
        // The return leaves only the lambda: a name already held keeps its text from the items,
        // even where Store would write another.
        for (const HeldItem& item : held)
            if (item.name == name) return;
        held.push_back({name, value});
    });
#endif
    return result;
}

void VumiConfig::Store() {
    if (difficult >= 0 && difficult <= 4) ApplyRow(g_difficultyPresets[difficult]);
    ForEachStored([this](const char* name, const std::string& value) { SetString(name, value.c_str()); });
}

// Works out the preset row without touching the fields, so Load can list what Store would write
// while the fallback balance stays in use.
void VumiConfig::ForEachStored(const std::function<void(const char*, const std::string&)>& put) const {
    // A preset difficulty brings its own balance values.
    const VumiDifficultyRow row = difficult >= 0 && difficult <= 4
                                      ? g_difficultyPresets[difficult]
                                      : VumiDifficultyRow{damage, malthenWave, cube, netDown};
    put("DIFFICULT", std::to_string(difficult));
    put("DAMAGE", std::to_string(row.damage));
    put("MALTHENWAVE", std::to_string(row.malthenWave));
    put("CUBE", std::to_string(row.cube));
    put("NETDOWN", std::to_string(row.netDown));
    put("REF", std::to_string(ref));
    put("SOUND", std::to_string(sound));
    put("BGM", std::to_string(bgm));
#ifdef VUMI_CONFIG_TOOL
    put("VIDEO", std::to_string(video));
#endif
    put("AUTOLOGIN", std::to_string(autoLogin));
    // Expects the text form: among grid codes a space is 0 and would end the string early.
    put("DEFAULTLOGIN", defaultLogin);
    put("SOUNDPRELOAD", std::to_string(soundPreload));
    put("SCREENMODE", std::to_string(screenMode));
}

#ifndef VUMI_CONFIG_TOOL

namespace {

// The login grid: a character's code is its index here.
const char kLoginAlphabet[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/.,()_<";
static_assert(sizeof kLoginAlphabet - 1 == 44);

}  // namespace

// "QWX" becomes 27, 33, 34; a character outside the grid stays as it is. Not to be run twice: 'V'
// becomes 32, which is a space in ASCII and would then become 0.
void VumiConfig::LoginNameToCodes() {
    for (int i = 0; i < 3; ++i) {
        char c = defaultLogin[i];
        if (c == '\0') continue;  // a missing character is code 0 already
        for (int code = 0; code < 44; ++code) {
            if (kLoginAlphabet[code] == c) {
                defaultLogin[i] = static_cast<char>(code);
                break;
            }
        }
    }
}

void VumiConfig::LoginNameToText() {
    for (int i = 0; i < 3; ++i) {
        // The signed type makes bytes from 0x80 up negative on every platform, so they fail the
        // range test and stay. A missing character, code 0, comes back as a space.
        signed char code = static_cast<signed char>(defaultLogin[i]);
        if (code >= 0 && code <= 43) defaultLogin[i] = kLoginAlphabet[code];
    }
}

#endif
