#include "settings/game_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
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

namespace {

// The kinds of file the game reads from each of its data folders.
struct DataKinds {
    const char* folder;
    std::vector<std::string> extensions;
};
const DataKinds kDataKinds[] = {
    {"bmp", {".dar"}},
    {"rop", {".rop"}},
    {"se", {".wav"}},
    {"bgm", {".mid", ".ogg"}},
    {"data", {".ves", ".rep", ".dat"}},
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool HoldsGameDataFiles(const std::string& folder) {
    for (const DataKinds& kinds : kDataKinds) {
        const std::string path = plat::ResolvePath((fs::path(folder) / kinds.folder).string());
        std::error_code failed;
        for (fs::directory_iterator it(path, failed), end; !failed && it != end; it.increment(failed)) {
            const std::string extension = Lower(it->path().extension().string());
            if (std::find(kinds.extensions.begin(), kinds.extensions.end(), extension) ==
                kinds.extensions.end())
                continue;
            std::error_code unknown;
            if (fs::is_regular_file(it->path(), unknown)) return true;
        }
    }
    return false;
}

std::string GameFolderBesideProgram() {
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed || program.empty()) return {};
    return (program.parent_path() / "run").string();
}

std::string EscapedText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            escaped += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string ShownPath(const std::string& path) {
    std::error_code failed;
    fs::path shown = fs::absolute(path, failed).lexically_normal();
    if (failed) return EscapedText(path);
    if (!shown.has_filename() && shown.has_parent_path() && shown != shown.root_path())
        shown = shown.parent_path();  // "dir/." ends in a separator
    return EscapedText(shown.string());
}

GameFolderLookup EnterGameFolder() {
    GameFolderLookup lookup;
    lookup.start = ShownPath(".");
    if (HoldsGameDataFiles(".")) return lookup;
    const std::string beside = GameFolderBesideProgram();
    if (!beside.empty()) lookup.beside = ShownPath(beside);
    const bool usable = !beside.empty() && HoldsGameDataFiles(beside) && chdir(beside.c_str()) == 0;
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
