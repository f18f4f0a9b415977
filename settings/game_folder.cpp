/*
 * Finds the folder that holds the game's data and words the message for when there is none.
 * EnterGameFolder tries the current folder first, then "run" beside the executable, and changes
 * the process's working directory only for the second. The lookup it returns carries paths already
 * escaped for display, which GameFolderMissingText inserts unchanged. One matching file is enough
 * for HoldsGameDataFiles, whereas MissingGameDataFolders asks only whether each directory exists.
 */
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
        // stat follows symbolic links, so a link to a directory counts as present, while a plain
        // file of that name counts as missing.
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
// Extensions must be in lower case here, because they are compared with the lowered extension of
// each file.
const DataKinds kDataKinds[] = {
    {"bmp", {".dar"}},
    {"rop", {".rop"}},
    {"se", {".wav"}},
    {"bgm", {".mid", ".ogg"}},
    {"data", {".ves", ".rep", ".dat"}},
};

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which bytes from 0x80 up can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

bool HoldsGameDataFiles(const std::string& folder) {
    for (const DataKinds& kinds : kDataKinds) {
        const std::string path = plat::ResolvePath((fs::path(folder) / kinds.folder).string());
        std::error_code failed;
        // With the error code nothing is thrown for a missing or unreadable folder: the loop ends
        // and the next folder is tried.
        for (fs::directory_iterator it(path, failed), end; !failed && it != end; it.increment(failed)) {
            const std::string extension = Lower(it->path().extension().string());
            if (std::find(kinds.extensions.begin(), kinds.extensions.end(), extension) ==
                kinds.extensions.end())
                continue;
            // Kept apart from `failed`, so an entry whose type cannot be found out is passed over
            // without ending the scan.
            std::error_code unknown;
            if (fs::is_regular_file(it->path(), unknown)) return true;
        }
    }
    return false;
}

std::string GameFolderBesideProgram() {
    std::error_code failed;
    // Linux's link to the running executable: /a/b/prog gives /a/b/run, whatever the current
    // folder is. Whether that folder exists is left to the caller.
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed || program.empty()) return {};
    return (program.parent_path() / "run").string();
}

namespace {

// The length of the UTF-8 sequence at text[at] and its code point; 0 when the bytes there are no
// UTF-8 (a stray continuation, an overlong form, a surrogate, a sequence cut short).
size_t Utf8At(const std::string& text, size_t at, char32_t* point) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t smallest = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only points past
    // 0x10FFFF. ASCII gives 0 as well; EscapedText deals with it before calling.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, smallest = 0x80, *point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, smallest = 0x800, *point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, smallest = 0x10000, *point = lead & 0x07;
    } else {
        return 0;
    }
    // Has to come before the loop, which reads up to length - 1 bytes past the lead.
    if (at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        *point = (*point << 6) | (byte(k) & 0x3F);
    }
    // The lead alone does not rule out overlong forms: E0 80 AF decodes to 0x2F, below the 0x800
    // that three bytes must reach.
    if (*point < smallest || *point > 0x10FFFF || (*point >= 0xD800 && *point <= 0xDFFF)) return 0;
    return length;
}

// Characters a terminal acts on, or that turn the text around them: the C1 controls (CSI among
// them) and the bidirectional marks, embeddings, overrides and isolates.
bool Controls(char32_t point) {
    return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

void EscapeBytes(const std::string& text, size_t at, size_t count, std::string* escaped) {
    for (size_t k = at; k < at + count; ++k) {
        // Four characters, such as \x1b, and the terminator.
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(text[k]));
        *escaped += code;
    }
}

}  // namespace

std::string EscapedText(const std::string& text, bool asciiOnly) {
    std::string escaped;
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Doubling the backslash keeps a name that literally contains \x1b, shown as \\x1b, apart
        // from an escaped control byte.
        if (byte == '\\') {
            escaped += "\\\\";
            ++at;
        } else if (byte >= 0x20 && byte < 0x7F) {
            escaped += text[at++];
        } else {
            char32_t point = 0;
            // Length 0 sends ASCII controls, and with asciiOnly every byte from 0x80 up, to the
            // escaping branch one byte at a time.
            const size_t length = byte < 0x80 || asciiOnly ? 0 : Utf8At(text, at, &point);
            if (length > 0 && !Controls(point)) {
                escaped.append(text, at, length);
            } else {
                // A valid but controlling character is escaped whole: U+202E gives \xe2\x80\xae.
                // After an invalid byte, decoding tries again at the very next one.
                EscapeBytes(text, at, length > 0 ? length : 1, &escaped);
            }
            at += length > 0 ? length : 1;
        }
    }
    return escaped;
}

std::string ShownPath(const std::string& path) {
    std::error_code failed;
    fs::path shown = fs::absolute(path, failed).lexically_normal();
    if (failed) return EscapedText(path);
    // The root has no filename either, but is kept as "/".
    if (!shown.has_filename() && shown.has_parent_path() && shown != shown.root_path())
        shown = shown.parent_path();  // "dir/." ends in a separator
    return EscapedText(shown.string());
}

GameFolderLookup EnterGameFolder() {
    GameFolderLookup lookup;
    // Taken before any chdir, since "." is resolved against the current folder.
    lookup.start = ShownPath(".");
    if (HoldsGameDataFiles(".")) return lookup;
    const std::string beside = GameFolderBesideProgram();
    if (!beside.empty()) lookup.beside = ShownPath(beside);
    // chdir comes last, so the working directory changes only for a folder that holds data; if it
    // fails, the result is Nowhere.
    const bool usable = !beside.empty() && HoldsGameDataFiles(beside) && chdir(beside.c_str()) == 0;
    lookup.found = usable ? GameFolderFound::Beside : GameFolderFound::Nowhere;
    return lookup;
}

std::string GameFolderMissingText(const GameFolderLookup& lookup) {
    // A folder may be there and empty: what is missing is the data in it.
    const std::string data = "bmp rop se bgm data にゲームのデータがありません。";
    // After a failed search, `beside` is empty only when the program's own path could not be read,
    // so this wording says that instead of naming a second folder.
    if (lookup.beside.empty())
        return "ゲームのフォルダが見つかりません。\n[" + lookup.start + "]に\n" + data +
               "\nプログラムのフォルダを読み込めません。";
    return "ゲームのフォルダが見つかりません。\n[" + lookup.start + "]にも\n[" + lookup.beside + "]にも\n" +
           data;
}
