#pragma once
// The game's folder: the one that holds its data folders and Config.inf. The game, the settings
// program and the runner find it with EnterGameFolder; the runner then asks MissingGameDataFolders,
// since it plays only where every data folder is.
#include <iterator>
#include <string>
#include <vector>

// The data folders every game folder holds.
inline constexpr const char* kGameDataFolders[] = {"bmp", "rop", "se", "bgm", "data"};

// The data folders `folder` lacks, in the order above, looked up as the game looks up its files:
// a name missing exactly is matched case-insensitively. Only a folder (or a link to one) counts.
std::vector<std::string> MissingGameDataFolders(const std::string& folder);

// Whether `folder` holds any of the game's data files: a regular file of the kind the game reads
// from one of its data folders (a .dar in bmp, a .rop in rop, a .wav in se, a .mid or .ogg in bgm,
// a .ves, .rep or .dat in data), looked up as the game looks its files up. A folder that merely
// has a data folder's name (a home's Data/ of notes) holds none.
bool HoldsGameDataFiles(const std::string& folder);

// The game folder the build writes beside the running program ("<program's folder>/run"),
// absolute; empty when the program's own path cannot be read.
std::string GameFolderBesideProgram();

// `text` as a message may show it, so that it cannot drive the terminal: a control byte, a byte
// that is no UTF-8, a C1 control or a mark that turns text around, as \xNN for each byte, and the
// backslash as \\. Other UTF-8 stays as it is (a folder's name in any language), unless `asciiOnly`:
// for text whose format is ASCII, where a look-alike such as a full-width digit shows as bytes.
std::string EscapedText(const std::string& text, bool asciiOnly = false);

// `path` made absolute and without "." and ".." parts, for messages (escaped as above).
std::string ShownPath(const std::string& path);

// Where a program started in its working folder keeps the game's files. A folder that holds the
// game's data files, or some of them, is the game's folder. One that holds none of them (the
// repository's root, a home folder, even one with a Data/ of its own) is not: a program started from an icon
// or a file manager lands in such a folder, and the run/ the build writes beside the program is taken
// instead.
enum class GameFolderFound {
    Here,     // the working folder, as it is
    Beside,   // the run/ beside the program, which is now the working folder
    Nowhere,  // neither holds any of the data: nothing may be read or written
};
struct GameFolderLookup {
    GameFolderFound found = GameFolderFound::Here;
    std::string start;   // the working folder the program was started in, shown
    std::string beside;  // the folder looked for beside the program, shown; empty when unknown
};
// Looks, and moves into the folder beside the program where that is the one.
GameFolderLookup EnterGameFolder();
// What a program tells the player when the game's folder is nowhere.
std::string GameFolderMissingText(const GameFolderLookup& lookup);
