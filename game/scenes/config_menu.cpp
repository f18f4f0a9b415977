/*
 * Runs the settings menu as a four-state machine that moves one step per Run call: opening
 * animation, menu, name editor and closing animation, after which the state is back at opening.
 * Run passes each step the frame counter read at the start and adds one afterwards, so positions
 * and fades are computed from that number alone. The steps edit g_config directly, with no path
 * that undoes a change, and Closing stores it at the end. The row cursor is shared: ChangeItem
 * edits that row, while CommonDrawing and Spark mark it. Call Reset before another visit, because
 * Opening prints its legend only at frame 0 and Closing leaves the counter at 1.
 */
#include "game/scenes/config_menu.h"

#include "game/enemies/enemy.h"
#include "game/patterns.h"
#include "game/services/console.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/random.h"
#include "game/services/scene_result.h"
#include "game/services/sound.h"
#include "settings/config.h"

namespace {

// The picture for the custom difficulty directly follows the five for difficulties 0 to 4.
constexpr int32_t kDifficultyCustom = pat_title::kPatDifficultyValues + 5;
constexpr int32_t kLowerFrame = pat_title::kPatConfigFrames + 1;

// These three go to PlaySe: kDecide for a changed value, name position or letter, kDevice for
// entering or leaving the name editor and for starting the close, kClick for moving between rows.
constexpr int32_t kDecide = 6;
constexpr int32_t kDevice = 9;
constexpr int32_t kClick = 10;

constexpr int32_t kOpeningFrames = 30;
constexpr int32_t kClosingFrames = 30;
constexpr int32_t kNameLength = 3;
constexpr int32_t kLoginCodes = 44;
constexpr int32_t kCustomDifficulty = 5;

constexpr uint16_t kSides = VumiControl::kLeft | VumiControl::kRight;

// An on/off value turned over from how it acts: a hand-edited 2 or -1 becomes 0 or 1 rather than
// 1 - value, which would act as before and leave the item stuck.
int32_t TurnOver(bool actsOn) {
    return actsOn ? 0 : 1;
}

// Steps a value by one within 0 .. count - 1, wrapping at both ends.
int32_t Wrap(int32_t value, int32_t count) {
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder: Wrap(-1, 5) gives -1 + 5 = 4, and Wrap(5, 5) gives 0.
    return ((value % count) + count) % count;
}

// 0 and 1 have pictures; anything else (a hand-edited file) shows none.
int32_t OnOffPicture(int32_t value, int32_t first) {
    return value == 0 || value == 1 ? first + value : -1;
}

// The value picture of an item, or -1 for none.
int32_t ValuePicture(int32_t item) {
    switch (item) {
        case 0:
            if (g_config.difficult >= 0 && g_config.difficult <= 4)
                return pat_title::kPatDifficultyValues + g_config.difficult;
            return g_config.difficult == kCustomDifficulty ? kDifficultyCustom : -1;
        case 1:
            return OnOffPicture(g_config.sound, pat_title::kPatOffOn);
        case 2:
            // The range reaches kBgmCd, beyond the three values ChangeItem steps through, so a
            // mode that came from the settings file still shows its picture.
            return g_config.bgm >= kBgmOff && g_config.bgm <= kBgmCd
                       ? pat_title::kPatMusicValues + g_config.bgm
                       : -1;
        case 3:
            return OnOffPicture(g_config.screenMode, pat_title::kPatScreenModes);
        case 4:
            return OnOffPicture(g_config.autoLogin, pat_title::kPatOffOn);
        default:
            return -1;
    }
}

}  // namespace

const char* const VumiConfigMenu::kLegend[6] = {
    " Starting MSL ConfigurationMenu.", "   Version 0.97Beta.",  "  Created by Ossin Varle.",
    "[1]Adjustment [2]phonology",       "[3]Memody     [4]Card", "[5]Autologin  [Q]Return",
};

VumiConfigMenu::VumiConfigMenu(VumiManagement* context) : VumiObject(context) {
    cursor = 0;
    frame = 0;
    state = kConfigOpening;
}

// Leaves state alone: the constructor and the end of Closing have already set it to opening.
void VumiConfigMenu::Reset() {
    cursor = 0;
    nameCursor = 0;
    frame = 0;
}

void VumiConfigMenu::NameToCodes() {
    g_config.LoginNameToCodes();
}

void VumiConfigMenu::NameToText() {
    g_config.LoginNameToText();
}

void VumiConfigMenu::Opening(int32_t f) {
    if (f == 0) {
        g_console.ClearQueue();
        for (const char* line : kLegend) g_console.AddLine(line, 0);
    }
    if (f < kOpeningFrames) {
        // d counts down from 30 to 1, and the squared offsets slow each piece as it arrives. The
        // upper piece goes from 12 + 900 / 6 = 162 to 12, the lower one from 2 to 152, which are
        // the resting places drawn from frame 30 on, so nothing jumps at the handover.
        const int32_t d = kOpeningFrames - f;
        const int32_t g = f < 16 ? 9 + f / 2 : 17;
        // Drawn anew in each opening frame; the value of the last one, frame 29, is the backdrop
        // that the menu and the closing show.
        backdrop = RandomBelow(2);
        draw->PutCenteredScaledRop(120, 196, 256, 256 - d * d / 3, pat_title::kPatConfigBottomFrame, g, 253);
        // The upper piece rises and the lower one sinks, crossing on the way.
        draw->PutCenteredRop(120, 12 + d * d / 6, pat_title::kPatConfigFrames, g, 257);
        draw->PutCenteredRop(120, 152 - d * d / 6, kLowerFrame, g, 257);
        // The items slide in from the right one frame after another.
        for (int32_t i = 0; i < kItems; ++i) {
            // Item i starts i frames late and needs 20 frames to settle. The last one, i = 6,
            // rests from frame 26, inside the 30 frames of the opening, so a longer list or a
            // slower slide needs a larger kOpeningFrames.
            const int32_t e = f - i;
            if (e < 0) continue;
            if (e < 20) {
                // Squared twice for a steep slowdown: at e = 0, k is 400 / 11 = 36 and the item
                // stands 1296 to the right; from e = 17 on, k is 0 and it is in place.
                const int32_t k = (20 - e) * (20 - e) / 11;
                const int32_t fade = e / 2 < 8 ? e / 2 : 8;
                draw->PutCenteredRop(120 + k * k, 20 + 20 * i, pat_title::kPatConfigItems + i, 9 + fade, 256);
            } else {
                draw->PutCenteredRop(120, 20 + 20 * i, pat_title::kPatConfigItems + i, 17, 256);
            }
        }
        return;
    }
    // Frame 30 draws the resting picture itself, since CommonDrawing takes over only in the next
    // frame. The counter set to 0 below becomes 1 when Run adds its one.
    state = kConfigMenu;
    draw->PutCenteredRop(120, 12, pat_title::kPatConfigFrames, 17, 257);
    draw->PutCenteredRop(120, 152, kLowerFrame, 17, 257);
    draw->PutCenteredRop(120, 196, pat_title::kPatConfigBottomFrame, 17, 253);
    for (int32_t i = 0; i < kItems; ++i)
        draw->PutCenteredRop(120, 20 + 20 * i, pat_title::kPatConfigItems + i, 17, 256);
    frame = 0;
}

// Values outside the menu's ranges (a custom difficulty, audio CD) stay until the player changes
// them; a change of the music mode stops the music first.
void VumiConfigMenu::ChangeItem(uint16_t trigger) {
    const bool left = trigger & VumiControl::kLeft;
    const bool right = trigger & VumiControl::kRight;
    switch (cursor) {
        case 0:
            if (left) {
                sound->PlaySe(kDecide);
                // The count of 5 leaves out the custom difficulty, so a step away from it cannot
                // be taken back here: from 5, left gives Wrap(4, 5) = 4 and right gives Wrap(6, 5)
                // = 1.
                g_config.difficult = Wrap(g_config.difficult - 1, 5);
            }
            if (right) {
                sound->PlaySe(kDecide);
                g_config.difficult = Wrap(g_config.difficult + 1, 5);
            }
            break;
        case 1:
            if (trigger & kSides) {
                // Only 1 counts as on here, so a stored 2 turns into 1. The screen mode and
                // automatic login below treat any nonzero value as on, so there a 2 turns into 0.
                g_config.sound = TurnOver(g_config.sound == 1);
                sound->PlaySe(kDecide);  // heard only when the effects have just been turned on
            }
            break;
        case 2:
            if (left) {
                sound->StopBgm(-1);
                g_config.bgm = Wrap(g_config.bgm - 1, 3);
                sound->PlaySe(kDecide);
            }
            if (right) {
                sound->StopBgm(-1);
                g_config.bgm = Wrap(g_config.bgm + 1, 3);
                sound->PlaySe(kDecide);
            }
            break;
        case 3:
            if (trigger & kSides) {
                sound->PlaySe(kDecide);
                g_config.screenMode = TurnOver(g_config.screenMode != 0);
            }
            break;
        case 4:
            if (trigger & kSides) {
                sound->PlaySe(kDecide);
                g_config.autoLogin = TurnOver(g_config.autoLogin != 0);
            }
            break;
        case kNameItem:
            if (trigger & VumiControl::kButtonA) {
                sound->PlaySe(kDevice);
                state = kConfigNameEdit;
            }
            break;
        // MenuStep has wrapped the cursor into 0 to 6, so only the Return item gets here. Closing
        // later returns the cursor as its result and relies on that.
        default:
            if (trigger & VumiControl::kAnyButton) {
                sound->PlaySe(kDevice);
                state = kConfigClosing;
                frame = 0;
            }
            break;
    }
}

void VumiConfigMenu::MenuStep() {
    const uint16_t trigger = control->trigger;
    if (trigger & VumiControl::kUp) {
        --cursor;
        sound->PlaySe(kClick);
    }
    if (trigger & VumiControl::kDown) {
        ++cursor;
        sound->PlaySe(kClick);
    }
    // Wrapped before ChangeItem runs, which therefore sees a valid row; a side press in the same
    // frame as an up or down press acts on the new row.
    cursor = Wrap(cursor, kItems);
    ChangeItem(trigger);
}

void VumiConfigMenu::NameEditStep(int32_t f) {
    const uint16_t trigger = control->trigger;
    // Between this call and NameToText below, defaultLogin holds codes instead of characters.
    // Every path must reach the second call, because CommonDrawing prints the field as text in the
    // same frame and Closing stores it.
    NameToCodes();
    if (trigger & VumiControl::kLeft) {
        sound->PlaySe(kDecide);
        nameCursor = Wrap(nameCursor - 1, kNameLength);
    }
    if (trigger & VumiControl::kRight) {
        sound->PlaySe(kDecide);
        nameCursor = Wrap(nameCursor + 1, kNameLength);
    }
    char& code = g_config.defaultLogin[nameCursor];
    // A byte the codec does not know counts as a space, so a step always lands in the alphabet.
    const bool stepping = trigger & (VumiControl::kUp | VumiControl::kDown);
    // Both ends are tested because plain char may be signed or unsigned: a byte above 127 reads as
    // negative on one platform and as a large number on another.
    if (stepping && (code < 0 || code >= kLoginCodes)) code = 0;
    if (trigger & VumiControl::kUp) {
        sound->PlaySe(kDecide);
        code = static_cast<char>(Wrap(code - 1, kLoginCodes));
    }
    if (trigger & VumiControl::kDown) {
        sound->PlaySe(kDecide);
        code = static_cast<char>(Wrap(code + 1, kLoginCodes));
    }
    if (trigger & VumiControl::kAnyButton) {
        sound->PlaySe(kDevice);
        state = kConfigMenu;
    }
    NameToText();
    // An 18-frame pulse: the band grows from 64 to 574 while its level falls from 17 to 9, then
    // starts over. Entering or leaving the editor does not reset the counter, so the rhythm
    // carries on.
    const int32_t m = f % 18;
    draw->PutCenteredScaledRop(175 + 12 * nameCursor, 120, 64 + 30 * m, 256, kPatBandV, 9 + (17 - m) / 2,
                               256);
}

void VumiConfigMenu::CommonDrawing(int32_t f) {
    for (int32_t i = 0; i < kItems; ++i)
        draw->PutCenteredRop(120, 20 + 20 * i, pat_title::kPatConfigItems + i, 17, 256);
    // Each item owns two consecutive help pictures, one per line: cursor 3 shows numbers 6 and 7
    // counted from kPatConfigHelp.
    draw->PutCenteredRop(120, 190, pat_title::kPatConfigHelp + 2 * cursor, 17, 256);
    draw->PutCenteredRop(120, 210, pat_title::kPatConfigHelp + 1 + 2 * cursor, 17, 256);
    for (int32_t item = 0; item < kNameItem; ++item) {
        const int32_t picture = ValuePicture(item);
        if (picture >= 0) draw->PutCenteredRop(200, 20 + 20 * item, picture, 17, 256);
    }
    // y = 120 is the name item's row, 20 + 20 * 5; the loop above stops before that item because
    // its value is text.
    draw->DrawString(175, 120, g_config.defaultLogin, 256, kPatTextFont);
    const int32_t m = f % 18;
    draw->PutCenteredScaledRop(120, 20 + 20 * cursor, 256, 64 + 30 * m, kPatBandH, 9 + (17 - m) / 2, 256);
    draw->PutCenteredRop(120, 196, pat_title::kPatConfigBottomFrame, 17, 253);
    draw->PutCenteredRop(120, 12, pat_title::kPatConfigFrames, 17, 257);
    draw->PutCenteredRop(120, 152, kLowerFrame, 17, 257);
    // The background shrinks to its size and brightens over the first 32 frames.
    const int32_t z = f < 32 ? 32 - f : 0;
    const int32_t rop = f < 32 ? 9 + f / 4 : 17;
    const int32_t s = 256 + 5 * z;
    draw->PutCenteredScaledRop(120, 120, s, s, pat_title::kPatConfigBackdrops + backdrop, rop, 252);
}

// A short-lived spark beside the selected row, drifting and rising.
void VumiConfigMenu::Spark() {
    EnemyRecord record{};
    // Rows lie 20 apart in the drawing calls and 2000 apart here, so 100 units make one pixel. The
    // spark starts within about two pixels of x = 20 and the row's centre: for cursor 0, y is 1800
    // to 2199 around 2000.
    record.x = 1800 + RandomBelow(400);
    record.vx = (RandomBelow(200) - 100) / 2;
    record.y = 1800 + 2000 * cursor + RandomBelow(400);
    record.vy = (RandomBelow(200) - 100) / 2;
    record.ay = -2;
    record.state = RandomBelow(3);
    record.type = kObjMenuSpark;
    enemy->AddRecord(record);
}

// The closing begins only on the Return item.
static_assert(kConfigMenuClosed == VumiConfigMenu::kReturnItem);

int32_t VumiConfigMenu::Closing(int32_t f) {
    if (f >= kClosingFrames) {
        // Saved before the cursor is cleared for the next visit, as it is the result handed to the
        // caller.
        const int32_t result = cursor;
        cursor = 0;
        frame = 0;
        state = kConfigOpening;
        g_config.Store();
        return result;
    }
    const int32_t d = kClosingFrames - f;
    const int32_t g = d < 16 ? 9 + d / 2 : 17;
    draw->PutCenteredScaledRop(120, 196, 256, 256 - f * f / 3, pat_title::kPatConfigBottomFrame, g, 253);
    // The frame pieces swap places.
    draw->PutCenteredRop(120, 12 + f * f / 6, pat_title::kPatConfigFrames, g, 257);
    draw->PutCenteredRop(120, 152 - f * f / 6, kLowerFrame, g, 257);
    // The items slide out to the left one after another.
    for (int32_t i = 0; i < kItems; ++i) {
        // Item i leaves i frames late and is no longer drawn from e = 16 on, by which time it is
        // past the left edge: at e = 15, k is 20 and x is 120 - 400 = -280. The last item is gone
        // from frame 22.
        const int32_t e = f - i;
        if (e < 0) {
            draw->PutCenteredRop(120, 20 + 20 * i, pat_title::kPatConfigItems + i, 17, 256);
        } else if (e < 16) {
            const int32_t k = e * e / 11;
            draw->PutCenteredRop(120 - k * k, 20 + 20 * i, pat_title::kPatConfigItems + i, 17 - e / 2, 256);
        }
    }
    // The reverse of the backdrop's entrance in CommonDrawing: it grows by 5 per frame, to 401 at
    // frame 29, while its level falls to 9.
    const int32_t s = 256 + 5 * f;
    draw->PutCenteredScaledRop(120, 120, s, s, pat_title::kPatConfigBackdrops + backdrop, 9 + (30 - f) / 4,
                               252);
    return kConfigMenuOpen;
}

int32_t VumiConfigMenu::Run(Orlix::ORLIX*) {
    control->Update();
    // Copied because a step may set frame to 0; the increment after the switch then applies to the
    // new value, so the menu and the closing both begin at 1.
    const int32_t f = frame;
    int32_t result = kConfigMenuOpen;
    switch (state) {
        case kConfigOpening:
            Opening(f);
            break;
        case kConfigMenu:
            MenuStep();
            CommonDrawing(f);
            Spark();
            break;
        case kConfigNameEdit:
            NameEditStep(f);
            CommonDrawing(f);
            Spark();
            break;
        default:
            result = Closing(f);
            break;
    }
    ++frame;
    enemy->Run(0, 0);
    return result;
}
