#include "game/scenes/title.h"

#include <string>

#include "game/enemies/enemy.h"
#include "game/patterns.h"
#include "game/scenes/streaks.h"
#include "game/services/console.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/logo.h"
#include "game/services/random.h"
#include "game/services/sound.h"
#include "orlix/tables.h"
#include "settings/config.h"

namespace {
constexpr int32_t kNoiseLoop = 22;
constexpr int32_t kClick = 10;
constexpr int32_t kDevice = 9;
}  // namespace

// Spaces inside the lines align the console's columns.
const char* const VumiTitle::kBootLog[kBootLines] = {
    "Malthening Link System OS. r2.14",
    "Copyright (c) M.L.S. Project",
    "cpu0: MLS-486   66MHz",
    "real mem  = 16384K",
    "avail mem = 14820K",
    "pci0: bus 0  dev 7    ok",
    "wd0:  540MB  <MLS-DISK>",
    "fd0:  1.44MB 3.5in",
    "com0: 16550A irq 4",
    "ep0:  link up  10Mbps",
    "root on wd0a",
    "checking filesystems",
    "/dev/wd0a:  clean",
    "/dev/wd0e:  clean",
    "mounting   /usr /var /net",
    "starting   netd",
    "starting   routed",
    "starting   maltd",
    "tunnel     /net/mls0  up",
    "wave       driver     ready",
    "init: multi-user",
    "M.L.S. ready.",
    "",
    "",
    "",
    "",
};

const char* const VumiTitle::kStageName[7] = {"Origin",      "Chaos",   "Mirage", "Mebius",
                                              "Eschatology", "unknown", "Roam"};

const char* const VumiTitle::kCommands[5] = {
    "% /bin/sh Login",  "% /bin/sh relogin -host", "% /bin/sh MSLConfiguration",
    "% /bin/sh syslog", "% /sbin/shutdown -h now",
};

VumiTitle::VumiTitle(VumiManagement* context) : VumiObject(context) {
    cursor = 0;
    frame = 0;
    state = kTitleBios;
    for (int32_t& phase : rowPhase) phase = -RandomBelow(16);
}

void VumiTitle::BiosStep(int32_t f) {
    if (f == 0) {
        logo->state = kLogoTitle;
        logo->frame = 0;
        sound->StopBgm(-1);
        sound->StartSeLoop(kNoiseLoop);
        g_console.Clear();
        for (const char* line :
             {"BIOS Loading.....", "OK.", "Memory Checking ......", "OK.", ".", ".", ".", "."})
            g_console.AddLine(line, 0);
        g_console.AddLine("", 40);
    }
    if (f < kBiosFrames && control->current != 0) {
        sound->StopSe(kNoiseLoop);
        frame = 0;
        logo->state = kLogoNone;
        logo->frame = 0;
        state = kTitleBoot;
    } else if (f >= kBiosFrames) {
        sound->StopSe(kNoiseLoop);
        g_console.ClearQueue();
        for (int i = 0; i < 4; ++i) g_console.AddLine("", -1);
        logo->state = kLogoNone;
        logo->frame = 0;
        frame = 0;
        state = kTitleBoot;
    }
}

void VumiTitle::BootRows() {
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t c = rowPhase[i];
        if (c >= 0 && c <= 7) {
            draw->PutCenteredRop(180 - 2 * (8 - c) * (8 - c), 16 + 24 * i, pat_title::kPatBootRows + i, c + 9,
                                 256);
        } else if (c >= 8 && c <= 31) {
            draw->PutCenteredRop(172 + c, 16 + 24 * i, pat_title::kPatBootRows + i,
                                 c < 16 ? 17 : 9 + (32 - c) / 2, 256);
        }
        ++rowPhase[i];
    }
}

void VumiTitle::Choose() {
    g_console.ClearQueue();
    for (int i = 0; i < 5; ++i) g_console.AddLine("", -1);
    std::string text = kCommands[cursor];
    if (cursor == 1) {
        const int32_t stage = g_config.continueStage;
        text += (stage >= 0 && stage < 7) ? kStageName[stage] : kStageName[5];
    }
    g_console.AddLine(text.c_str(), 0);
    for (int i = 0; i < 4; ++i) g_console.AddLine("", -1);
    frame = 0;
    sound->PlaySe(kDevice);
    state = kTitleLeaving;
}

void VumiTitle::MenuStep(int32_t f) {
    BootRows();
    if (f >= 10) {
        if (f < 20) {
            const int32_t s = 256 + 4 * (20 - f);
            draw->PutCenteredScaledRop(130, 190, s, s, pat_title::kPatTitleEmblem, 17, 256);
        } else {
            draw->PutCenteredRop(130, 190, pat_title::kPatTitleEmblem, 17, 256);
            draw->PutCenteredRop(120, 222, pat_title::kPatBottomPicture, 17, 256);
        }
        draw->DrawStringRop(4, 235, "PPP 14", f < 26 ? 9 + (f - 10) / 2 : 17, 512, kPatSmallFont);
        if (f < 28) {
            const int32_t u = f - 10;
            draw->PutCenteredRop(188 + 2 * u, 120, kPatRuleV, 10 + u / 2, 256);
            draw->PutCenteredRop(252 - 2 * u, 120, kPatRuleV, 10 + u / 2, 256);
        } else if (f < 56) {
            const int32_t u = f - 28;
            const int32_t sx = 257 + g_sinTable[(29 * f) % 256];
            const int32_t sy = 257 + g_sinTable[(31 * f) % 256 + 64];
            draw->PutCenteredScaledRop(220, 120, sx, sy, kPatTitleSideGlow, 11 + u / 2, 200);
            draw->PutCenteredScaledRop(220, 120, 436 - 10 * u, 256, kPatTitleSideMark, 11 + u / 2, 200);
        } else {
            const int32_t x = 218 + RandomBelow(4);
            const int32_t y = 118 + RandomBelow(4);
            const int32_t sx = 226 + RandomBelow(60);
            const int32_t sy = 226 + RandomBelow(60);
            draw->PutCenteredScaledRop(x, y, sx, sy, kPatTitleSideGlow, 18, 200);
            draw->PutCenteredRop(220, 120, kPatTitleSideMark, 19, 200);
        }
    }
    if (f < 40) {
        const int32_t s = 256 + 5 * (40 - f);
        draw->PutCenteredScaledRop(120, 120, s, s, pat_title::kPatShellBackdrop, 9 + f / 8, 256);
    } else {
        draw->PutCenteredScaledRop(120, 120, 256, 256, pat_title::kPatShellBackdrop, 14, 256);
    }
    if (f >= 10) {
        if ((control->trigger & VumiControl::kDown) && cursor < 4) {
            sound->PlaySe(kClick);
            ++cursor;
        }
        if ((control->trigger & VumiControl::kUp) && cursor > 0) {
            sound->PlaySe(kClick);
            --cursor;
        }
        int32_t t = f % 64;
        if (t >= 32) t = 64 - t;
        draw->PutCenteredScaledRop(120, 20 + 20 * cursor, 256, 128 + 10 * t, kPatBandH, 18, 256);
        for (int32_t i = 0; i < 5; ++i)
            draw->PutCenteredRop(120, 20 + 20 * i, kPatShellCommands + i, 18, 256);
        const int32_t y = 150 + RandomBelow(60);
        const int32_t sy = 64 + RandomBelow(192);
        const int32_t pattern = kPatNoiseBars + RandomBelow(30);
        const int32_t rop = 10 + RandomBelow(8);
        draw->PutCenteredScaledRop(120, y, 256, sy, pattern, rop, 128);
        if (control->trigger & VumiControl::kButtonA) Choose();
        if (state == kTitleMenu && frame >= kIdleFrames) {
            g_console.AddLine("Starting.", 0);
            cursor = 5;
            frame = 0;
            state = kTitleLeaving;
        }
    }
    AddStreak(enemy, frame);
}

int32_t VumiTitle::LeavingStep(int32_t f) {
    if (f < 16) {
        const int32_t s = 256 + 5 * f;
        draw->PutCenteredScaledRop(130, 190, s, s, pat_title::kPatTitleEmblem, 9 + (16 - f) / 2, 256);
    }
    if (f < 24) {
        const int32_t s = 256 + 2 * f;
        draw->PutCenteredScaledRop(120, 120, s, s, pat_title::kPatShellBackdrop, 9 + (24 - f) / 5, 256);
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (f < 16) {
            if (i == cursor)
                draw->PutCenteredRop(120, 20 + 20 * i, kPatShellCommands + i, 18, 256);
            else
                draw->PutCenteredScaledRop(120, 20 + 20 * i, 256, 258 - 16 * f, kPatShellCommands + i, 18,
                                           256);
        }
    }
    if (f >= 16 && f < 40 && cursor <= 3)
        draw->PutCenteredScaledRop(120, 20 + 20 * cursor, 256, 25 * f - 100, kPatShellCommands + cursor,
                                   49 - f, 256);
    if (f % 2 == 0 && f < 40 && cursor <= 3)
        draw->PutCenteredScaledRop(120, 20 + 20 * cursor, 256, 512, kPatBandH, 18, 256);
    if (f >= 40 && (cursor <= 3 || f == 80)) {
        frame = 0;
        state = kTitleDone;
        return cursor + 1;
    }
    return kTitleRunning;
}

int32_t VumiTitle::Run(Orlix::ORLIX*) {
    control->Update();
    const int32_t f = frame;
    int32_t result = kTitleRunning;
    switch (state) {
        case kTitleBios:
            BiosStep(f);
            break;
        case kTitleBoot:
            BootRows();
            if (f < 10) draw->PutCenteredScaled(120, 120, 256, (10 - f) * 256 / 10, kPatLightBeam, 256);
            if (f >= 10) {
                // The boot log, then the menu.
                for (const char* line : kBootLog) g_console.AddLine(line, line[0] ? 0 : -1);
                frame = 0;
                state = kTitleMenu;
            }
            break;
        case kTitleMenu:
            MenuStep(f);
            break;
        case kTitleLeaving:
            result = LeavingStep(f);
            break;
        default:
            result = cursor + 1;
            break;
    }
    enemy->Run(120, 120);
    logo->Run();
    ++frame;
    return result;
}
