#pragma once
// The game's folder: the one that holds its data folders and Config.inf. The game, the settings
// program and the runner all look for it the same way.
#include <iterator>
#include <string>
#include <vector>

// The data folders every game folder holds.
inline constexpr const char* kGameDataFolders[] = {"bmp", "rop", "se", "bgm", "data"};
inline constexpr int kGameDataFolderCount = static_cast<int>(std::size(kGameDataFolders));

// The data folders `folder` lacks, in the order above, looked up as the game looks up its files:
// a name missing exactly is matched case-insensitively. Only a folder (or a link to one) counts.
std::vector<std::string> MissingGameDataFolders(const std::string& folder);

// The game folder the build writes beside the running program ("<program's folder>/run"),
// absolute; empty when the program's own path cannot be read.
std::string GameFolderBesideProgram();

// `path` made absolute and without "." and ".." parts, for messages.
std::string ShownPath(const std::string& path);

// Where a program started in its working folder keeps the game's files. A folder that holds the
// game's data, or some of it, is the game's folder, as it always was. One that holds none of it
// (the repository's root, a home folder) is not: a program started from an icon or a file manager
// lands in such a folder, and the run/ the build writes beside the program is taken instead.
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
