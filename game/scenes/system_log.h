#pragma once
// The system log: the lifetime statistics and the 26 achievement icons on four pages of eight.
#include <cstdint>

#include "game/scenes/object.h"
#include "game/services/scene_result.h"

enum SystemLogPhase : uint8_t { kSyslogOpening = 0, kSyslogBrowsing = 1, kSyslogClosing = 2 };

class VumiSystemLog : public VumiObject {
public:
    static constexpr int32_t kPages = 4;
    static constexpr int32_t kAchievements = 26;

    explicit VumiSystemLog(VumiManagement* context);

    // Page 0, sliding in from the left; called before every opening.
    void Reset();
    // An achievement's icon, or the locked icon while it is not earned; nothing past the 26.
    void DrawFlag(int32_t index, int32_t x, int32_t y, int32_t pattern, int32_t rop);
    // The page and count texts and the four statistics rows, faded by step 0 to 8.
    void DrawStats(int32_t step);
    // kSceneRunning while open, kSceneDone in the last frame of the closing.
    int32_t Run(Orlix::ORLIX* surface) override;

    int32_t page = 0;
    int32_t slide = -8;
    VumiTunnel* tunnelPicture;
    VumiSound* soundManager;
    VumiEnemy* pool;
    uint8_t phase = kSyslogOpening;

private:
    void DrawNumber(int32_t x, int32_t y, uint64_t value, int32_t digits, int32_t rop, int32_t dim);
    void DrawPageTexts(int32_t rop);
    bool Opening(int32_t t);
    void Browsing();
    int32_t Closing(int32_t t);
};
