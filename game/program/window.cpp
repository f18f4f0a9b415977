#include "game/program/window.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/program/window_internal.h"
#include "game/scenes/config_menu.h"
#include "game/scenes/management.h"
#include "game/scenes/player_select.h"
#include "game/scenes/system_log.h"
#include "game/scenes/title.h"
#include "game/services/console.h"
#include "game/services/draw.h"
#include "game/services/ranking.h"
#include "game/services/sound.h"
#include "game/stages/stage.h"
#include "orlix/display_mode.h"
#include "orlix/error.h"
#include "orlix/pattern.h"
#include "orlix/rop.h"
#include "orlix/wave.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "settings/config.h"

int8_t g_darSet = 0;
std::string g_currentDirectory;
namespace {
int g_screenWidth = 640;
int g_screenHeight = 480;
int g_presentX = 0;
int g_presentY = 0;

// Tables 0 to 23 of g_ropTables come from these files; the last entry is never read.
const char* const g_ropFileNames[25] = {
    "\\rop\\10.ROP",   "\\rop\\20.ROP",    "\\rop\\30.ROP",       "\\rop\\40.ROP",        "\\rop\\50.ROP",
    "\\rop\\60.ROP",   "\\rop\\70.ROP",    "\\rop\\80.ROP",       "\\rop\\90.ROP",        "\\rop\\10A.ROP",
    "\\rop\\20A.ROP",  "\\rop\\30A.ROP",   "\\rop\\40A.ROP",      "\\rop\\50A.ROP",       "\\rop\\60A.ROP",
    "\\rop\\70A.ROP",  "\\rop\\80A.ROP",   "\\rop\\90A.ROP",      "\\rop\\100A.ROP",      "\\rop\\110A.ROP",
    "\\rop\\120A.ROP", "\\rop\\BLACK.ROP", "\\rop\\DARKGRAY.ROP", "\\rop\\LIGHTGRAY.ROP", "\\rop\\WHITE.ROP",
};

[[noreturn]] void ExitProcess(int code) {
    std::exit(code);
}

// The system's default caption of a box that names none.
constexpr const char* kDefaultCaption = "Error";

void StopBox(const char* text) {
    plat::MessageBox(nullptr, text, kDefaultCaption, plat::kMbOk | plat::kMbIconHand);
}

struct PatternSet {
    int8_t set;
    const char* archive;
    int count;
    const char* failure;
};

constexpr PatternSet kPatternSets[] = {
    {0, "/bmp/vumi_title.dar", 127, "[vumi_title.dar]の読み込みに失敗しました。"},
    {1, "/bmp/network_root.dar", 26, "[network_root.dar]の読み込みに失敗しました。"},
    {2, "/bmp/chaos.dar", 70, "[chaos.dar]の読み込みに失敗しました。"},
    {3, "/bmp/mirague.dar", 51, "[mirague.dar]の読み込みに失敗しました。"},
    {4, "/bmp/mebius.dar", 62, "[mebius.dar]の読み込みに失敗しました。"},
    {5, "/bmp/eschatology.dar", 98, "[eschatology.dar]の読み込みに失敗しました。"},
    {7, "/bmp/roam.dar", 83, "[roam.dar]の読み込みに失敗しました。"},
    {9, "/bmp/Ombrel.dar", 94, "[Ombrel.dar]の読み込みに失敗しました。"},
};

constexpr int kMainPatterns = 1349;
// Longer than any path the game names inside its folder ("/bmp/eschatology.dar", ...).
constexpr size_t kLongestOwnPath = 32;
constexpr int kSplashPatterns = 6;

// The folder's name stays as the system gave it: only the game's own part is in its spelling.
std::string GamePath(const char* relative) {
    std::string path = relative;
    for (char& c : path)
        if (c == '\\') c = '/';
    return g_currentDirectory + path;
}

// A start-up that ends for a data file: its box only says to reinstall, so standard error names
// the file, and how to get it back (a build writes every missing data file again).
void TellStartFile(const std::string& path) {
    FILE* file = plat::OpenFile(path, "rb");
    const int error = file ? 0 : errno;
    if (file) std::fclose(file);
    if (error == ENOENT)
        std::fprintf(stderr, "vumi: %s is missing: ./play.sh writes it again\n", path.c_str());
    else if (error == EISDIR)
        std::fprintf(stderr, "vumi: %s is a folder, not a file: remove it, and ./play.sh writes the file\n",
                     path.c_str());
    else if (error)
        std::fprintf(stderr, "vumi: %s cannot be read (%s)\n", path.c_str(), std::strerror(error));
    else
        std::fprintf(stderr, "vumi: %s is damaged: remove it, and ./play.sh writes it again\n", path.c_str());
}

// The window whose shutdown would write the ranking, while it lives.
VumiWindow* g_liveWindow = nullptr;

bool WriteSettings() {
    return g_config.WriteBack("Config.inf");
}

// The display has gone and the process ends with it: what the shutdown would write is written
// now. No message box can show any more: the failures go to standard error.
bool KeepOnLostDisplay() {
    bool kept = true;
    if (g_liveWindow && g_liveWindow->management && !g_liveWindow->management->SaveRanking()) {
        std::fprintf(stderr, "%s\n", VumiManagement::RankingNotWritten().c_str());
        kept = false;
    }
    if (g_liveWindow && g_liveWindow->management && !WriteSettings()) {
        std::fprintf(stderr, "%s\n", g_config.errorText);
        kept = false;
    }
    return kept;
}

}  // namespace

void (*g_fatalExit)(int code) = &ExitProcess;

bool ReadCurrentDirectory() {
    // Given no buffer, the system sizes the answer itself, so no path is too long for it.
    char* folder = getcwd(nullptr, 0);
    if (!folder) return false;
    std::string name = folder;
    std::free(folder);
    // Without a trailing separator: every relative path begins with one.
    if (name.size() > 1 && name.back() == '/') name.pop_back();
    // Every file is opened by its full path, which the system must be able to take: a folder too
    // deep for that is told at start-up rather than as a missing archive.
    if (name.size() + kLongestOwnPath >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    g_currentDirectory = name;
    return true;
}

void ReadRopFromFile(uint8_t* table, const char* path) {
    if (!table) {
        OrlixError(kOrlixRopNotCreated, "ReadRopFromFile");
        return;
    }
    FILE* f = path ? plat::OpenFile(path, "rb") : nullptr;
    if (!f) {
        OrlixError(kOrlixOpenFailed, path ? path : "");
        return;
    }
    // One read straight into the table: whatever the file holds of it replaces the old bytes.
    std::fread(table, 1, kRopSize, f);
    std::fclose(f);
}

VumiWindow::VumiWindow(int x, int y, plat::Hwnd parent)
    : GGameWindow(kClassName, "", 0, x, y, 240, 240, parent, "ZORVEK/MALTHEN") {
    g_liveWindow = this;
    plat::SetDisplayLostHandler(&KeepOnLostDisplay);
    OrlixInitEx(&orlix, hwnd);
    surfaceReady = IsOrlixValid(&orlix);
    ReadCurrentDirectory();
    if (hwnd) {
        OrlixSize(&orlix, g_screenWidth, g_screenHeight, 0, &palette);
        OrlixClear(&orlix, 0);
    }
    state = kStateSplash;
    pendingSet = 99;
    LoadPatternSet();
    for (int i = 0; i < kRopTableCount; ++i) g_ropTables[i] = CreateRop();
    for (int i = 0; i < 24; ++i) ReadRopFromFile(g_ropTables[i], GamePath(g_ropFileNames[i]).c_str());
}

VumiWindow::~VumiWindow() {
    // From here the ranking is written (or not) with the context, below.
    if (g_liveWindow == this) g_liveWindow = nullptr;
    // A start that never got as far as the game's data (a file missing, an end while its box was
    // up) has changed no setting: it writes nothing into a folder that may not be the game's.
    const bool started = management != nullptr;
    delete title;
    delete stage;
    delete playerSelect;
    delete management;
    delete configMenu;
    delete systemLog;
    if (started && !WriteSettings())
        plat::MessageBox(nullptr, g_config.errorText, "ZORVEK/MALTHEN", plat::kMbOk | plat::kMbIconHand);
    lowPower.Restore();
    if (surfaceReady && IsOrlixValid(&orlix)) OrlixEnd(&orlix);
    if (palette) plat::DeletePalette(palette);
    palette = nullptr;
    // A loop ended by a quit message leaves the window standing: it must not reach this object.
    if (hwnd && plat::IsWindow(hwnd)) {
        plat::SetWindowLongPtr(hwnd, 0, 0);
        plat::DestroyWindow(hwnd);
    }
}

void VumiWindow::OnDestroy() {
    GGameWindow::OnDestroy();
    // The full-screen picture lives with the window: leave it while both still exist.
    if (fullScreen) {
        OrlixScreenMode(&orlix, kScreenSystemMemory);
        fullScreen = 0;
    }
}

plat::LResult VumiWindow::OnCommand(int, int, plat::LParam) {
    return 0;
}

void VumiWindow::OnActivate(int active) {
    OrlixWaveActivate(active != 0);
    GGameWindow::OnActivate(active);
}

void VumiWindow::OnPaint(plat::Dc dc) {
    OrlixPresent(&orlix, dc, g_presentX, g_presentY);
}

void VumiWindow::OnKeyDown(int virtualKey, plat::LParam) {
    switch (virtualKey) {
        case plat::vk::Escape:
            plat::DestroyWindow(hwnd);
            break;
        case plat::vk::F1:
            SetPauseState((paused == 0 && sleeping == 0) ? 1 : 0, 1);
            break;
        case plat::vk::F4:
            SetFullScreen(fullScreen == 1 ? 0 : 1);
            break;
        case plat::vk::F9:
            if (stage && !stage->abortRequested) {
                stage->abortRequested = true;
                stage->abortFrame = 0;
            }
            break;
        default:
            break;
    }
}

plat::LResult VumiWindow::OnMciSuccessful(int deviceId) {
    if (management && management->sound &&
        static_cast<uint16_t>(deviceId) == management->sound->GetBgmDeviceId())
        management->sound->PlayBgm(-1);
    return 0;
}

int VumiWindow::OnFrame(plat::Dc dc, int late) {
    if (pendingSet != -1) {
        g_darSet = static_cast<int8_t>(pendingSet);
        LoadPatternSet();
    }
    pendingSet = -1;
    OrlixClear(&orlix, 0);
    frameDc = dc;
    const bool splash = state == kStateSplash || state == kStateSplashInit;
    RunState();
    // The splash states present their own picture and skip the display list and console.
    if (splash) return late;
    if (management) management->draw->Render(&orlix);
    g_console.Update(&orlix);
    OrlixPresent(&orlix, dc, 0, 0);
    return late;
}

void VumiWindow::LoadPatternSet() {
    ReadCurrentDirectory();
    PatFreeFrom(0);
    if (g_darSet == 99) {
        if (PatEntryDARFile(0, kSplashPatterns, GamePath("/bmp/vumi_splash.dar").c_str()) < kSplashPatterns)
            StopBox("[vumi_splash.dar]の読み込みに失敗しました。");
        return;
    }
    if (PatEntryDARFile(0, kMainPatterns, GamePath("/bmp/vumi_main.dar").c_str()) < kMainPatterns) {
        StopBox("[vumi_main.dar]の読み込みに失敗しました。");
        return;
    }
    for (const PatternSet& set : kPatternSets) {
        if (set.set != g_darSet) continue;
        if (PatEntryDARFile(kMainPatterns, set.count, GamePath(set.archive).c_str()) < set.count)
            StopBox(set.failure);
        return;
    }
}

int VumiWindow::SetFullScreen(int on) {
    if (on != 0) {
        g_screenWidth = g_screenHeight = 240;
        orlix.zoom = 2;
        OrlixSize(&orlix, 240, 240, 0, nullptr);
        plat::SetWindowStyle(hwnd, plat::GetWindowStyle(hwnd) & ~plat::kWsCaption);
        if (OrlixScreenMode(&orlix, kScreenFull | kScreenSystemMemory | kScreenCentre)) {
            fullScreen = 1;
            return 1;
        }
    }
    orlix.zoom = 1;
    g_screenWidth = g_screenHeight = 240;
    OrlixSize(&orlix, 240, 240, 0, nullptr);
    OrlixScreenMode(&orlix, kScreenSystemMemory);
    plat::SetWindowStyle(hwnd, plat::GetWindowStyle(hwnd) | plat::kWsCaption);
    SetClientSize(240, 240, 1, 1);
    fullScreen = 0;
    return 0;
}

void VumiWindow::InitGame() {
    ReadCurrentDirectory();
    g_darSet = 9;
    pendingSet = 9;
    LoadPatternSet();
    state = kStateTitleEntry;
    management = new VumiManagement();
    if (!management->ranking->Load(VumiManagement::kScorePath)) {
        TellStartFile(GamePath("\\data\\score.dat"));
        plat::MessageBox(hwnd, "初期化に失敗しました。\n再インストールして下さい。", "ZORVEK/MALTHEN",
                         plat::kMbOk | plat::kMbIconHand);
        lowPower.Restore();
        g_fatalExit(-1);
        return;
    }
    configMenu = new VumiConfigMenu(management);
    systemLog = new VumiSystemLog(management);
    management->sound->notifyWindow = hwnd;
    if (PatEntryDARFile(0, kMainPatterns, GamePath("\\bmp\\vumi_main.dar").c_str()) < kMainPatterns) {
        TellStartFile(GamePath("\\bmp\\vumi_main.dar"));
        StopBox("DARファイルがありません。[vumi_main.DAR]");
        lowPower.Restore();
        g_fatalExit(-1);
        return;
    }
    if (PatEntryDARFile(kMainPatterns, 127, GamePath("\\bmp\\vumi_title.DAR").c_str()) < 127) {
        TellStartFile(GamePath("\\bmp\\vumi_title.DAR"));
        StopBox("DARファイルがありません。[vumi_title.DAR]");
        lowPower.Restore();
        g_fatalExit(-1);
        return;
    }
}
