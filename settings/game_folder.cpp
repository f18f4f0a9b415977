#include "settings/game_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

std::vector<std::string> MissingGameDataFolders(const std::string& folder) {
    std::vector<std::string> missing;
    for (const char* name : kGameDataFolders) {
        const std::string path = plat::ResolvePath((fs::path(folder) / name).string());
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) missing.push_back(name);
    }
    return missing;
}

std::string GameFolderBesideProgram() {
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed || program.empty()) return {};
    return (program.parent_path() / "run").string();
}

std::string ShownPath(const std::string& path) {
    std::error_code failed;
    fs::path shown = fs::absolute(path, failed).lexically_normal();
    if (failed) return path;
    if (!shown.has_filename() && shown.has_parent_path() && shown != shown.root_path())
        shown = shown.parent_path();  // "dir/." ends in a separator
    return shown.string();
}

GameFolderLookup EnterGameFolder() {
    GameFolderLookup lookup;
    lookup.start = ShownPath(".");
    if (static_cast<int>(MissingGameDataFolders(".").size()) < kGameDataFolderCount) return lookup;
    const std::string beside = GameFolderBesideProgram();
    if (!beside.empty()) lookup.beside = ShownPath(beside);
    const bool usable = !beside.empty() &&
                        static_cast<int>(MissingGameDataFolders(beside).size()) < kGameDataFolderCount &&
                        chdir(beside.c_str()) == 0;
    lookup.found = usable ? GameFolderFound::Beside : GameFolderFound::Nowhere;
    return lookup;
}

std::string GameFolderMissingText(const GameFolderLookup& lookup) {
    const std::string data = "bmp rop se bgm data のどれもありません。";
    if (lookup.beside.empty())
        return "ゲームのフォルダが見つかりません。\n[" + lookup.start + "]に\n" + data +
               "\nプログラムのフォルダを読み込めません。";
    return "ゲームのフォルダが見つかりません。\n[" + lookup.start + "]にも\n[" + lookup.beside + "]にも\n" +
           data;
}
