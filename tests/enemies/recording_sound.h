#pragma once
// A pool that keeps the sounds it makes instead of playing them.
#include <string>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/enemies/turn.h"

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

    // The turn the pool's frame would give record index, with the ship at (px, py) and the
    // frame's outputs where the caller wants them; for calling one behaviour or step directly.
    Turn TurnOf(int32_t index, int32_t px, int32_t py, FrameResult* frame, bool* fired, VumiDraw* drawTo,
                VumiHits* hitsTo, int32_t* enemies, int32_t* targets) {
        EnemyRecord& r = Record(index);
        return Turn{*this,    r,
                    index,    px - r.x,
                    py - r.y, px,
                    py,       frame,
                    fired,    drawTo,
                    hitsTo,   enemies,
                    targets,  static_cast<void (VumiEnemy::*)(int32_t)>(&RecordingPool::PlaySe)};
    }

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
