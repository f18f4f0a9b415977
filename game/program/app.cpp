#include "game/program/app.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "game/program/window.h"
#include "game/program/window_internal.h"
#include "game/services/console.h"
#include "game/services/draw.h"
#include "game/services/random.h"
#include "orlix/input.h"
#include "orlix/rop.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/config.h"

namespace {
constexpr const char* kTitle = "ZORVEK/MALTHEN";
constexpr const char* kDefaultCaption = "Error";
constexpr uint32_t kStop = plat::kMbOk | plat::kMbIconHand;
uint32_t TimeSeed() {
    return static_cast<uint32_t>(std::time(nullptr));
}
}  // namespace

uint32_t (*g_startSeed)() = &TimeSeed;

VumiApp::VumiApp(void* instanceHandle, void* previous, const char*, int) : GApp(instanceHandle, previous) {
    g_orlixModule = instanceHandle;
    classRegistered = 0;
    if (!previous) {
        g_cursorRunning = nullptr;
        g_cursorPaused = nullptr;
        // One window slot holds the window object's pointer.
        classRegistered =
            plat::RegisterClass(VumiWindow::kClassName, &Orlix::GWindow::StaticWindowProc, 4) ? 1 : 0;
    } else {
        classRegistered = 1;
    }
}

VumiApp::~VumiApp() {
    for (uint8_t*& table : g_ropTables) {
        DeleteRop(table);
        table = nullptr;
    }
    if (classRegistered && !prevInstance) plat::UnregisterClass(VumiWindow::kClassName);
    if (g_app == this) g_app = nullptr;
}

namespace {

bool AnotherGameWrites(int* running) {
    switch (plat::CurrentOverlay()) {
        case plat::Overlay::Memory:
            return false;
        case plat::Overlay::Folder:
            return plat::AcquireFolderLock(plat::OverlayFolder(), running) ==
                   plat::InstanceLock::AlreadyRunning;
        case plat::Overlay::None:
            break;
    }
    const std::string settingsFolder = std::filesystem::path(plat::ResolvePath("Config.inf")).parent_path();
    return plat::AcquireInstanceLock(kTitle, running) == plat::InstanceLock::AlreadyRunning ||
           plat::AcquireFolderLock(settingsFolder, running) == plat::InstanceLock::AlreadyRunning;
}

}  // namespace

int GameMain(void* instance, void* prevInstance, const char* commandLine, int showCommand) {
    // Once a session, and once a game folder whatever the session (another login, su, sudo):
    // two games in one folder would write over each other's scores and settings. The folder is
    // the one that holds Config.inf. Where the writes go to an overlay, only its folder is locked
    // (none when it is kept in memory): the game folder is only read then.
    int running = 0;
    if (AnotherGameWrites(&running)) {
        plat::MessageBoxOver(running, "二重起動はできないっすよ？", kTitle, kStop);
        return -1;
    }
    // The folder is the game's while it runs: a later game in this process (a test's) may have it.
    struct FolderHeld {
        ~FolderHeld() { plat::ReleaseFolderLocks(); }
    } folderHeld;
    if (!ReadCurrentDirectory()) {
        // Every data path hangs off this folder: without its name the game would read elsewhere.
        const std::string text = std::string("作業フォルダを読み込めません。\n") + std::strerror(errno);
        plat::MessageBox(nullptr, text.c_str(), kTitle, kStop);
        return -1;
    }
    g_darSet = 0;
    RandomSeed(g_startSeed());
    g_config.Load("Config.inf");

    auto* app = new VumiApp(instance, prevInstance, commandLine, showCommand);
    if (app->classRegistered == 0) {
        plat::MessageBox(nullptr, "起動に失敗しました。", kDefaultCaption, kStop);
        delete app;
        return 0;
    }
    auto* window = new VumiWindow(640, 640, nullptr);
    if (!window->hwnd) {
        plat::MessageBox(nullptr, "ウィンドウが開かないよう(T_T)", kDefaultCaption, kStop);
        delete window;
        delete app;
        return 0;
    }
    if (window->SetFullScreen(g_config.screenMode != 0) == 0) plat::ShowWindow(window->hwnd, true);
    window->StartFrameTimer(25, 0, 0);
    const int input = g_input.number;
    SetKey(input, 0, plat::vk::Up);
    SetKey(input, 3, plat::vk::Down);
    SetKey(input, 9, plat::vk::Right);
    SetKey(input, 6, plat::vk::Left);
    SetKey(input, 12, 'Z');
    SetKey(input, 15, 'X');
    SetKey(input, 18, 'C');
    SetJoystick(input, 1);
    g_console.SetPosition(20, 10);
    const int exitCode = app->Run();
    delete window;
    delete app;
    return exitCode;
}
