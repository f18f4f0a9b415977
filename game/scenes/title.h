#pragma once
// The title shell: a BIOS screen, a boot log and a shell menu of five commands.
#include <cstdint>

#include "game/scenes/object.h"

enum TitleState : int8_t {
    kTitleBios = 0,
    kTitleBoot = 1,
    kTitleMenu = 2,
    kTitleLeaving = 3,
    kTitleDone = 4
};

// What Run reports: 0 while running, then the chosen command's cursor + 1.
enum TitleChoice : int32_t {
    kTitleRunning = 0,
    kTitleLogin = 1,
    kTitleRelogin = 2,
    kTitleConfig = 3,
    kTitleSyslog = 4,
    kTitleShutdown = 5,
    kTitleIdle = 6,
};

class VumiTitle : public VumiObject {
public:
    static constexpr int32_t kBiosFrames = 720;
    static constexpr int32_t kIdleFrames = 800;
    static constexpr int32_t kBootLines = 26;
    static const char* const kBootLog[kBootLines];
    static const char* const kStageName[7];
    static const char* const kCommands[5];

    explicit VumiTitle(VumiManagement* context);

    int32_t Run(Orlix::ORLIX* surface) override;

    int32_t rowPhase[8];
    int32_t cursor = 0;
    int8_t state = kTitleBios;

private:
    void BiosStep(int32_t f);
    void BootRows();
    void MenuStep(int32_t f);
    int32_t LeavingStep(int32_t f);
    void Choose();
};
