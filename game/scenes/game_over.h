#pragma once
// The scene that closes a run whose ship was destroyed: 419 frames, skippable from frame 98.
#include <cstdint>

#include "game/scenes/object.h"
#include "game/services/scene_result.h"

class VumiGameOver final : public VumiObject {
public:
    static constexpr int32_t kLastFrame = 418;

    explicit VumiGameOver(VumiManagement* context);

    // Back to frame 0 of the sequence, with the run score cleared.
    void Start();
    // kSceneRunning while the sequence runs, kSceneDone once it has finished.
    int32_t Run(Orlix::ORLIX* surface) override;

    VumiSound* soundManager;
    VumiEnemy* pool;
    VumiControl* pad;
    uint8_t done = 0;
};
