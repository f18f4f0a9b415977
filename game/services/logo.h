#pragma once
// The large animated overlays: title logo, stage banners, boss warning and the closing pieces.
#include <cstdint>

#include "game/services/backgrounds.h"

// Scenes choose an animation by writing the pair state = n, frame = 0.
enum LogoState : uint8_t {
    kLogoNone = 0,
    kLogoTitle = 1,
    kLogoBannerOrigin = 4,
    kLogoBannerChaos = 5,
    kLogoBannerMirage = 6,
    kLogoBannerMebius = 7,
    kLogoBannerEschatology = 8,
    kLogoBannerSpare = 9,
    kLogoBannerRoam = 10,
    kLogoBossWarning = 12,
    kLogoBossDestroyed = 13,
    kLogoRoamClosing = 14,
    kLogoFinalLeadIn = 15,
};

// The animation's frame counter is the base's `frame`.
class VumiLogo : public VumiBG {
public:
    explicit VumiLogo(VumiDraw* draw) : VumiBG(draw, 0, 0, 0, 0) {}

    // Draws the current state's frame, then counts the frame up (in every state).
    void Run() override;

    uint8_t state = kLogoNone;

private:
    void RunTitle(int32_t t);
    void RunBanner(int32_t n);
    void RunWarning(int32_t t);
    void RunBossDestroyed(int32_t t);
    void RunRoamClosing(int32_t t);
    void RunFinalLeadIn(int32_t t);
    // m rings of a pattern around the middle, each 2 × step larger than the last.
    void Rings(int32_t m, int32_t step, int32_t pattern, int32_t rop);
    void End();
};
