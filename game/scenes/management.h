#pragma once
// The game context: owns the shared game objects and holds the values of the current run.
#include <cstdint>
#include <string>

class VumiCustomTable;
class VumiControl;
class VumiDraw;
class VumiHits;
class VumiEnemy;
class VumiPlayer;
class VumiLogo;
class VumiTunnel;
class VumiSound;
class VumiToBeContinued;
class VumiGameOver;
class VumiFlagClass;
class VumiRanking;

class VumiManagement {
public:
    static constexpr int32_t kRunTime = 180000;  // ms
    static constexpr int32_t kDrawCommands = 2048;
    static constexpr int32_t kPoolRecords = 2048;
    static constexpr int32_t kRankingRecords = 128;
    static constexpr const char* kScorePath = ".\\data\\score.dat";

    // Creates the owned objects in dependency order: each one may read the pointers made before it.
    VumiManagement();
    // Saves the ranking when it asks for it, then deletes every owned object.
    ~VumiManagement();
    VumiManagement(const VumiManagement&) = delete;
    VumiManagement& operator=(const VumiManagement&) = delete;

    // Writes the ranking when it asks for it; false when that failed.
    bool SaveRanking();
    // What the player is told when the ranking could not be written.
    static std::string RankingNotWritten();

    VumiCustomTable* customTable = nullptr;
    VumiControl* control = nullptr;
    VumiDraw* draw = nullptr;
    VumiHits* hits = nullptr;
    VumiEnemy* enemy = nullptr;
    VumiPlayer* player = nullptr;
    VumiLogo* logo = nullptr;
    VumiTunnel* tunnel = nullptr;
    VumiSound* sound = nullptr;
    VumiToBeContinued* toBeContinued = nullptr;
    VumiGameOver* gameOver = nullptr;
    VumiFlagClass* flags = nullptr;
    VumiRanking* ranking = nullptr;

    int64_t score = 0;
    int32_t timeLeft = kRunTime;
    int32_t gauge = 0;
    int32_t timeReserve = 0;
};

// Observer of the context's construction and destruction steps ("create sound", "delete sound",
// "save ranking"); null in the game. Lets a check follow the order without doubles of every class.
using ManagementStepObserver = void (*)(const char* step);
