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
    if (!GetInt(&level, "DIFFICULT") || level < 0 || level > 5) {
        difficult = 1;
        ApplyRow(g_difficultyFallback);
    } else if (level <= 4) {
        difficult = level;
        Store();
    } else {
        difficult = 5;
        GetInt(&damage, "DAMAGE");
        GetInt(&malthenWave, "MALTHENWAVE");
        GetInt(&cube, "CUBE");
        GetInt(&netDown, "NETDOWN");
    }
    return result;
}

void VumiConfig::Store() {
    if (difficult >= 0 && difficult <= 4) ApplyRow(g_difficultyPresets[difficult]);
    SetInt("DIFFICULT", difficult);
    SetInt("DAMAGE", damage);
    SetInt("MALTHENWAVE", malthenWave);
    SetInt("CUBE", cube);
    SetInt("NETDOWN", netDown);
    SetInt("REF", ref);
    SetInt("SOUND", sound);
    SetInt("BGM", bgm);
#ifdef VUMI_CONFIG_TOOL
    SetInt("VIDEO", video);
#endif
    SetInt("AUTOLOGIN", autoLogin);
    SetString("DEFAULTLOGIN", defaultLogin);
    SetInt("SOUNDPRELOAD", soundPreload);
    SetInt("SCREENMODE", screenMode);
}

#ifndef VUMI_CONFIG_TOOL

namespace {

// The login grid: a character's code is its index here.
const char kLoginAlphabet[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/.,()_<";
static_assert(sizeof kLoginAlphabet - 1 == 44);

}  // namespace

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
        signed char code = static_cast<signed char>(defaultLogin[i]);
        if (code >= 0 && code <= 43) defaultLogin[i] = kLoginAlphabet[code];
    }
}

#endif
