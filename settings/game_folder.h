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
