#pragma once
// The game's settings, held in Config.inf. The settings program builds this same source with
// VUMI_CONFIG_TOOL defined: it keeps the extra key VIDEO and has no login-name codec.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/inf.h"

struct VumiDifficultyRow {
    int damage;
    int malthenWave;
    int cube;
    int netDown;
};

// Rows for DIFFICULT 0 to 4.
extern const VumiDifficultyRow g_difficultyPresets[5];
// What a missing or unusable DIFFICULT gives; never written back.
extern const VumiDifficultyRow g_difficultyFallback;

class VumiConfig : public VumiInf {
public:
    VumiConfig() = default;

    // Loading is what reading a settings object means.
    bool Read(const char* path) override { return Load(path); }
    bool Load(const char* path);
    void Store();

#ifndef VUMI_CONFIG_TOOL
    void LoginNameToCodes();
    void LoginNameToText();
    // Writes the settings back at the game's end. Where the file is as Load read it (or still
    // missing), every item is written, as Write does; where another program saved it meanwhile,
    // only the settings changed since Load go over the file as it is now, and a file that cannot
    // be read then is left as it is. False, with errorText, when the write failed.
    bool WriteBack(const char* path);
#endif

    int damage = 0;
    int malthenWave = 0;
    int cube = 0;
    int sound = 0;
    int difficult = 0;
    int bgm = 0;
#ifdef VUMI_CONFIG_TOOL
    int video = 0;
#endif
    int netDown = 0;
    int autoLogin = 0;
    int ref = 0;
    char defaultLogin[256] = {};
    int continueStage = 0;
    int playerHitRadius = 0;
    int bulletHitRadius = 0;
    int testMode = 0;
    int soundPreload = 0;
    int screenMode = 0;
#ifndef VUMI_CONFIG_TOOL
    // Cipher key of the ranking file (its bytes up to the terminator). Kept in Config.inf only
    // when the file names one; otherwise the built-in default.
    char scoreKey[256] = {};
#endif

private:
    void ApplyRow(const VumiDifficultyRow& row);
    // Every setting Store writes, by name, with the text it writes for it.
    void ForEachStored(const std::function<void(const char* name, const std::string& value)>& put) const;
#ifndef VUMI_CONFIG_TOOL
    struct HeldItem {
        std::string name;
        std::string value;
    };
    // What the last Load read (nothing when the file was missing), and the items the game held
    // once it had loaded, followed by those a Store would add then: the base of this run's changes.
    std::optional<std::string> readText;
    std::vector<HeldItem> held;
    // The items that changed since Load; the balance values go with the difficulty that brings them.
    std::vector<int> ChangedItems() const;
#endif
};

#ifndef VUMI_CONFIG_TOOL
extern const char* const kDefaultScoreKey;
// The game's one settings object.
extern VumiConfig g_config;
#endif
