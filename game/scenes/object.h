#pragma once
// The scene base: the shared object pointers, the run's score, time and gauge, and the HUD.
#include <cstdint>

namespace Orlix {
struct ORLIX;
}
class VumiManagement;
class VumiDraw;
class VumiControl;
class VumiPlayer;
class VumiEnemy;
class VumiHits;
class VumiLogo;
class VumiBG;
class VumiTunnel;
class VumiSound;
class VumiFlagClass;
class VumiRanking;

class VumiObject {
public:
    // The damage gauge's top: a hit that fills it ends the session.
    static constexpr int32_t kGaugeFull = 1000000;

    // Takes the context's pointers and starts a fresh run score.
    explicit VumiObject(VumiManagement* context);
    virtual ~VumiObject() = default;
    VumiObject(const VumiObject&) = delete;
    VumiObject& operator=(const VumiObject&) = delete;

    // One frame of the scene; what the result means is the scene's.
    virtual int32_t Run(Orlix::ORLIX* surface);

    // A drain comes out of the reserve first, then out of the time left.
    void AddTime(int32_t delta);
    // Adds to the run score and to the lifetime total.
    void AddScore(int64_t points);
    // Whatever carries past either end of the gauge becomes score, in whole tens.
    void AddGauge(int64_t delta, int32_t multiplier);

    // HUD pieces at screen positions; they only queue draw commands.
    void DrawScore(int32_t x, int32_t y);
    void DrawTime(int32_t x, int32_t y);
    void DrawGauge(int32_t x, int32_t y);
    void DrawNumber4(int32_t x, int32_t y, int32_t value);

    VumiDraw* draw;
    VumiControl* control;
    VumiPlayer* player;
    VumiEnemy* enemy;
    VumiHits* hits;
    VumiLogo* logo;
    VumiBG* scroll = nullptr;   // set by the stage scene
    VumiBG* network = nullptr;  // set by the stage scene
    VumiTunnel* tunnel;
    VumiSound* sound;
    VumiFlagClass* flags = nullptr;  // set by the stage scene
    VumiRanking* ranking;
    int32_t frame = 0;
    int64_t* score;
    int32_t* timeLeft;
    int32_t* timeReserve;
    int32_t* gauge;
    int32_t blink = 0;

private:
    // Adds to the run score without wrapping past the 64-bit range.
    void AddToScore(int64_t points);
};
