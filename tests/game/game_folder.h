#pragma once
// A game folder of a test's own, made from the built one.
#include <filesystem>

namespace vumi_test {

// The game's files in `game`: the read-only folders linked to the built ones (`gameDir`), the
// data folder a copy, since the game writes there.
inline void MakeGameFolder(const std::filesystem::path& game, const std::filesystem::path& gameDir) {
    namespace fs = std::filesystem;
    fs::create_directories(game);
    for (const char* folder : {"bmp", "rop", "se", "bgm"})
        fs::create_directory_symlink(gameDir / folder, game / folder);
    fs::copy(gameDir / "data", game / "data", fs::copy_options::recursive);
}

}  // namespace vumi_test
