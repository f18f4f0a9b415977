#pragma once
// The in-game configuration menu: difficulty, sound effects, music mode, screen mode, automatic
// login and the default login name, edited in g_config and stored when the menu closes.
#include <cstdint>

#include "game/scenes/object.h"
#include "game/services/scene_result.h"

enum ConfigMenuState : int8_t {
    kConfigOpening = 0,
    kConfigMenu = 1,
    kConfigNameEdit = 2,
    kConfigClosing = 3,
};

class VumiConfigMenu : public VumiObject {
public:
    static constexpr int32_t kItems = 7;
    static constexpr int32_t kReturnItem = 6;
    static constexpr int32_t kNameItem = 5;
    static const char* const kLegend[6];

    explicit VumiConfigMenu(VumiManagement* context);

    // Cursors and counter back to the start of a visit.
    void Reset();
    // The login-name codec on the three characters of g_config's default login.
    void NameToCodes();
    void NameToText();
    // kConfigMenuOpen while open; the item it closed on (kConfigMenuClosed) in the frame the
    // closing ends.
    int32_t Run(Orlix::ORLIX* surface) override;

    int32_t cursor = 0;
    int32_t nameCursor = 0;
    int8_t state = kConfigOpening;
    int32_t backdrop = 0;

private:
    void Opening(int32_t f);
    void MenuStep();
    void ChangeItem(uint16_t trigger);
    void NameEditStep(int32_t f);
    void CommonDrawing(int32_t f);
    int32_t Closing(int32_t f);
    void Spark();
};
