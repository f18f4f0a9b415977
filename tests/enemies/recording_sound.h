#pragma once
// A pool that keeps the sounds it makes instead of playing them.
#include <string>
#include <vector>

#include "game/enemies/enemy.h"

struct RecordedSound {
    std::string op;  // "Play" once, "Loop" looping, "Stop"
    int32_t effect;

    bool operator==(const RecordedSound&) const = default;
};

class RecordingPool : public VumiEnemy {
public:
    using VumiEnemy::VumiEnemy;
    std::vector<int32_t> sounds;          // the effects played once, in order
    std::vector<RecordedSound> soundLog;  // every sound command, in order

    void ClearSounds() {
        sounds.clear();
        soundLog.clear();
    }

protected:
    void PlaySe(int32_t effect) override {
        sounds.push_back(effect);
        soundLog.push_back({"Play", effect});
    }
    void LoopSe(int32_t effect) override { soundLog.push_back({"Loop", effect}); }
    void StopSe(int32_t effect) override { soundLog.push_back({"Stop", effect}); }
};
