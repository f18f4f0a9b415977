#pragma once
// The scene between the title and the first stage: the login name, then the ship and weapon.
#include <cstdint>

#include "game/scenes/object.h"
#include "game/services/scene_result.h"

class VumiNetworkLobby;

// The player's login name: three characters and a terminator, copied into every ranking record.
extern char g_loginName[4];

class VumiPlayerSelect : public VumiObject {
public:
    static constexpr int32_t kDeleteCell = 44;
    static constexpr int32_t kCells = 45;

    explicit VumiPlayerSelect(VumiManagement* context);
    ~VumiPlayerSelect() override;

    // One frame of the name entry; the number of characters entered (kLoginComplete when complete).
    int32_t Login(Orlix::ORLIX* surface);
    // One frame of the confirmation; kSceneDone on the frame it completes.
    int32_t LoginConfirm(Orlix::ORLIX* surface);
    // A SelectResult: the chosen ship on the frame it is confirmed, or back to the title.
    int32_t Run(Orlix::ORLIX* surface) override;
    // The exit animation; true on its last frame.
    bool Leave(Orlix::ORLIX* surface);

    // The byte a login code stands for; other values are left as they are.
    static uint8_t CodeToText(uint8_t code);

    int32_t gridCursor = 11;
    int32_t cursorSlideX = 0;
    int32_t cursorSlideY = 0;
    int32_t entrySlide = 0;
    int32_t entered = 0;
    int32_t shipTilt = 0;
    int32_t shipChoice = 1;
    int32_t weaponTilt = 0;
    int32_t weaponChoice = 0;
    int32_t loginFrames = 0;
    int32_t flashUp = 0;
    int32_t flashDown = 0;
    int32_t flashLeft = 0;
    int32_t flashRight = 0;
    VumiNetworkLobby* lobby = nullptr;

private:
    int32_t FramePattern(int32_t c) const;
    void DrawGrid(int32_t rop);
    void DrawEntered();
    void DrawBands(int32_t base);
    void DrawShips();
    void DrawPlates();
    void DrawWeapons();
    void StepShipTilt();
};
