/*
 * Runs the login and the choice of ship and weapon as four stages: Login, LoginConfirm, Run and
 * Leave, each called once per frame. The first three set frame back to 0 when they complete, and
 * the next stage counts from there. The name is collected as grid codes in g_loginName and becomes
 * text at the end of LoginConfirm. Choices made in Run move the tilt counters, which place the
 * sprites in both Run and Leave. Most drawing is queued; Leave also renders the queue itself.
 */
#include "game/scenes/player_select.h"

#include <cstdlib>

#include "game/patterns.h"
#include "game/scenes/management.h"
#include "game/services/backgrounds.h"
#include "game/services/console.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/scene_result.h"
#include "game/services/sound.h"
#include "orlix/tables.h"
#include "settings/config.h"

// Three characters and a terminator. Until LoginConfirm finishes, the bytes are login codes, where
// 0 is a space, so the array must not be read as a C string before then.
char g_loginName[4] = {};

namespace {

// Login codes 0 to 43, in grid order.
constexpr char kAlphabet[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/.,()_<";
// The subtraction leaves out the terminator. IsCode and CodeToText use the same bound of 44, so a
// longer alphabet means changing them too.
static_assert(sizeof kAlphabet - 1 == 44);

constexpr int32_t kGlyphBase = kPatTextFont;  // one glyph per login code
constexpr int32_t kSeDecide = 6;
constexpr int32_t kSeDevice = 9;
constexpr int32_t kSeClick = 10;

// The grid has nine columns. Code 13, the letter C, sits in column 4 of row 1, at x = 50 + 80 =
// 130 and y = 40 + 28 = 68.
int32_t CellX(int32_t cell) {
    return 50 + 20 * (cell % 9);
}
int32_t CellY(int32_t cell) {
    return 40 + 28 * (cell / 9);
}

// A stored byte that is no login code draws nothing.
bool IsCode(char value) {
    // Plain char may be signed or unsigned; the cast makes the test the same for both. The test
    // suits codes alone: some text bytes, such as the space (32), also fall below 44.
    const auto v = static_cast<signed char>(value);
    return v >= 0 && v < 44;
}

}  // namespace

// Code 13 becomes 'C'. A value outside the table is passed through unchanged, which also keeps the
// index in range.
uint8_t VumiPlayerSelect::CodeToText(uint8_t code) {
    return code < 44 ? static_cast<uint8_t>(kAlphabet[code]) : code;
}

VumiPlayerSelect::VumiPlayerSelect(VumiManagement* context) : VumiObject(context) {
    // The lobby belongs to this scene and is deleted with it. draw is already set here because the
    // base constructor runs first.
    lobby = new VumiNetworkLobby(draw, 32);
}

VumiPlayerSelect::~VumiPlayerSelect() {
    delete lobby;
}

// The first six frames of each 60 step through six patterns, then the first one holds: frame 63
// gives pattern 3, frame 66 gives pattern 0.
int32_t VumiPlayerSelect::FramePattern(int32_t c) const {
    const int32_t m = c % 60;
    return m <= 5 ? pat_title::kPatLoginFrame + m : pat_title::kPatLoginFrame;
}

// A negative rop selects the plain draw call; other values are passed on as the effect.
void VumiPlayerSelect::DrawGrid(int32_t rop) {
    for (int32_t i = 0; i < kCells; ++i) {
        if (rop < 0)
            draw->PutCentered(CellX(i), CellY(i), kGlyphBase + i, 256);
        else
            draw->PutCenteredRop(CellX(i), CellY(i), kGlyphBase + i, rop, 256);
    }
}

void VumiPlayerSelect::DrawEntered() {
    for (int32_t i = 0; i < entered; ++i) {
        // A byte that is no code leaves a gap, since the position depends on i and not on how many
        // were drawn.
        if (!IsCode(g_loginName[i])) continue;
        draw->PutCenteredScaled(36 + 25 * i, 178 + 15 * i, 512, 512, kGlyphBase + g_loginName[i], 256);
    }
}

// b moves the bands down to the row of the character being entered. They drift by 1, 1.5 and 2
// pixels a frame, counted by loginFrames and not by frame, because frame returns to 0 between
// Login and LoginConfirm and the bands would jump.
void VumiPlayerSelect::DrawBands(int32_t b) {
    const int32_t f = loginFrames;
    const int32_t xs[3] = {f % 240, (3 * f / 2) % 240, (2 * f) % 240};
    const int32_t ys[3] = {b + 178, b + 169, b + 187};
    for (int32_t k = 0; k < 3; ++k) {
        draw->PutCenteredRop(xs[k], ys[k], kPatLoginEntryBand, 17, 256);
        draw->PutCenteredRop(xs[k] - 480, ys[k], kPatLoginEntryBand, 17, 256);
    }
}

// Returns the number of characters entered, so 3 tells the caller that the name is complete.
// Frames 0 to 89 are the opening animation and take no input; after that either the automatic
// login or the grid takes over.
int32_t VumiPlayerSelect::Login(Orlix::ORLIX*) {
    control->Update();
    const int32_t c = frame;
    if (c == 1) {
        g_console.Clear();
        g_console.AddLine(" Booting LoginSystem.", 0);
        g_console.AddLine("....", 10);
        g_console.AddLine("....", 10);
        g_console.AddLine("Welcome to M.L.S.", 10);
        g_console.AddLine("  Login:", 0);
    }
    // The divisors 3, 5 and 8 match the lengths of 30, 50 and 80 frames, so each of the three
    // bands takes its rop from 20 down to 11 as it ends.
    if (c < 30) draw->PutCenteredScaledRop(120, 120, 256, 128 * c + 64, kPatLoginBeam, 20 - c / 3, 200);
    if (c < 50) draw->PutCenteredScaledRop(120, 120, 256, 64 * c + 64, kPatBannerBand, 20 - c / 5, 200);
    if (c < 80) draw->PutCenteredScaledRop(120, 120, 256, 32 * c + 64, kPatBandH, 20 - c / 8, 200);
    if (c < 10) {
        entrySlide = 0;
        const int32_t sy = 25 * c + 6;
        draw->PutCenteredScaledRop(120, 120, 256, sy, pat_title::kPatLoginPanelLower, 20 + c, 256);
        draw->PutCenteredScaledRop(120, 120, 256, sy, pat_title::kPatLoginPanelUpper, 18, 256);
    } else if (c < 80) {
        draw->PutCenteredRop(120, 120, pat_title::kPatLoginPanelLower, 19, 256);
        draw->PutCenteredRop(120, 120, pat_title::kPatLoginPanelUpper, 18, 256);
    } else if (c < 90) {
        const int32_t a = c - 80;
        const int32_t sx = 256 - 25 * a;
        const int32_t sy = 256 + 256 * a;
        draw->PutCenteredScaledRop(120, 120, sx, sy, pat_title::kPatLoginPanelUpper, 20 - a, 256);
        draw->PutCenteredScaledRop(120, 120, sx, sy, pat_title::kPatLoginPanelLower, 18, 256);
        draw->PutCenteredScaledRop(120, 120, 212 + 4 * a, 212 + 4 * a, FramePattern(c), 20, 138 - a);
        draw->PutCenteredScaledRop(120, 120, 290 - 4 * a, 290 - 4 * a, pat_title::kPatLoginGrid, 20, 132 + a);
        // The glyphs fan out from one point at (50, 40). At a = 9 the spacing is 18 by 27, one
        // step short of the 20 by 28 that DrawGrid uses from the next frame on.
        for (int32_t i = 0; i < kCells; ++i)
            draw->PutCentered(50 + 2 * a * (i % 9), 40 + 3 * a * (i / 9), kGlyphBase + i, 256);
    } else if (g_config.autoLogin != 0) {
        g_console.AddLine("[AutoStart] /sbin/AutoLogin", 0);
        // The copy is taken while the setting is in code form, because LoginConfirm expects codes
        // in g_loginName. The call after the loop puts the setting back into text.
        g_config.LoginNameToCodes();
        for (int32_t i = 0; i < 3; ++i) g_loginName[i] = g_config.defaultLogin[i];
        g_config.LoginNameToText();
        entered = 3;
    } else {
        DrawGrid(-1);
        draw->PutCenteredRop(120, 120, FramePattern(c), 20, 128);
        draw->PutCenteredRop(120, 120, pat_title::kPatLoginGrid, 8, 192);
        // The slide values shrink by one a frame, so the cross hair trails the cursor. After a
        // move down it is drawn 16, 12, 8 and 4 pixels above the new row, then on it.
        if (cursorSlideY != 0) cursorSlideY += cursorSlideY > 0 ? -1 : 1;
        if (cursorSlideX != 0) cursorSlideX += cursorSlideX > 0 ? -1 : 1;
        const int32_t s = g_sinTable[(4 * c) % 256] / 32;
        // The index can reach 64 + 255 = 319, beyond a single run of 256 entries.
        const int32_t q = g_sinTable[64 + (3 * c) % 256] / 32;
        const int32_t rowY = 28 * (gridCursor / 9) + 40 - 4 * cursorSlideY;
        const int32_t colX = 20 * (gridCursor % 9) + 50 - 2 * cursorSlideX;
        // The rules come in pairs that swing in opposite directions about the selected cell.
        // Adding the swing to the priority as well makes the two swap order when they cross.
        draw->PutCenteredRop(120, rowY + s, kPatRuleH, 20, 256 + s);
        draw->PutCenteredRop(120, rowY - s, kPatRuleH, 20, 256 - s);
        draw->PutCenteredRop(colX + q, 120, kPatRuleV, 20, 256 + q);
        draw->PutCenteredRop(colX - q, 120, kPatRuleV, 20, 256 - q);
        if (entrySlide < 0) entrySlide += 3;
        // While entrySlide is 0, this offset equals the vertical step of DrawEntered, 15 per
        // character.
        DrawBands(15 * entered + entrySlide);
        // Input is handled after the cross hair is drawn, so a move becomes visible on the next
        // frame.
        const uint16_t t = control->trigger;
        if (t & VumiControl::kDown) {
            sound->PlaySe(kSeClick);
            cursorSlideY = 5;
            gridCursor += 9;
        }
        if (t & VumiControl::kUp) {
            sound->PlaySe(kSeClick);
            cursorSlideY = -5;
            gridCursor -= 9;
        }
        if (t & VumiControl::kRight) {
            sound->PlaySe(kSeClick);
            cursorSlideX = 5;
            gridCursor += 1;
        }
        if (t & VumiControl::kLeft) {
            sound->PlaySe(kSeClick);
            cursorSlideX = -5;
            gridCursor -= 1;
        }
        // One correction is enough because a frame moves the cursor by at most 10 cells. Up from
        // cell 4 gives -5, which becomes kCells - 5.
        if (gridCursor < 0) gridCursor += kCells;
        if (gridCursor >= kCells) gridCursor -= kCells;
        // The limit keeps the index within the three code bytes and leaves the fourth for the
        // terminator.
        if ((t & VumiControl::kButtonA) && entered < 3) {
            if (gridCursor == kDeleteCell) {
                // The byte stays in the array, but the drawing loops stop at entered and the next
                // character overwrites it.
                if (entered > 0) --entered;
            } else {
                g_loginName[entered] = static_cast<char>(gridCursor);
                ++entered;
                // Cancels the 15 pixel jump that the higher count would cause; the bands then
                // glide down by 3 pixels a frame, arriving after five.
                entrySlide -= 15;
                sound->PlaySe(kSeDecide);
            }
        }
        DrawEntered();
    }
    // Reached in the same call that stored the third character or copied the automatic name.
    if (entered == 3) {
        sound->PlaySe(kSeDevice);
        frame = 0;
        g_console.AddLine("Login OK.", 0);
        g_console.AddLine("Booting Tool&PlugIn SelectMenu.", 40);
        g_console.AddLine(" Select CrackingTool&TracingWeapon", 0);
        g_console.AddLine("  [A]Razid-Ivoru [B]DovazOzaz", 0);
        g_console.AddLine("  [1]TracingLaser[2]VovizerOrod", 0);
    } else {
        ++frame;
    }
    ++loginFrames;
    lobby->Run();
    return entered;
}

// Animates the accepted name for frames 0 to 80, converting it on the last. Input is not read
// here, so gridCursor and the slide values stay as Login left them and the cross hair splits from
// its last cell.
int32_t VumiPlayerSelect::LoginConfirm(Orlix::ORLIX*) {
    const int32_t c = frame;
    // The grid is plain up to frame 49, then its rop runs from 19 at frame 50 to 9 at frame 80.
    DrawGrid(c < 50 ? -1 : 19 - (c - 50) / 3);
    draw->PutCenteredRop(120, 120, FramePattern(c), 20, 128);
    // Hides the name on one frame in three, which makes it flicker.
    const bool nameShown = c % 3 != 2;
    if (c < 70) {
        draw->PutCenteredRop(120, 120, pat_title::kPatLoginGrid, 8, 192);
        if (nameShown) DrawEntered();
    } else {
        const int32_t m = c - 70;
        draw->PutCenteredScaledRop(120, 120, 256 + 10 * m, 256 + 10 * m, pat_title::kPatLoginGrid, 8 - m / 2,
                                   192);
        for (int32_t i = 0; nameShown && i < entered; ++i) {
            if (!IsCode(g_loginName[i])) continue;
            draw->PutCenteredScaledRop(36 + 25 * i - 8 * m, 178 + 15 * i + 8 * m, 512, 512,
                                       kGlyphBase + g_loginName[i], 19 - m / 2, 256);
        }
    }
    if (c < 30) {
        const int32_t r = 20 - c / 3;
        const int32_t rowY = 28 * (gridCursor / 9) + 40 - 4 * cursorSlideY;
        const int32_t colX = 20 * (gridCursor % 9) + 50 - 2 * cursorSlideX;
        draw->PutCenteredRop(120, rowY + 6 * c, kPatRuleH, r, 256);
        draw->PutCenteredRop(120, rowY - 6 * c, kPatRuleH, r, 256);
        draw->PutCenteredRop(colX + 4 * c, 120, kPatRuleV, r, 256);
        draw->PutCenteredRop(colX - 4 * c, 120, kPatRuleV, r, 256);
    }
    // 30 is the offset for the third character, where Login left the bands.
    DrawBands(30);
    if (c < 80) {
        ++frame;
        ++loginFrames;
        lobby->Run();
        return kSceneRunning;
    }
    // The conversion must happen just once per name: a space is code 0 and becomes 32, and a
    // second pass would read 32 as a code and turn it into 'V'.
    for (int32_t i = 0; i < 3; ++i)
        g_loginName[i] = static_cast<char>(CodeToText(static_cast<uint8_t>(g_loginName[i])));
    g_loginName[3] = '\0';
    frame = 0;
    flashUp = flashDown = flashLeft = flashRight = 0;
    return kSceneDone;
}

// The tilt t runs from -10 to 10. At 10 the first ship is at (80, 100) with priority 266 and the
// second at (100, 80) with 246; at -10 they have changed places.
void VumiPlayerSelect::DrawShips() {
    const int32_t t = shipTilt;
    draw->PutCenteredRop(90 - t, 90 + t, pat_title::kPatShipRazid, t > 0 ? 8 : 5, 256 + t);
    draw->PutCenteredRop(90 - t, 90 + t, pat_title::kPatShipRing, t > 0 ? 8 : 5, 256 + t);
    draw->PutCenteredRop(90 + t, 90 - t, pat_title::kPatShipVidoz, t < 0 ? 8 : 5, 256 - t);
    draw->PutCenteredRop(90 + t, 90 - t, pat_title::kPatShipRing, t < 0 ? 8 : 5, 256 - t);
}

// At t = 10 the first plate has scale 256 by 256 and the other is stretched to 576 by 16; in
// between, one flattens while the other opens.
void VumiPlayerSelect::DrawPlates() {
    const int32_t t = shipTilt;
    const int32_t h = t / 2;
    draw->PutCenteredScaledRop(120, 200, 256, 946 - 64 * t, kPatBannerBand, 14 + h, 256);
    draw->PutCenteredScaledRop(120, 200, 416 - 16 * t, 136 + 12 * t, pat_title::kPatShipPlates, 14 + h, 256);
    draw->PutCenteredScaledRop(120, 200, 256, 946 + 64 * t, kPatBandH, 14 - h, 256);
    draw->PutCenteredScaledRop(120, 200, 416 + 16 * t, 136 - 12 * t, pat_title::kPatShipPlates + 1, 14 - h,
                               256);
}

void VumiPlayerSelect::DrawWeapons() {
    const int32_t w = weaponTilt;
    draw->PutCenteredRop(152 + w, 152 + w, pat_title::kPatWeaponTracingLaser, w > 0 ? 8 : 3, 256 + 2 * w);
    draw->PutCenteredRop(152 - w, 152 - w, pat_title::kPatWeaponVovizer, w < 0 ? 8 : 3, 256 - 2 * w);
}

// Moves one step a frame, so a full swap takes 20 frames. Leave calls it too, which lets a swap
// finish after the choice is confirmed.
void VumiPlayerSelect::StepShipTilt() {
    if (shipChoice == 1 && shipTilt < 10) ++shipTilt;
    if (shipChoice == 2 && shipTilt > -10) --shipTilt;
}

// Returns the ship number on button A, kSelectCancelled on button C and kSelectUndecided
// otherwise. A decision returns early, before the ships are drawn and the counters advance.
int32_t VumiPlayerSelect::Run(Orlix::ORLIX*) {
    control->Update();
    const int32_t c = frame;
    if (c == 1) g_console.AddLine("", 0);
    draw->PutCenteredRop(120, 120, FramePattern(c), 20, 128);
    // Triggers from the first eleven frames are ignored.
    if (c > 10) {
        const uint16_t t = control->trigger;
        if (t & (VumiControl::kDown | VumiControl::kUp)) {
            sound->PlaySe(kSeDecide);
            // With two ships, up and down do the same; pressing both together still toggles once.
            shipChoice = shipChoice == 2 ? 1 : 2;
            if (t & VumiControl::kDown) flashDown = 8;
            if (t & VumiControl::kUp) flashUp = 8;
        }
        if (t & (VumiControl::kLeft | VumiControl::kRight)) {
            sound->PlaySe(kSeDecide);
            weaponChoice = weaponChoice == 1 ? 0 : 1;
            if (t & VumiControl::kLeft) flashLeft = 8;
            if (t & VumiControl::kRight) flashRight = 8;
        }
        if (t & VumiControl::kButtonA) {
            frame = 0;
            sound->PlaySe(kSeDevice);
            g_console.AddLine(
                shipChoice == 1 ? "[Loading] /sys/mls/Razid-Ivoru." : "[Loading] /sys/mls/Vidoz-Oder.", 0);
            g_console.AddLine(weaponChoice == 0 ? "[Loading] /sys/PlugIn/TracingLaser."
                                                : "[Loading] /sys/PlugIn/VovizerOrod.",
                              0);
            return shipChoice;
        }
        if (t & VumiControl::kButtonC) return kSelectCancelled;
    }
    StepShipTilt();
    if (weaponChoice == 0 && weaponTilt < 5) ++weaponTilt;
    if (weaponChoice == 1 && weaponTilt > -5) --weaponTilt;
    DrawShips();
    DrawPlates();
    DrawWeapons();
    const int32_t w = weaponTilt;
    const int32_t caption = pat_title::kPatWeaponCaptions + weaponChoice;
    // StepShipTilt and the weapon steps have already run, so this tells whether the weapon is
    // still short of its end position.
    const bool moving = weaponChoice == 0 ? w < 5 : w > -5;
    if (moving) {
        // u counts up to 9 in either direction, and there both scales reach 256: 76 + 180 and 616
        // - 360. The fixed caption below then takes over without a jump in size.
        const int32_t u = weaponChoice == 0 ? w + 5 : 5 - w;
        draw->PutCenteredScaledRop(200, 120, 76 + 20 * u, 256, caption, 12 + u / 2, 200);
        draw->PutCenteredScaledRop(200, 120, 616 - 40 * u, 256, kPatBannerStreak, 12 + u / 2, 200);
    } else {
        draw->PutCenteredRop(200, 120, caption, 18, 200);
        draw->PutCenteredRop(200, 120, kPatBannerStreak, 19, 200);
    }
    // One arrow sprite serves the four directions, with 64 as a quarter turn. A flash of 8 pushes
    // the arrow outwards and hides it on odd counts; at 0 it rests in place and stays visible.
    if (flashRight % 2 == 0) draw->PutRotateDepthRop(220 + flashRight, 140, kPatArrowRight, 17, 0, 258);
    if (flashLeft % 2 == 0) draw->PutRotateDepthRop(180 - flashLeft, 140, kPatArrowRight, 17, 128, 258);
    if (flashDown % 2 == 0) draw->PutRotateDepthRop(110, 220 + flashDown, kPatArrowRight, 17, 64, 258);
    if (flashUp % 2 == 0) draw->PutRotateDepthRop(110, 180 - flashUp, kPatArrowRight, 17, 192, 258);
    for (int32_t* flash : {&flashUp, &flashDown, &flashRight, &flashLeft})
        if (*flash > 0) --*flash;
    ++frame;
    lobby->Run();
    return kSelectUndecided;
}

// Plays frames 0 to 80 and returns true on the last. The rejected ship slides off to the left and
// the rejected weapon to the right, while the chosen ones blink on odd frames.
bool VumiPlayerSelect::Leave(Orlix::ORLIX* surface) {
    const int32_t c = frame;
    StepShipTilt();
    const int32_t t = shipTilt;
    const bool blinkOn = c % 2 == 1;
    if (shipChoice == 1) {
        draw->PutCentered(90 + t - 10 * c, 90 - t - c, pat_title::kPatShipVidoz, 256 - t);
        draw->PutCentered(90 + t - 10 * c, 90 - t - c, pat_title::kPatShipRing, 256 - t);
        if (blinkOn) {
            draw->PutCentered(90 - t, 90 + t, pat_title::kPatShipRazid, 256 + t);
            draw->PutCentered(90 - t, 90 + t, pat_title::kPatShipRing, 256 + t);
        }
    } else {
        draw->PutCentered(90 - t - 10 * c, 90 + t - c, pat_title::kPatShipRazid, 256 + t);
        draw->PutCentered(90 - t - 10 * c, 90 + t - c, pat_title::kPatShipRing, 256 + t);
        if (blinkOn) {
            draw->PutCentered(90 + t, 90 - t, pat_title::kPatShipVidoz, 256 - t);
            draw->PutCentered(90 + t, 90 - t, pat_title::kPatShipRing, 256 - t);
        }
    }
    const int32_t w = weaponTilt;
    if (blinkOn || weaponChoice == 1) {
        const int32_t e = weaponChoice == 1 ? 10 * c : 0;
        draw->PutCenteredRop(152 + w + e, 152 + w, pat_title::kPatWeaponTracingLaser, w > 0 ? 8 : 3,
                             256 + 2 * w);
    }
    if (blinkOn || weaponChoice == 0) {
        const int32_t e = weaponChoice == 0 ? 10 * c : 0;
        draw->PutCenteredRop(152 - w + e, 152 - w, pat_title::kPatWeaponVovizer, w < 0 ? 8 : 3, 256 - 2 * w);
    }
    draw->PutCenteredScaledRop(120, 120, 256 + 2 * c, 256 + 2 * c, FramePattern(c), 20 - c / 10, 128 + 8 * c);
    draw->PutCenteredRop(200, 120, pat_title::kPatWeaponCaptions + weaponChoice, 17, 200);
    draw->PutCenteredRop(200, 120, kPatBannerStreak, 17, 200);
    DrawPlates();
    if (c >= 40 && c <= 80) {
        for (int32_t j = -8; j <= 8; ++j) {
            for (int32_t k = -3; k <= 3; ++k) {
                // Keeps the tiles where j + k is even, which gives a checkerboard.
                if (((j + k) & 1) != 0) continue;
                // d grows with the distance from the middle row, so the screen closes from top and
                // bottom inwards. A tile's rop rises from 0 to 7 over 16 frames, then it turns
                // solid: the outer rows at frame 48, the middle row at frame 80.
                const int32_t d = 4 * std::abs(j);
                if (d >= 80 - c)
                    draw->PutCentered(120 + 41 * k, 120 + 16 * j, kPatEntryTile, 512);
                else if (d >= 64 - c)
                    draw->PutCenteredRop(120 + 41 * k, 120 + 16 * j, kPatEntryTile, (d - (64 - c)) / 2, 512);
            }
        }
    }
    ++frame;
    draw->Render(surface);
    // frame was already advanced, so the call that drew frame 80 renders the fully closed pattern
    // and then reports the end.
    if (frame > 80) return true;
    lobby->Run();
    return false;
}
