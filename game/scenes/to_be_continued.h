#pragma once
// The sequences after a run: to be continued (variant 0) and the three endings (6, 9 and 12).
#include <cstdint>

#include "game/scenes/object.h"
#include "game/services/scene_result.h"

class VumiTunnel;

class VumiToBeContinued final : public VumiObject {
public:
    static constexpr int32_t kLastFrame0 = 1432;
    static constexpr int32_t kLastFrame6 = 2730;
    static constexpr int32_t kLastFrame9 = 3980;
    static constexpr int32_t kLastFrame12 = 4540;

    explicit VumiToBeContinued(VumiManagement* context);
    ~VumiToBeContinued() override;

    // Each restarts its sequence at frame 0 with the run score cleared.
    void StartVariant0();
    void StartVariant6();
    void StartVariant9();
    void StartVariant12();
    // One frame; kSceneDone from the variant's last frame on (only that frame is drawn),
    // kSceneRunning before.
    int32_t Run(Orlix::ORLIX* surface) override;

    VumiSound* soundManager;
    VumiEnemy* pool;
    VumiTunnel* ownTunnel;
    int8_t variant = 0;

private:
    void Start(int8_t n);
    int32_t LastFrame() const;
    void RunVariant0(int32_t f);
    void RunVariant6(int32_t f);
    void RunVariant9(int32_t f);
    void RunVariant12(int32_t f);

    // Building blocks of the scripts.
    void FastCredit(int32_t f, int32_t pattern, int32_t t0);
    void SlowCredit(int32_t f, int32_t pattern, int32_t t0);
    void CrossFade(int32_t f, int32_t from, int32_t to, int32_t t0, bool dim);
    void NoiseBars();
    void Slide(int32_t f, int32_t t0);
    void AddMark(int32_t y);
};
