#pragma once
// The stage schedule: a text file of one command per line, read into a table and scanned once
// per frame for the spawns that are due.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/enemies/enemy_record.h"

struct ScheduleCommand {
    uint8_t letter;  // 0: a line that starts with no known letter
    int32_t numbers[18];
};

class VumiEnemyControl {
public:
    static constexpr int32_t kMaxLines = 1024;
    static constexpr int32_t kMaxNumbers = 18;
    static constexpr int32_t kLinePart = 254;  // characters per read, the line end included
    static constexpr int32_t kGroups = 256;
    static constexpr int32_t kBadGroup = kGroups;  // an s line naming no real group: never holds
    static constexpr const char* kErrorLog = "VECAnalizy.txt";
    // Four times what 1024 parts of 254 characters (with a CR each) can hold: a larger file is no
    // schedule and is refused before it is read, as one that cannot be opened.
    static constexpr uint64_t kLargestFile = 1 << 20;
    // "ファイルの読み込み失敗" in the game's Shift-JIS.
    static constexpr const char kLoadFailed[] =
        "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x8e\xb8\x94\x73";

    VumiEnemyControl();
    ~VumiEnemyControl();
    VumiEnemyControl(const VumiEnemyControl&) = delete;
    VumiEnemyControl& operator=(const VumiEnemyControl&) = delete;

    // True when the file was read. A file that cannot be opened is logged and leaves an empty
    // table: a stage never runs on the schedule of the one before.
    bool Load(const char* path);
    // The MD5 of the file's bytes into digest, then Load; true when the file could be opened.
    // The digest stays as the caller had it when the file cannot be opened.
    bool LoadWithDigest(const char* path, uint8_t digest[16]);
    // Appends text, without a line end, to the error log; false when the log cannot be opened.
    static bool LogLoadError(const char* text);

    // Reads the comma list after a command letter into out (18 entries); returns the count kept.
    static int32_t ParseNumbers(const char* text, int32_t* out);
    // One line part; spawn lines count into spawnCount.
    ScheduleCommand ParseLine(const char* line);

    // The first spawn due on frame, given the groups' counts and frames-at-zero counters.
    bool FirstSpawn(EnemyRecord* record, int32_t frame, const int32_t* counts, const int32_t* cleared);
    // The next spawn of the same frame.
    bool NextSpawn(EnemyRecord* record, int32_t frame, const int32_t* counts, const int32_t* cleared);

    std::vector<ScheduleCommand> commands;
    int32_t cursor = 0;
    int32_t lineCount = 0;
    int32_t windowStart = -1;
    int32_t windowEnd = -1;
    int32_t groupCondition = -1;
    int32_t spawnCount = 0;

    // Splits a whole file's bytes into line parts and parses them from the top of the table.
    void ParseText(const char* data, size_t size);

private:
    bool Scan(EnemyRecord* record, int32_t frame, const int32_t* counts, const int32_t* cleared);
};
