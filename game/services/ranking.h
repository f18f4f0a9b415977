#pragma once
// The ranking and play statistics, kept enciphered in data/score.dat.
#include <array>
#include <cstdint>
#include <vector>

#include "game/services/blowfish.h"
#include "game/services/scene_result.h"

class VumiDraw;

struct RankingRecord {
    char name[4];  // three characters and a zero byte
    int8_t area;   // (stage code + 1) / 2 of the stage in which the run ended
    uint8_t playerType;
    uint8_t weapon;
    uint8_t marks;  // 0x40 stored by Insert, 0x80 stored after a failed stage-file check
    int64_t score;

    // The name as a terminated text, even when a damaged file left no zero byte behind it.
    std::array<char, 4> NameText() const { return {name[0], name[1], name[2], '\0'}; }
};
static_assert(sizeof(RankingRecord) == 16);

class VumiRanking {
public:
    static constexpr const char* kDefaultKey = "KEPO-R7";
    static constexpr uint8_t kMarkStored = 0x40;
    static constexpr uint8_t kMarkDigestFailed = 0x80;
    static constexpr int32_t kHeaderBytes = 52;

    // key: the score file's cipher key (the SCOREKEY setting).
    VumiRanking(VumiDraw* draw, int32_t capacity, const char* key = kDefaultKey);

    // The table a fresh installation starts with: five default runs and zeroed statistics.
    void SetDefaults();
    // False when the file cannot be opened: the default table then stands and is never saved.
    bool Load(const char* path);
    // Writes a temporary file and renames it over the old one; false when that fails.
    bool Save(const char* path) const;
    // Stores a finished run below every record of an equal score; false when it ranks past the table.
    bool Insert(const RankingRecord& record);
    // Compares a stage file's digest with the shipped one; returns digestOk after the check.
    bool CheckDigest(int32_t index, const uint8_t digest[16]);

    // The ranking screen and the achievement rules (defined with the screen).
    int32_t DrawEntry(int32_t x, int32_t y, int32_t index, int32_t rop);
    // keys: the pad's held bits of this frame. kRankingToTitle at frame 440, kRankingToDemo at
    // frame 940, else kRankingShowing.
    int32_t DrawScreen(uint16_t keys);
    void UpdateAchievements(int32_t backPercent, int32_t frontPercent);
    int32_t CountAchievements() const;

    // The file image, and reading one back; Load and Save go through these.
    std::vector<uint8_t> Serialize() const;
    void Deserialize(const uint8_t* data, size_t size);

    uint64_t playTime = 0;
    uint64_t totalScore = 0;
    uint64_t playCount = 0;
    uint64_t achievements = 0;
    uint64_t totalCubes = 0;
    uint64_t overflowScore = 0;
    uint8_t saveOnExit = 1;
    int32_t screenFrame = 0;
    VumiDraw* draw;
    uint8_t digestOk = 1;
    int32_t capacity;
    BlowfishContext cipher;
    std::vector<RankingRecord> records;
    int32_t count = 0;
};
